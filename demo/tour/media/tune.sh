#!/bin/sh
# The demo's tune: four seconds of plucked notes, a melody of sixteen eighths over a bass of
# eight quarters, that ends where it begins so that it loops without a seam; Ogg Vorbis,
# 44.1 kHz stereo, peaking at -12 dB: music under the voice. sox -R seeds its noise and the Ogg serial is fixed, so the same tools give
# the same file.
#   sh tune.sh SOX OGGENC OUT.ogg
set -eu
sox=$1 oggenc=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
notes() {  # prefix length decay note...
  prefix=$1 len=$2 decay=$3
  shift 3
  i=10
  for n in "$@"; do
    i=$((i + 1))
    "$sox" -R -n -r 44100 -c 1 -b 16 "$work/$prefix$i.wav" synth "$len" pluck "$n" fade 0.005 "$len" "$decay"
  done
  "$sox" -R "$work/$prefix"??.wav "$work/$prefix.wav"
}
notes m 0.25 0.12 E5 G5 A5 G5 E5 D5 C5 D5 E5 G5 A5 C6 A5 G5 E5 D5
notes b 0.5 0.3 C3 G2 A2 E2 F2 C3 G2 G2
"$sox" -R -m -v 0.5 "$work/m.wav" -v 0.6 "$work/b.wav" -c 2 "$work/mix.wav" gain -n -12
mkdir -p "$(dirname "$out")"
"$oggenc" -Q --serial 1 -q 2 -o "$out.part" "$work/mix.wav"
mv "$out.part" "$out"
