#!/bin/sh
# The story's sounds of its places, 44.1 kHz stereo WAV, each starting and ending smoothly:
# se_train (the train's two-note horn, fading as it leaves), se_water (the river: soft brown
# noise rising and falling), se_drum (three festival drum beats), se_fire (the beacon
# catching: a crackle of noise bursts). Peaks at -12 dB: under the voice.
#   sh sounds.sh SOX OUTDIR
set -eu
sox=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
s() { "$sox" -R "$@"; }
s -n -r 44100 -c 2 -b 16 "$work/h1.wav" synth 0.6 sawtooth 330 sawtooth 415 lowpass 1200 fade q 0.05 0.6 0.2
s -n -r 44100 -c 2 -b 16 "$work/h2.wav" synth 1.2 sawtooth 294 sawtooth 370 lowpass 1200 fade q 0.05 1.2 0.9
s "$work/h1.wav" "$work/h2.wav" "$work/train.wav"
s "$work/train.wav" "$out/se_train.wav" gain -n -12
s -n -r 44100 -c 2 -b 16 "$work/water.wav" synth 3 brownnoise lowpass 900 tremolo 0.7 40 fade q 0.5 3 1
s "$work/water.wav" "$out/se_water.wav" gain -n -12
s -n -r 44100 -c 2 -b 16 "$work/d.wav" synth 0.35 sine 90-50 fade q 0.002 0.35 0.3
s "$work/d.wav" "$work/d.wav" "$work/d.wav" "$work/drum.wav"
s "$work/drum.wav" "$out/se_drum.wav" gain -n -12
s -n -r 44100 -c 2 -b 16 "$work/c.wav" synth 0.08 whitenoise gain -12 highpass 1500 fade q 0.002 0.08 0.07
s -n -r 44100 -c 2 -b 16 "$work/z.wav" synth 0.13 sine 1 vol 0
s "$work/c.wav" "$work/z.wav" "$work/c.wav" "$work/c.wav" "$work/z.wav" "$work/z.wav" "$work/c.wav" "$work/z.wav" "$work/c.wav" "$work/fire.wav"
s "$work/fire.wav" "$out/se_fire.wav" gain -n -12
