#!/bin/sh
# Aki's spoken line on the spoken page, said by the speech synthesizer: 22.05 kHz mono WAV,
# peaking at -3 dB, so that it stands some 8 dB above the tune, and ending in a short fade so
# that it stops on silence, not a cut.
#   sh voice.sh ESPEAK SOX OUT.wav
set -eu
espeak=$1 sox=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$espeak" -v en+f3 -s 150 -w "$work/said.wav" "Shall we walk to the garden?"
mkdir -p "$(dirname "$out")"
"$sox" -R "$work/said.wav" -r 22050 -c 1 -b 16 "$out.part.wav" reverse silence 1 0.02 0.5% fade q 0.04 reverse \
  pad 0 0.05 gain -n -3
mv "$out.part.wav" "$out"
