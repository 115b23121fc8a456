// The character a kernel call draws with, and the plain index its settings choose.
#include "compositor/blt.h"

thread_local CharRec* gCurDrawChar = nullptr;
CharRec gPlainCopyChar;

int32_t BLTplainIndex(const CharRec& c) {
    const bool scaled = c.scaleX != 1.0f || c.scaleY != 1.0f;
    int32_t idx = scaled ? 8 : 0;
    if ((c.alphaMode == 1 && (c.alpha < 255 || scaled)) || c.alphaMode == 2 || c.alphaMode == 3) idx += 6;
    if (c.tone != 255) idx |= 4;
    if (c.colourKey != 0xFFFFFF) idx |= 1;
    return idx;
}
