#!/bin/sh
# The story's music: the tunes compose.py writes as MIDI (a title theme, one for each place, an
# ending theme), rendered through a General MIDI soundfont by fluidsynth, given a room by sox's
# reverb and made Ogg Vorbis, 44.1 kHz stereo, peaking at -14 dB: music under the voice.
# Each tune is rendered three times through and the middle one kept, so its start holds the
# tails of its own end and it loops without a seam; the script checks that the second and
# third starts differ by less than -60 dB, and that the tune sounds, and stops otherwise.
# fluidsynth renders with its own reverb and chorus off (their modulation would make the times
# through differ), sox -R seeds its dither and the Ogg serial is fixed, so the same tools give
# the same files.
#   sh music.sh PYTHON FLUIDSYNTH SOUNDFONT SOX OGGENC OUTDIR
set -eu
python=$1 fluidsynth=$2 font=$3 sox=$4 oggenc=$5 out=$6
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# fluidsynth would play a missing soundfont's tunes through its default one.
[ -f "$font" ] || {
  echo "music.sh: no soundfont $font" >&2
  exit 1
}
"$python" "$here/compose.py" "$work"
for mid in "$work"/*.mid; do
  name=$(basename "$mid" .mid)
  loop=$(cat "$work/$name.loop")
  "$fluidsynth" -q -n -i -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav -F "$work/raw.wav" "$font" "$mid"
  "$sox" -V1 -R "$work/raw.wav" -e floating-point "$work/room.wav" reverb 35 50 70
  # The seam: the half second after the end of the kept time through against its own start.
  "$sox" -R "$work/room.wav" "$work/start.wav" trim "${loop}s" 22050s
  "$sox" -R "$work/room.wav" "$work/next.wav" trim "$((2 * loop))s" 22050s
  loud=$("$sox" -R "$work/start.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
  awk -v l="$loud" 'BEGIN { exit !(l != "-inf" && l + 0 > -40) }' || {
    echo "music.sh: $name is silent (its start peaks at $loud dB)" >&2
    exit 1
  }
  step=$("$sox" -R -m -v 1 "$work/start.wav" -v -1 "$work/next.wav" -n stats 2>&1 |
    awk '/^Pk lev dB/ { print $4 }')
  case $step in
    -inf) ;;
    *) awk -v s="$step" 'BEGIN { exit !(s < -60) }' || {
      echo "music.sh: $name does not loop without a seam ($step dB apart)" >&2
      exit 1
    } ;;
  esac
  "$sox" -R "$work/room.wav" -b 16 "$work/$name.wav" trim "${loop}s" "${loop}s" gain -n -14
  "$oggenc" -Q --serial 1 -q 2 -o "$out/$name.ogg.part" "$work/$name.wav"
  mv "$out/$name.ogg.part" "$out/$name.ogg"
done
