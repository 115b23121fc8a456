// The settings of the plain copies, and the plain index a character's settings choose.
#include "compositor/blt.h"

CharRec BLTplainCopyChar() {
    CharRec c;
    c.drawFlags = 0x10003;
    c.tone = 255;
    c.alpha = 255;
    c.alphaMode = 0;
    c.toneColour = 0;
    return c;
}

int32_t BLTplainIndex(const CharRec& c) {
    const bool scaled = c.scaleX != 1.0f || c.scaleY != 1.0f;
    int32_t idx = scaled ? 8 : 0;
    if ((c.alphaMode == 1 && (c.alpha < 255 || scaled)) || c.alphaMode == 2 || c.alphaMode == 3) idx += 6;
    if (c.tone != 255) idx |= 4;
    if (c.colourKey != 0xFFFFFF) idx |= 1;
    return idx;
}
