#!/usr/bin/env bash
# The real program in a real X server, driven as a player drives it, and
# looked at on the server's pixels: the title, a stage with its GIVE UP
# banner, the way back to the title, the slot window, the editor (a cell
# painted with a mouse click, saved, and seen again after reopening the slot),
# and the ending's first steps reached from a play record at stage 30.
set -u
exe="$1"; data="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/ 2>/dev/null
cp "$here/data/PlayInfo-stage30.DAT" "$work/prepared-PlayInfo.DAT"
cd "$work"
cat > run.sh <<'INNER'
#!/usr/bin/env bash
exe="$1"
title="柚さん -Korimo- Ver.1.10"
# Every wait ends on what the screen or the files show; this bound, in
# seconds, only catches a hang, however slow or loaded the machine.
hang=180
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
start() { QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$exe" & pid=$!; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended: $*"; }
# Whether the program still runs: a window it no longer can show is not waited for.
running() { [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null; }
# Runs the check until it holds, while the program lives.
wait_until() {
  local what="$1" end=$((SECONDS + hang)); shift
  until "$@"; do
    alive "$what"
    [ $SECONDS -lt $end ] || fail "$what"
    sleep 0.1
  done
}
# Presses a key in a window until the check holds: a key pressed while the
# window takes none (its intro, a banner's wait) is dropped, so it is pressed
# again after a while; one more press on the way changes nothing.
press_until() {
  local w="$1" key="$2" what="$3" end=$((SECONDS + hang)) again
  shift 3
  while :; do
    alive "$what"
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key "$key"
    again=$((SECONDS + 3))
    while [ $SECONDS -lt $again ]; do
      "$@" && return 0
      sleep 0.1
    done
    [ $SECONDS -lt $end ] || fail "$what"
  done
}
not() { ! "$@"; }
# The first visible window whose title matches the pattern, waited for.
window() {
  local w end=$((SECONDS + hang))
  while [ $SECONDS -lt $end ] && running; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# The title (301 pixels wide) and the play screen (383) have the same
# caption: the window of the screen that is this wide, when it is the only one
# with the caption on the screen (the screen before it has left).
screen_now() {
  local ids
  ids=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)
  [ -n "$ids" ] && [ "$(echo "$ids" | wc -l)" = 1 ] || return 1
  geometry "$ids"
  [ "$WIDTH" = "$1" ] && echo "$ids"
}
# The same, waited for.
screen() {
  local end=$((SECONDS + hang))
  while [ $SECONDS -lt $end ] && running; do
    screen_now "$1" && return 0
    sleep 0.1
  done
  return 1
}
visible() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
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
# The play screen's banner, in the middle of the field (inside its border at 36,84).
banner_is() { geometry "$1"; [ "$(pixel $((X + 36 + 37)) $((Y + 84 + 141)))" = "$2" ]; }
# The field is open for play: its corner is neither the intro's black nor the
# window's grey of a field being built again.
field_open() {
  local c
  geometry "$1"
  c=$(pixel $((X + 40)) $((Y + 88)))
  [ -n "$c" ] && [ "$c" != 000000 ] && [ "$c" != D4D0C8 ]
}

# --- Title, a stage, GIVE UP ------------------------------------------------
start
t=$(screen 301) || fail "no title window"
shot 01-title
xdotool windowfocus --sync "$t" 2>/dev/null
xdotool key Return                         # PLAY: stage 1
p=$(screen 383) || fail "no play screen after Enter"
shot 02-intro
# Twice: the rebuild of the stage must not leave the next banner unpainted.
for try in 1 2; do
  press_until "$p" Delete "no GIVE UP banner during its wait, try $try" banner_is "$p" FFFFC0
  shot "03-give-up-$try"
  wait_until "the GIVE UP banner stays, try $try" not banner_is "$p" FFFFC0
done
press_until "$p" F8 "F8 does not go back to the title" screen_now 301 >/dev/null

# --- Slot window and editor --------------------------------------------------
# Ctrl+E opens the slot window; the missing user map files are announced and
# made, each message box closing while the title is hidden.
keys "$title" ctrl+e
# Each box is answered once, and gone before the next is looked for.
answer_box() {
  [ -f YourMD05.DAT ] && return 0
  local b
  b=$(xdotool search --onlyvisible --name '^エラー$' 2>/dev/null | head -n1)
  [ -n "$b" ] || return 1
  xdotool windowfocus --sync "$b" 2>/dev/null && xdotool key Return
  box_gone() { ! xdotool search --onlyvisible --name '^エラー$' 2>/dev/null | grep -qx "$b"; }
  wait_until "a message box stays after Return" box_gone
  return 1
}
wait_until "user map files were not made" answer_box
alive "in the slot window"

open_slot_one() {
  local s
  s=$(focus "ステージの選択") || fail "no slot window"
  click "$s" 46 94                         # slot 1
  shot 04-slot-window
  xdotool key Return                       # OK
}
open_slot_one
e=$(focus "柚さんステージエディタ") || fail "no editor"
geometry "$e"
menu=$((HEIGHT - 442))                     # the client area is 442 pixels high
# The centre of grid cell column 3, row 4 (the grid starts at 43,91), and of
# cell 0, 0, which nothing paints.
cx=$((43 + 3 * 34 + 16)); cy=$((menu + 91 + 4 * 34 + 16))
rx=$((43 + 16)); ry=$((menu + 91 + 16))
cell() { pixel $((X + cx)) $((Y + cy)); }
ground_shown() { local c; c=$(cell); [ -n "$c" ] && [ "$c" != 000000 ] && [ "$c" = "$(pixel $((X + rx)) $((Y + ry)))" ]; }
wait_until "the editor's grid is never shown" ground_shown
before=$(cell)
click "$e" "$cx" "$cy"                     # the left brush paints its ground
wait_until "the clicked cell did not change ($before)" not ground_shown
after=$(cell)
shot 05-editor-painted
keys "柚さんステージエディタ" ctrl+s
saved_row() { tr -d '\r' < YourMD01.DAT | awk '/^@01$/ {n = 0; on = 1; next} on {n++; if (n == 5) {print; exit}}'; }
painted_saved() { local row; row=$(saved_row); [ -n "$row" ] && [ "${row:6:2}" != "20" ]; }
wait_until "the saved block does not hold the painted cell" painted_saved
keys "柚さんステージエディタ" Escape       # back to the slot window
wait_until "the editor stays after Escape" not visible "柚さんステージエディタ"
open_slot_one                              # and the slot opened again
e=$(focus "柚さんステージエディタ") || fail "no editor after reopening"
geometry "$e"
shows_saved() { [ "$(cell)" = "$after" ]; }
wait_until "the reopened slot does not show the saved cell $after" shows_saved
shot 06-editor-reopened
keys "柚さんステージエディタ" Escape
keys "ステージの選択" Escape               # 戻る: the title again
screen 301 >/dev/null || fail "no title after the editor"
alive "back from the editor"
kill "$pid"; wait "$pid" 2>/dev/null

# --- The ending, from a play record at stage 30 ------------------------------
cp prepared-PlayInfo.DAT PlayInfo.DAT
start
t=$(screen 301) || fail "no title window"
xdotool windowfocus --sync "$t" 2>/dev/null
xdotool key Return                         # continue: stage 30
p=$(screen 383) || fail "no play screen for stage 30"
wait_until "the intro of stage 30 never ends" field_open "$p"
geometry "$p"
click "$p" $((4560 / 15 + 17)) $((84 - 62 + 270 / 15 + 17))   # the advice picture takes the focus
a=$(focus "Advice from TORVEN") || fail "no advice box"
shot 07-advice
click "$a" 441 131                         # 了解
wait_until "the advice box stays" not visible "Advice from TORVEN"
xdotool windowfocus --sync "$p" 2>/dev/null
xdotool key ctrl+shift+k                   # the hidden clear
e=$(window '^柚さん -Korimo-$') || fail "the ending did not begin"
banner_grown() { [ "$(count_colour "$e" FFFFC0)" -gt 2000 ] 2>/dev/null; }
wait_until "no congratulation banner on the screen" banner_grown
shot 08-ending
xdotool windowfocus --sync "$e" 2>/dev/null
xdotool key Escape                         # asks whether to leave
question() { [ "$(xdotool search --onlyvisible --name '^柚さん -Korimo-$' 2>/dev/null | wc -l)" -ge 2 ]; }
wait_until "Esc does not ask whether to leave" question
q=$(xdotool search --onlyvisible --name '^柚さん -Korimo-$' 2>/dev/null | grep -vx "$e" | head -n1)
xdotool windowfocus --sync "$q" 2>/dev/null
xdotool key Return                         # Yes
ended() { ! kill -0 "$pid" 2>/dev/null; }
end=$((SECONDS + hang))
until ended; do
  [ $SECONDS -lt $end ] || fail "Esc and Yes did not end the program"
  sleep 0.1
done
echo "smoke ok"
INNER
SMOKE_SHOTS="${SMOKE_SHOTS:-}" bash "$here/xvfb_run.sh" bash run.sh "$exe"
