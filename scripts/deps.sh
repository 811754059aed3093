#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when they are missing.
PKGS="cmake make g++ pkg-config qt6-base-dev libsdl2-dev libfluidsynth-dev libsdl2-mixer-dev libfontconfig-dev timgm6mb-soundfont fonts-ipafont-gothic
libgtest-dev libbenchmark-dev libxtst-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick sox ninja-build"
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
