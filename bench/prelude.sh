# Sourced by the benchmark scripts: `bench_prepare BUILD PROGRAM...` sets
# here (the repository), build (as an absolute path) and work (a folder removed
# on exit), after checking that the build folder holds each program named.
bench_prepare() {
  local p
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build="$(cd "$1" && pwd)" || exit 1
  shift
  for p in "$@"; do
    [ -x "$build/$p" ] || { echo "build $p first (cmake --build $build --target $*)"; exit 1; }
  done
  work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
}

# play_record MUSIC SOUND REACHED: a play record (PlayInfo.DAT) in the current
# folder with the music and sound settings (1 on, 0 off) and the furthest stage.
play_record() {
  local line="PI$1$2" i
  for i in 0 1 2; do line+=$(printf "\\$(printf %03o $((40 + $3 + 7 * i)))"); done
  for i in 0 1 2; do line+=$(printf "\\$(printf %03o $((77 + $3 + 7 * i)))"); done
  printf "<Players' Information> For Korimo\r\n-\r\n%s\r\n" "$line" > PlayInfo.DAT
}
