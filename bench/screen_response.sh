#!/usr/bin/env bash
# How the game answers on the screen, read from the X server's pixels:
# - from a key press to the first changed pixel, for the game's play field and
#   for a minimal Qt Widgets window that repaints on a key press, in one run on
#   one Xvfb;
# - the longest time the field shows the bare window background while GIVE UP
#   builds the stage again (music on, so the stage's tune starts in it);
# - for each change of screens (title, play screen, slot window, editor,
#   ending), the longest time the desktop shows between the two windows;
# once on a quiet machine and once with every core kept busy by other processes.
# Usage: bash bench/screen_response.sh [build dir] [presses] [rounds of screen changes]
set -u
build="${1:-build}"; presses="${2:-30}"; rounds="${3:-5}"
source "$(dirname "$0")/prelude.sh"
bench_prepare "$build" korimo minimal_window screen_probe
cp "$here"/data/* "$work"/
mkdir "$work/switch" && cp "$here"/data/* "$work/switch"/
cp "$here"/tests/data/PlayInfo-stage30.DAT "$work"/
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
cat > "$work/switch.sh" <<'INNER'
#!/usr/bin/env bash
# The changes of screens, each measured by screen_probe gap: ROUNDS of title,
# play screen, title, slot window, editor, slot window, title; then twice the
# last stage cleared (from a play record at stage 30) and the ending.
probe="$1/screen_probe"; game="$1/korimo"; rounds="$2"
title="柚さん -Korimo- Ver.1.10"; slots="ステージの選択"; editor="柚さんステージエディタ"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
declare -A ms
order=()
# gap WHAT WINDOW KEY MS: one change of screens, made by KEY in WINDOW.
gap() {
  local what="$1" got; shift
  got=$("$probe" gap "$@" | sed -n 's/longest desktop stretch \([0-9.]*\) ms.*/\1/p')
  [ -z "${ms[$what]+x}" ] && order+=("$what")
  ms[$what]="${ms[$what]:-} ${got:-?}"
}
window() {
  local w=""
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1); [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
home="$PWD"
cd switch
"$game" & g=$!
w=$(window "$title"); sleep 1
# The user map files are made, with a message each, at the first visit.
xdotool windowfocus --sync "$w"; xdotool key ctrl+e
for _ in $(seq 1 40); do sleep 0.5; [ -f YourMD05.DAT ] && break; xdotool key Return; done
sleep 0.5; xdotool windowfocus --sync "$(window "$slots")"; xdotool key Escape; sleep 1
for r in $(seq 1 "$rounds"); do
  gap "title to play screen (PLAY)" "$title" Return 2500
  gap "play screen to title (F8)" "$title" F8 1500
  gap "title to slot window (Ctrl+E)" "$title" ctrl+e 1500
  xdotool mousemove --window "$(window "$slots")" 46 94 click 1; sleep 0.3   # slot 1
  gap "slot window to editor (OK)" "$slots" Return 2000
  xdotool windowfocus --sync "$(window "$editor")"; xdotool key ctrl+s; sleep 0.5
  gap "editor to slot window (back)" "$editor*" Escape 1500
  gap "slot window to title (back)" "$slots" Escape 1500
done
kill $g; wait $g 2>/dev/null
cd "$home"; cp PlayInfo-stage30.DAT switch/PlayInfo.DAT; cd switch
for r in 1 2; do
  "$game" & g=$!
  w=$(window "$title"); sleep 0.5; xdotool windowfocus --sync "$w"; xdotool key Return; sleep 2.5   # stage 30
  # The advice picture takes the keyboard; its box is closed; then the hidden clear.
  xdotool mousemove --window "$(window "$title")" $((4560 / 15 + 17)) $((84 - 62 + 270 / 15 + 17)) click 1
  xdotool mousemove --window "$(window "Advice from TORVEN")" 441 131 click 1; sleep 0.5
  gap "play screen to ending (stage 30 cleared)" "$title" ctrl+shift+k 12000
  kill $g; wait $g 2>/dev/null
done
for what in "${order[@]}"; do echo "desktop between windows, $what, ms:${ms[$what]}"; done
INNER
cd "$work"
both() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash measure.sh
  xvfb-run -a -s "-screen 0 1024x768x24" bash switch.sh "$build" "$rounds" 2>/dev/null
}
echo "== quiet"
both
echo "== every core busy"
busy=()
for i in $(seq 1 "$(nproc)"); do (while :; do :; done) & busy+=($!); done
both
kill "${busy[@]}" 2>/dev/null; wait 2>/dev/null
