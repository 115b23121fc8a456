#!/bin/sh
# The opening movie: the title screen's background fades in from black, then the title card
# fades in over it and stays; three seconds of MPEG-1 at the window's size, no sound (the tune
# plays beside it). The card is the title's own, in its place and sizes, so that the cut to the
# title keeps it where it is. The same pictures and tools give the same file.
#   sh intro.sh FFMPEG GRAPH_FOLDER FONT_FILE OUT.mpg
set -eu
ffmpeg=$1 graph=$2 font=$3 out=$4
bg="[0:v]format=yuv420p,fade=t=in:st=0:d=0.8[bg]"
card="color=c=0x30405A:s=500x160:r=25,drawbox=x=3:y=3:w=494:h=154:color=0xF4F0E6:t=fill"
card="$card,drawtext=fontfile=$font:text='gsx demo':fontsize=40:fontcolor=0x000000:x=(w-text_w)/2:y=30"
card="$card,drawtext=fontfile=$font:text='A walk to the garden (庭)':fontsize=20:fontcolor=0x000000:x=(w-text_w)/2:y=104"
card="$card,format=yuva420p,fade=t=in:st=0.9:d=1.0:alpha=1[card]"
mkdir -p "$(dirname "$out")"
"$ffmpeg" -nostdin -hide_banner -loglevel error -y -threads 1 \
  -loop 1 -framerate 25 -i "$graph/demo_bg.png" \
  -filter_complex "$bg;$card;[bg][card]overlay=x=150:y=150:shortest=1,format=yuv420p[v]" \
  -map '[v]' -t 3 -r 25 -c:v mpeg1video -q:v 3 -fflags +bitexact -flags +bitexact -map_metadata -1 \
  -f mpeg "$out.part"
mv "$out.part" "$out"
