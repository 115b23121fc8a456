#!/bin/sh
# The story's spoken lines, said by the speech synthesizer: each line of LINES is a file name
# (speaker and number, as the voice escape names them: 01_00001) and the words, Aki (speaker
# 1) in a light voice, Ren (speaker 2) in a lower one; 22.05 kHz mono WAV, peaking at -3 dB,
# each ending in a short fade so that no line stops on a step.
#   sh voices.sh ESPEAK SOX LINES OUTDIR
set -eu
espeak=$1 sox=$2 lines=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
tab=$(printf '\t')
while IFS="$tab" read -r name words; do
  [ -n "$name" ] || continue
  case $name in
    01_*) voice="en+f3" pitch=60 ;;
    *) voice="en+m3" pitch=40 ;;
  esac
  "$espeak" -v "$voice" -p "$pitch" -s 150 -w "$work/said.wav" "$words"
  "$sox" -R "$work/said.wav" -r 22050 -c 1 -b 16 "$work/$name.wav" reverse silence 1 0.02 0.5% \
    fade q 0.04 reverse pad 0 0.05 gain -n -3
  mv "$work/$name.wav" "$out/$name.wav"
done < "$lines"
