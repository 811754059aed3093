#!/usr/bin/env bash
# Do the tunes and the effects sound as SDL_mixer played them? Each one is
# captured twice through SDL's disk driver, faster than real time: played by
# SDL_mixer as the game once did (MIDI through its FluidSynth, Mix_LoadWAV),
# and played by the game's back end (the tune rendered first, then read back).
# The two captures are lined up at their first sound and compared sample by
# sample. Takes about two minutes.
# Usage: bash bench/compare_music.sh [build dir]
set -u
build="${1:-build}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$build" && pwd)"
[ -x "$build/audio_capture" ] || { echo "build audio_capture (needs SDL_mixer) first"; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"  # nothing rendered yet, as on a new machine
for f in "$here"/data/BGM*.mid "$here"/data/Sound*.wav; do
  seconds=2
  case "$f" in *.mid) seconds=52 ;; esac
  "$build/audio_capture" mixer "$work/mixer.raw" "$f" "$seconds" 2>/dev/null || { echo "$(basename "$f"): SDL_mixer capture failed"; continue; }
  "$build/audio_capture" game "$work/game.raw" "$f" "$seconds" 2>/dev/null || { echo "$(basename "$f"): game capture failed"; continue; }
  echo "$(basename "$f"): $("$build/audio_capture" compare "$work/mixer.raw" "$work/game.raw")"
done
