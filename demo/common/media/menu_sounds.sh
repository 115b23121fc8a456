#!/bin/sh
# The menus' system sounds, 44.1 kHz stereo WAV: SEcmove (the pointer on an option) a soft
# tick, SEok (a decision) two rising notes, SEcancel two falling ones. Each note starts and
# dies away smoothly, so no sound ends on a step (a click). They stand well below the voices
# (some 5 dB under the quietest line): the system's sounds never cover what is said. They are checked in; run it again
# after a change (sox -R: the same tool gives the same files):
#   sh demo/common/media/menu_sounds.sh sox demo/common/Sound demo/tour/game/Sound
set -eu
sox=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
note() {  # file length frequency
  "$sox" -R -n -r 44100 -c 2 -b 16 "$work/$1.wav" synth "$2" sine "$3" fade q 0.004 "$2" "$(echo "$2" | awk '{print $1 * 0.8}')"
}
note move 0.05 1320
"$sox" -R "$work/move.wav" "$out/SEcmove.wav" gain -n -20.5
note ok1 0.05 988
note ok2 0.1 1319
"$sox" -R "$work/ok1.wav" "$work/ok2.wav" "$out/SEok.wav" gain -n -20
note cancel1 0.05 659
note cancel2 0.1 440
"$sox" -R "$work/cancel1.wav" "$work/cancel2.wav" "$out/SEcancel.wav" gain -n -20
# The tour's chime at its start: two soft bell notes that die away, as quiet as the rest.
if [ -n "${3:-}" ]; then
  note chime1 0.3 1319
  note chime2 0.9 1760
  "$sox" -R "$work/chime1.wav" "$work/chime2.wav" "$3/SEdemo.wav" gain -n -20
fi
