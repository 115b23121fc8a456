#!/bin/sh
# The story's music, one tune a place, each a few seconds of plucked notes over a bass that
# ends where it begins so that it loops without a seam; Ogg Vorbis, 44.1 kHz stereo, peaking
# at -14 dB: music under the voice. sox -R seeds its noise and the Ogg serial is fixed, so the
# same tools give the same files.
#   bgm_station: a calm walk in C; bgm_river: flowing eighths in A minor; bgm_festival: a
#   pentatonic dance over drums; bgm_night: slow and soft.
#   sh music.sh SOX OGGENC OUTDIR
set -eu
sox=$1 oggenc=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
notes() {  # prefix kind length decay note...
  prefix=$1 kind=$2 len=$3 decay=$4
  shift 4
  i=10
  for n in "$@"; do
    i=$((i + 1))
    "$sox" -R -n -r 44100 -c 1 -b 16 "$work/$prefix$i.wav" synth "$len" "$kind" "$n" fade 0.005 "$len" "$decay"
  done
  "$sox" -R "$work/$prefix"??.wav "$work/$prefix.wav"
  rm -f "$work/$prefix"??.wav
}
tune() {  # name
  "$sox" -R -m -v 0.5 "$work/mel.wav" -v 0.6 "$work/bas.wav" -c 2 "$work/mixed.wav" gain -n -14
  "$oggenc" -Q --serial 1 -q 2 -o "$out/$1.ogg.part" "$work/mixed.wav"
  mv "$out/$1.ogg.part" "$out/$1.ogg"
}
notes mel pluck 0.375 0.2 E5 G5 C6 G5 A5 G5 E5 D5 C5 D5 E5 G5 E5 D5 C5 C5
notes bas pluck 0.75 0.5 C3 A2 F2 G2 C3 A2 G2 C3
tune bgm_station
notes mel pluck 0.25 0.15 A4 C5 E5 A5 G5 E5 C5 E5 F4 A4 C5 F5 E5 C5 B4 G4 A4 C5 E5 A5 G5 E5 D5 B4
notes bas pluck 1 0.6 A2 F2 C3 E2 A2 G2
tune bgm_river
notes mel pluck 0.2 0.1 D5 E5 G5 A5 G5 E5 D5 E5 A5 G5 E5 D5 B4 D5 E5 G5 A5 B5 A5 G5 E5 D5 E5 D5
notes bas sine 0.2 0.15 D2 D2 A2 D2 D2 D2 A2 D2 G2 G2 D3 G2 D2 D2 A2 D2 D2 D2 A2 D2 A2 A2 E3 A2
tune bgm_festival
notes mel sine 0.75 0.6 E5 D5 C5 G4 A4 C5 D5 C5
notes bas sine 1.5 1.2 A2 F2 C3 G2
tune bgm_night
