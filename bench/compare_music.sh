#!/usr/bin/env bash
# Do the tunes and the effects sound as they did in another build? Each one is
# captured through SDL's disk driver, faster than real time, by this build's
# audio_capture and by the reference build's, lined up at their first sound
# and compared sample by sample. Tunes are compared up to their MIDI file's
# end. Fails when any pair could not be captured whole, one side is silent,
# or they differ by more than the limit: effects must match to 60 dB (the
# same samples give no difference at all), tunes to 6 dB (a tune rendered
# ahead of time is kept in a lossy coder).
# Usage: bash bench/compare_music.sh BUILD REFERENCE_BUILD
set -u
build="$(cd "${1:?build dir}" && pwd)"
reference="$(cd "${2:?reference build dir}" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
for b in "$build" "$reference"; do
  [ -x "$b/audio_capture" ] || { echo "build audio_capture in $b first"; exit 1; }
done
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"  # for a reference build that renders its music as it plays
failed=0
for f in "$here"/data/BGM*.mid "$here"/data/Sound*.wav; do
  name=$(basename "$f")
  seconds=2 limit=60
  case "$f" in *.mid) seconds=$("$build/audio_capture" length "$f") limit=6 ;; esac
  if ! "$build/audio_capture" game "$work/new.raw" "$f" "$seconds" ||
     ! "$reference/audio_capture" game "$work/ref.raw" "$f" "$seconds"; then
    echo "$name: FAILED, no whole capture"; failed=1; continue
  fi
  if line=$("$build/audio_capture" compare "$work/ref.raw" "$work/new.raw" "$limit"); then
    echo "$name: $line"
  else
    echo "$name: FAILED (limit $limit dB): $line"; failed=1
  fi
done
[ "$failed" = 0 ] && echo "all the same within the limits" || { echo "some differ or could not be compared"; exit 1; }
