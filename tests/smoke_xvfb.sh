#!/usr/bin/env bash
# The real program in a real X server, driven as a player drives it, and
# looked at on the server's pixels: the title, a stage with its GIVE UP
# banner, the way back to the title, the slot window, the editor (a cell
# painted with a mouse click, saved, and seen again after reopening the slot),
# and the ending's first steps reached from a play record at stage 30.
set -u
exe="$1"; data="$2"
here="$(cd "$(dirname "$0")" && pwd)"
command -v xvfb-run >/dev/null || { echo "xvfb-run missing"; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/ 2>/dev/null
cp "$here/data/PlayInfo-stage30.DAT" "$work/prepared-PlayInfo.DAT"
cd "$work"
cat > run.sh <<'INNER'
#!/usr/bin/env bash
exe="$1"
title="柚さん -Korimo- Ver.1.10"
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
start() { QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$exe" & pid=$!; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended: $*"; }
# The first visible window whose title matches the pattern, waited for.
window() {
  local w=""
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# Without a window manager nobody gives a new window the keyboard: do it as one would.
focus() {
  local w
  w=$(window "$1") || fail "no window '$1'"
  xdotool windowfocus --sync "$w" 2>/dev/null
  echo "$w"
}
keys() { focus "$1" >/dev/null; shift; xdotool key "$@"; }
# Window-relative place of a window's top left corner and its height.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The colour of one pixel of the screen, as RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1 | tr -d '#'; }
# With SMOKE_SHOTS set to a folder, the screen at the moments that matter is kept there.
shot() { [ -n "${SMOKE_SHOTS:-}" ] && import -window root "$SMOKE_SHOTS/$1.png" 2>/dev/null; true; }
# How many pixels of a window have the colour RRGGBB.
count_colour() {
  import -window "$1" -depth 8 shot.png 2>/dev/null
  convert shot.png -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:round(mean*w*h)]' info:
}

# --- Title, a stage, GIVE UP ------------------------------------------------
start
window "$title" >/dev/null || fail "no title window"
shot 01-title
keys "$title" Return                       # PLAY: stage 1
sleep 1
shot 02-intro
sleep 1.5                                  # the rest of its intro
alive "after Enter"
# Twice: the rebuild of the stage must not leave the next banner unpainted.
for try in 1 2; do
  w=$(focus "$title"); geometry "$w"
  xdotool key Delete
  sleep 1
  # The banner in the middle of the field (inside its border at 36,84).
  banner=$(pixel $((X + 36 + 37)) $((Y + 84 + 141)))
  shot "03-give-up-$try"
  [ "$banner" = "FFFFC0" ] || fail "no GIVE UP banner during its wait, try $try (pixel $banner)"
  sleep 5.5                                # the wait, the rebuild and the intro
  alive "after GIVE UP"
done
keys "$title" F8                           # back to the title
sleep 1.5
alive "on the way back to the title"

# --- Slot window and editor --------------------------------------------------
# Ctrl+E opens the slot window; the missing user map files are announced and
# made, each message box closing while the title is hidden.
keys "$title" ctrl+e
for _ in $(seq 1 40); do
  sleep 0.5
  [ -f YourMD05.DAT ] && break
  xdotool key Return
done
sleep 0.5
alive "in the slot window"
[ -f YourMD05.DAT ] || fail "user map files were not made"

open_slot_one() {
  local s
  s=$(focus "ステージの選択") || fail "no slot window"
  click "$s" 46 94                         # slot 1
  sleep 0.3
  shot 04-slot-window
  xdotool key Return                       # OK
  sleep 1.5
  alive "opening slot 1"
}
open_slot_one
e=$(focus "柚さんステージエディタ") || fail "no editor"
geometry "$e"
menu=$((HEIGHT - 442))                     # the client area is 442 pixels high
# The centre of grid cell column 3, row 4 (the grid starts at 43,91).
cx=$((43 + 3 * 34 + 16)); cy=$((menu + 91 + 4 * 34 + 16))
before=$(pixel $((X + cx)) $((Y + cy)))
click "$e" "$cx" "$cy"                     # the left brush paints its ground
sleep 0.5
after=$(pixel $((X + cx)) $((Y + cy)))
shot 05-editor-painted
[ -n "$after" ] && [ "$after" != "$before" ] || fail "the clicked cell did not change ($before)"
keys "柚さんステージエディタ" ctrl+s
sleep 0.5
row=$(tr -d '\r' < YourMD01.DAT | awk '/^@01$/ {n = 0; on = 1; next} on {n++; if (n == 5) {print; exit}}')
[ "${row:6:2}" != "20" ] && [ -n "$row" ] || fail "the saved block does not hold the painted cell ($row)"
keys "柚さんステージエディタ" Escape       # back to the slot window
sleep 1
open_slot_one                              # and the slot opened again
e=$(focus "柚さんステージエディタ") || fail "no editor after reopening"
geometry "$e"
again=$(pixel $((X + cx)) $((Y + cy)))
shot 06-editor-reopened
[ "$again" = "$after" ] || fail "the reopened slot shows $again, not the saved cell $after"
keys "柚さんステージエディタ" Escape
sleep 1
keys "ステージの選択" Escape               # 戻る: the title again
sleep 1
alive "back from the editor"
window "$title" >/dev/null || fail "no title after the editor"
kill "$pid"; wait "$pid" 2>/dev/null

# --- The ending, from a play record at stage 30 ------------------------------
cp prepared-PlayInfo.DAT PlayInfo.DAT
start
window "$title" >/dev/null || fail "no title window"
keys "$title" Return                       # continue: stage 30
sleep 2.5
w=$(focus "$title"); geometry "$w"
click "$w" $((4560 / 15 + 17)) $((84 - 62 + 270 / 15 + 17))   # the advice picture takes the focus
a=$(focus "Advice from TORVEN") || fail "no advice box"
shot 07-advice
click "$a" 441 131                         # 了解
sleep 0.5
focus "$title" >/dev/null
xdotool key ctrl+shift+k                   # the hidden clear
e=""
for _ in $(seq 1 40); do
  e=$(xdotool search --onlyvisible --name '^柚さん -Korimo-$' 2>/dev/null | head -n1)
  [ -n "$e" ] && break
  sleep 0.5
done
[ -n "$e" ] || fail "the ending did not begin"
sleep 9                                    # its opening wait, then the banner grows
alive "in the ending"
shot 08-ending
yellow=$(count_colour "$e" FFFFC0)
[ "${yellow:-0}" -gt 2000 ] || fail "no congratulation banner on the screen ($yellow pixels)"
xdotool windowfocus --sync "$e" 2>/dev/null
xdotool key Escape                         # asks whether to leave
sleep 0.7
xdotool key Return                         # Yes
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "Esc and Yes did not end the program"
echo "smoke ok"
INNER
SMOKE_SHOTS="${SMOKE_SHOTS:-}" xvfb-run -a -s "-screen 0 1024x768x24" bash run.sh "$exe"
