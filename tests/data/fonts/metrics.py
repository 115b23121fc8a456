# Prints the metrics a font made at each (height, width) must have, from the face's own
# tables: one line "file height width tmHeight tmAscent tmAveCharWidth tmMaxCharWidth".
import sys
from fontTools.ttLib import TTFont

def rnd(a, b, c):
    return (2 * a * b + c) // (2 * c)

for path in sys.argv[1:]:
    t = TTFont(path, lazy=True)
    upem = t['head'].unitsPerEm
    os2 = t['OS/2']
    adv_max = t['hhea'].advanceWidthMax
    cell = os2.usWinAscent + os2.usWinDescent
    for h, w in [(12, 6), (16, 8), (20, 10), (24, 12), (40, 20), (17, 0), (33, 9)]:
        ynum, yden = h, cell
        xnum, xden = (w, os2.xAvgCharWidth) if w > 0 else (ynum, yden)
        asc = rnd(os2.usWinAscent, ynum, yden)
        desc = rnd(os2.usWinDescent, ynum, yden)
        print(path, h, w, asc + desc, asc, rnd(os2.xAvgCharWidth, xnum, xden), rnd(adv_max, xnum, xden))
