#!/usr/bin/env bash
# The game as a player runs it, against the minimal Qt window, in one run
# under Xvfb: CPU, peak memory and start-up of whole processes, read from
# /proc. Sound goes through SDL's disk driver into /dev/null (this machine has
# no sound card), so the real back end and its audio device are measured; a
# third argument names another of SDL's drivers (dummy, or pulseaudio where
# there is a sound card).
#
# Usage: bash bench/process_figures.sh [build dir] [runs] [driver]   (about 5.5 min a run)
#
# Each run starts, in turn:
#   minimal   the minimal window: start-up, CPU 5 to 35 s after it shows, peak RSS
#   quiet     the game, sound on and music off: CPU and peak RSS at its title,
#             then CPU on stage 1 at rest and with a key held, and the writes
#             to the X server in 10 s at each (with strace, when it is there)
#   music     the game, music on: CPU at the title 5 to 35 s and peak RSS
#             there, CPU over stage 17's intro, CPU on the play screen for
#             30 s with the music, then stages 6 and 1, peak RSS
# and after the runs, ten more start-ups each of the minimal window, the game
# with music on and the game with music off, in turn, for the start-up ratios
# (each start-up over the minimal window's just before it).
set -u
build="${1:-build}"; runs="${2:-3}"; driver="${3:-disk}"
source "$(dirname "$0")/prelude.sh"
bench_prepare "$build" korimo minimal_window
cd "$work"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/bench/process_figures_run.sh" "$build" "$here/data" "$runs" "$driver"
