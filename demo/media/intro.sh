#!/bin/sh
# The opening movie: the title screen's background fades in from black, then the title card
# fades in over it and stays; three seconds of MPEG-1, no sound (the tune plays beside it).
# The same pictures and tools give the same file.
#   sh intro.sh FFMPEG GRAPH_FOLDER FONT_FILE OUT.mpg
set -eu
ffmpeg=$1 graph=$2 font=$3 out=$4
# The movie is 480 x 270: the 800 x 600 background at 0.6, its middle 270 rows.
bg="[0:v]scale=480:360:flags=area,crop=480:270:0:45,format=yuv420p,fade=t=in:st=0:d=0.8[bg]"
card="color=c=0x30405A:s=300x96:r=25,drawbox=x=3:y=3:w=294:h=90:color=0xF4F0E6:t=fill"
card="$card,drawtext=fontfile=$font:text='gsx demo':fontsize=32:fontcolor=0x202020:x=(w-text_w)/2:y=14"
card="$card,drawtext=fontfile=$font:text='A walk to the garden (庭)':fontsize=18:fontcolor=0x202020:x=(w-text_w)/2:y=60"
card="$card,format=yuva420p,fade=t=in:st=0.9:d=1.0:alpha=1[card]"
mkdir -p "$(dirname "$out")"
"$ffmpeg" -nostdin -hide_banner -loglevel error -y -threads 1 \
  -loop 1 -framerate 25 -i "$graph/demo_bg.png" \
  -filter_complex "$bg;$card;[bg][card]overlay=x=90:y=70:shortest=1,format=yuv420p[v]" \
  -map '[v]' -t 3 -r 25 -c:v mpeg1video -q:v 3 -fflags +bitexact -flags +bitexact -map_metadata -1 \
  -f mpeg "$out.part"
mv "$out.part" "$out"
