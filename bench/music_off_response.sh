#!/usr/bin/env bash
# Key press to the first changed pixel of the play field with the music off,
# where the sound card goes to sleep once all has been quiet for a while,
# against the same with the music on, where it never sleeps: at a player's
# steady pace of one step every 0.4, 0.7 and 1.0 s (give or take a tenth, so
# the presses fall anywhere between the steps' sounds), the two games in turn on one Xvfb, in one
# run, two rounds each. Goal: at each pace the median with the music off
# within 1.3 times the median with the music on. Also the time from the press
# to the walk's last change on the screen (180 ms of quarter steps, and the
# hero standing): a pause of the interface in the middle of the walk shows
# there. Sound goes through SDL's disk driver into /dev/null unless a third
# argument names another of SDL's drivers.
# Usage: bash bench/music_off_response.sh [build dir] [presses per pace and game] [driver]
set -u
build="${1:-build}"; presses="${2:-40}"; driver="${3:-disk}"
source "$(dirname "$0")/prelude.sh"
bench_prepare "$build" korimo screen_probe
for music in on off; do
  mkdir "$work/$music" && cp "$here"/data/* "$work/$music"/
  (cd "$work/$music" && play_record "$([ $music = on ] && echo 1 || echo 0)" 1 1)
done
cat > "$work/measure.sh" <<INNER
#!/usr/bin/env bash
title="柚さん -Korimo- Ver.1.10"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=/dev/null
for pace in 400 700 1000; do
  for round in 1 2; do
    for music in on off; do
      cd "$work/\$music"
      HOME="$work/\$music" "$build/korimo" 2>/dev/null & g=\$!
      w=""
      for i in \$(seq 1 100); do w=\$(xdotool search --onlyvisible --name "\$title" | head -n1); [ -n "\$w" ] && break; sleep 0.1; done
      xdotool windowfocus --sync "\$w"; sleep 0.3
      xdotool key Return   # PLAY: stage 1, the hero can walk right and back
      sleep 2.5            # the stage's intro
      # The field inside its border, below the menu bar; a walk right, then left.
      "$build/screen_probe" pace "\$title" 36 84 318 318 $((presses / 2)) \$pace Right Left > "$work/probe.txt"
      for kind in first whole; do
        [ \$kind = first ] && line=latencies || line="to the last change"
        sed -n "s/^\$line ms://p" "$work/probe.txt" | tr ' ' '\n' |
          sed -n "s/^\([0-9.]\+\)\$/\$pace \$music \$kind \1/p"
      done
      kill \$g; wait \$g 2>/dev/null
    done
  done
done
INNER
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/measure.sh" > "$work/latencies.txt"
# figures PACE MUSIC KIND OVER: median, 95th percentile, presses over OVER ms, presses
figures() {
  awk -v p="$1" -v m="$2" -v k="$3" '$1 == p && $2 == m && $3 == k { print $4 }' "$work/latencies.txt" | sort -g |
    awk -v limit="$4" '{ a[NR] = $1; if ($1 > limit) over++ }
         END { if (NR) printf "%s %s %d %d", a[int((NR + 1) / 2)], a[int(0.95 * (NR - 1) + 1.5)], over, NR }'
}
for pace in 400 700 1000; do
  read -r on on95 onover n_on <<< "$(figures $pace on first 20)"
  read -r off off95 offover n_off <<< "$(figures $pace off first 20)"
  if [ -z "${on:-}" ] || [ -z "${off:-}" ]; then echo "a step every $pace ms: no figure"; continue; fi
  awk -v pace="$pace" -v on="$on" -v on95="$on95" -v onover="$onover" -v non="$n_on" \
      -v off="$off" -v off95="$off95" -v offover="$offover" -v noff="$n_off" 'BEGIN {
    printf "a step every %d ms, key to first pixel: music off median %.1f ms (p95 %.1f, %d of %d over 20 ms), music on %.1f ms (p95 %.1f, %d of %d over 20 ms): x%.2f (goal <= x1.3): %s\n",
      pace, off, off95, offover, noff, on, on95, onover, non, off / on, off / on <= 1.3 ? "OK" : "OVER" }'
  read -r on on95 onover n_on <<< "$(figures $pace on whole 230)"
  read -r off off95 offover n_off <<< "$(figures $pace off whole 230)"
  awk -v on="$on" -v on95="$on95" -v onover="$onover" -v off="$off" -v off95="$off95" -v offover="$offover" \
      -v n="$n_off" 'BEGIN {
    printf "  key to the walk'"'"'s last change: music off median %.1f ms (p95 %.1f, %d of %d over 230 ms), music on %.1f ms (p95 %.1f, %d over 230 ms)\n",
      off, off95, offover, n, on, on95, onover }'
done
