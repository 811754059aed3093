#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument those the
# game needs to build and run (scripts/play), with "test" also those the tests,
# benchmarks, fuzz targets and the asset tools need (scripts/test,
# scripts/make-audio: FluidSynth with its soundfont and the Vorbis coder render
# the tunes ahead of time; the game only plays them).
GAME="cmake ninja-build g++ pkg-config qt6-base-dev libsdl2-dev libsdl2-mixer-dev libfontconfig-dev fonts-ipafont-gothic"
TEST="make libfluidsynth-dev timgm6mb-soundfont libvorbis-dev
libgtest-dev libbenchmark-dev libxtst-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick sox"
PKGS="$GAME"
[ "${1:-}" = test ] && PKGS="$GAME $TEST"
# One question to the package database for all of them: the game's every start asks it.
installed=" $(dpkg-query -W -f='${Package}=${Status} ' $PKGS 2>/dev/null) "
missing=""
for p in $PKGS; do
  [[ "$installed" == *" $p=install ok installed "* ]] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
else
  echo "Missing packages. Run this once, then try again:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing"
  exit 1
fi
