#!/usr/bin/env bash
# Starts the real program in a real X server, waits for its title window and
# presses Enter on it (PLAY), then checks the program still runs.
set -u
exe="$1"; data="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run missing"; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/ 2>/dev/null
cd "$work"
cat > run.sh <<'INNER'
#!/usr/bin/env bash
exe="$1"
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$exe" & pid=$!
title="柚さん -Korimo- Ver.1.10"
win=""
for i in $(seq 1 100); do
  win=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then echo "no title window"; kill $pid; exit 1; fi
echo "title window $win"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.3
xdotool key Return
sleep 1.5
if ! kill -0 $pid 2>/dev/null; then echo "program ended after Enter"; exit 1; fi
# The play screen now shows the stage; F8 goes back to the title, which the
# program must survive although for a moment no window is shown.
xdotool search --onlyvisible --name "$title" >/dev/null || { echo "window gone"; kill $pid; exit 1; }
# Without a window manager nobody gives the new window the keyboard: do it as one would.
focus_visible() {
  local w
  w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)
  [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null
}
sleep 1.5
focus_visible
xdotool key F8
sleep 1.5
if ! kill -0 $pid 2>/dev/null; then echo "program ended on the way back to the title"; exit 1; fi
xdotool search --onlyvisible --name "$title" >/dev/null || { echo "no window after F8"; kill $pid; exit 1; }
# Ctrl+E opens the slot window; the missing user map files are announced and
# made, each message box closing while the title is hidden.
focus_visible
xdotool key ctrl+e
for i in $(seq 1 40); do
  sleep 0.5
  [ -f YourMD05.DAT ] && break
  xdotool key Return
done
sleep 0.5
if ! kill -0 $pid 2>/dev/null; then echo "program ended in the slot window"; exit 1; fi
[ -f YourMD05.DAT ] || { echo "user map files were not made"; kill $pid; exit 1; }
kill $pid; wait $pid 2>/dev/null
echo "smoke ok"
INNER
xvfb-run -a -s "-screen 0 1024x768x24" bash run.sh "$exe"
