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
