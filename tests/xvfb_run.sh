#!/usr/bin/env bash
# Runs a command in a new virtual X server of 1024 x 768: xvfb-run, with the
# command started only once the server takes a connection. Once, on a loaded
# two-core machine, xvfb-run handed over a display that took none and the
# program could not start; a server that has not answered within 30 s is
# therefore let go and another one started, three times at most.
set -u
command -v xvfb-run >/dev/null || { echo "xvfb-run missing"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
no_answer=97
for try in 1 2 3; do
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    for i in $(seq 300); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && exec "$@"
      sleep 0.1
    done
    exit '"$no_answer" bash "$@"
  rc=$?
  [ "$rc" -ne "$no_answer" ] && exit "$rc"
  echo "the X server of try $try took no connection" >&2
done
exit 1
