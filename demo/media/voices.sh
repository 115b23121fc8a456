#!/bin/sh
# The story's spoken lines, said by statistical (HMM) speech synthesis: each line of LINES is a
# file name (speaker and number, as the voice escape names them: 01_00001) and the words. Aki
# (speaker 01) is festival's HTS voice cmu_us_slt_arctic_hts; Ren (02) and a third speaker (03)
# are flite's clustergen voices rms and awb, male. Both speak a little slower than they would
# (HTS speed 0.92, flite's durations by 1.08): the calm of a summer evening. 22.05 kHz mono WAV,
# evened by a light compressor (2:1 above -36 dB) so that the lines stand about 10 dB above the
# music, peaking at -3 dB, each ending in a short fade so that no line stops on a step.
# Each line is checked to be spoken whole: every word of the text gave at least one word that
# has sounds (the synthesizers skip what they cannot read) and the sound lasts to the end of
# its last phone; otherwise the script stops with the line. The synthesizers and sox -R are
# deterministic, so the same tools give the same files.
#   sh voices.sh FESTIVAL FLITE SOX LINES OUTDIR
set -eu
export LC_ALL=C
festival=$1 flite=$2 sox=$3 lines=$4 out=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
tab=$(printf '\t')
fail() {
  echo "voices.sh: $name is not spoken whole: $*" >&2
  exit 1
}
while IFS="$tab" read -r name words; do
  [ -n "$name" ] || continue
  # Typographic quotes, dashes and the ellipsis said as their plain forms.
  words=$(printf '%s' "$words" | sed -e "s/\xe2\x80[\x98\x99]/'/g; s/\xe2\x80[\x9c\x9d]/\"/g" \
    -e 's/\xe2\x80\xa6/... /g; s/\xe2\x80[\x93\x94]/, /g')
  # The words that should be heard: the tokens that are not punctuation alone.
  want=$(printf '%s\n' "$words" | tr -s ' ' '\n' | grep -c "[^[:punct:]]" || true)
  case $name in
    01_*)
      # festival reads the line from a Scheme string: its backslashes and quotes escaped.
      quoted=$(printf '%s' "$words" | sed 's/[\\"]/\\&/g')
      cat >"$work/say.scm" <<EOF
(voice_cmu_us_slt_arctic_hts)
(set! hts_engine_params (append hts_engine_params '(("-r" 0.92))))
(set! utt (SynthText "$quoted"))
(utt.save.wave utt "$work/said.wav" 'riff)
(set! said 0)
(mapcar (lambda (w) (if (item.relation.daughters w 'SylStructure) (set! said (+ said 1))))
        (utt.relation.items utt 'Word))
(format t "%d %f\n" said (item.feat (utt.relation.last utt 'Segment) 'end))
EOF
      set -- $("$festival" --batch "$work/say.scm")
      got=$1 end=$2
      ;;
    02_* | 03_*)
      case $name in 02_*) voice=rms ;; *) voice=awb ;; esac
      say() { "$flite" -voice "$voice" --setf duration_stretch=1.08 "$@"; }
      got=$(say -pr Word -t "$words" none | tr ' ' '\n' | grep -c '[a-z0-9]' || true)
      end=$(say -psdur -t "$words" -o "$work/said.wav" | tr ' ' '\n' |
        sed -n 's/.*:\([0-9.]*\)$/\1/p' | tail -n 1)
      ;;
    *) fail "speaker ${name%%_*} has no voice" ;;
  esac
  [ "$got" -ge "$want" ] || fail "$got words said of $want"
  length=$("$sox" --i -D "$work/said.wav")
  awk -v l="$length" -v e="$end" 'BEGIN { exit !(e > 0 && l + 0.01 >= e) }' ||
    fail "the sound stops at $length s, its last phone at $end s"
  "$sox" -R "$work/said.wav" -b 16 "$work/$name.wav" channels 1 rate 22050 highpass 50 \
    compand 0.001,0.08 -70,-70,-36,-36,0,-18 0 -70 0.003 reverse \
    silence 1 0.02 0.5% fade q 0.04 reverse pad 0 0.05 gain -n -3
  mv "$work/$name.wav" "$out/$name.wav"
done <"$lines"
