#!/usr/bin/env bash
# How the game answers on the screen, read from the X server's pixels:
# - from a key press to the first changed pixel, for the game's play field and
#   for a minimal Qt Widgets window that repaints on a key press, in one run on
#   one Xvfb;
# - the longest time the field shows the bare window background while GIVE UP
#   builds the stage again (music on, so the stage's tune starts in it);
# once on a quiet machine and once with every core kept busy by other processes.
# Usage: bash bench/screen_response.sh [build dir] [presses]
set -u
build="${1:-build}"; presses="${2:-30}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$build" && pwd)"
for p in korimo minimal_window screen_probe; do
  [ -x "$build/$p" ] || { echo "build $p first (cmake --build $build --target korimo minimal_window screen_probe)"; exit 1; }
done
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp "$here"/data/* "$work"/
cat > "$work/measure.sh" <<INNER
#!/usr/bin/env bash
probe="$build/screen_probe"
title="柚さん -Korimo- Ver.1.10"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
"$build/minimal_window" & m=\$!
echo "minimal window: \$("\$probe" keys "minimal window" 0 0 300 230 $presses 300 Right | tail -n1)"
kill \$m; wait \$m 2>/dev/null
"$build/korimo" & g=\$!
w=""
for i in \$(seq 1 100); do w=\$(xdotool search --onlyvisible --name "\$title" | head -n1); [ -n "\$w" ] && break; sleep 0.1; done
xdotool windowfocus --sync "\$w"; sleep 0.3
xdotool key Return   # PLAY: stage 1, the hero can walk right and back
sleep 2.5            # the stage's intro
# The field inside its border: 34,62 twips-placed below a menu bar of 20 pixels.
echo "korimo field:   \$("\$probe" keys "\$title" 36 84 318 318 $presses 400 Right Left | tail -n1)"
for i in 1 2 3; do
  echo "GIVE UP \$i, bare background: \$("\$probe" watch "\$title" 36 84 318 318 212 208 200 5500 Delete)"
  sleep 1
done
kill \$g; wait \$g 2>/dev/null
INNER
cd "$work"
echo "== quiet"
xvfb-run -a -s "-screen 0 1024x768x24" bash measure.sh
echo "== every core busy"
busy=()
for i in $(seq 1 "$(nproc)"); do (while :; do :; done) & busy+=($!); done
xvfb-run -a -s "-screen 0 1024x768x24" bash measure.sh
kill "${busy[@]}" 2>/dev/null; wait 2>/dev/null
