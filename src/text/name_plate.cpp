// A speaker's name, and its reading above it, drawn into the current window; the window
// record is left as it was but for the pen.
#include <string>

#include "common/cp932.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "platform/text_escape.h"
#include "text/speakers.h"
#include "text/text_draw.h"
#include "text/text_window.h"
#include "text/text_state.h"

namespace {

struct Measure {
    int64_t width = 0;
    int64_t bytes = 0;
    int64_t last = 0;  // bytes of the last character
};

Measure measure(std::string_view s, int64_t cell, int64_t scale) {
    Measure m;
    for (size_t i = 0; i < s.size();) {
        const size_t n = gsx::charLen(s, i);
        // A two-byte character takes a full cell and a one-byte one half a cell rounded up: at
        // cell 25 and scale 2 they add 50 and 26.
        m.width += n == 2 ? scale * cell : scale * ((cell + 1) / 2);
        m.last = int64_t(n);
        i += n;
    }
    m.bytes = int64_t(s.size());
    return m;
}

int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }
// Byte k counts from the lowest and is sign-extended, so 0xFF reads as -1, which serves as "not
// set" for a shadow.
int32_t signedByte(int32_t v, int32_t k) { return int32_t(int8_t(uint8_t(uint32_t(v) >> (8 * k)))); }

}  // namespace

void TXTdrawNamePlate(int32_t marker, int32_t nameSel, int32_t speaker, int32_t flags, int32_t dx, int32_t dy,
                      int32_t code, int32_t colour, int32_t shadowColour, int32_t after, int32_t afterX,
                      int32_t afterY) {
    TextWindow* wp = gText.curWindow;
    if (!wp) return;
    TextWindow& w = *wp;
    // The drawing below works by editing the current window itself, so this copy is what brings it
    // back at the end.
    const TextWindow A = w;
    w.marker = marker;
    const int32_t s = TXTdrawScale();
    const int32_t k = flags & 1;
    // Names come in pairs of name and reading: nameSel 5 gives j = 2, name 4 and reading 5. The
    // odd value also asks for the reading to be drawn.
    const int32_t j = nameSel / 2;
    const std::string name = TXTspeakerName(speaker, 2 * j);
    const std::string reading = TXTspeakerName(speaker, 2 * j + 1);
    if (!name.empty() && j >= 0 && j < 4) {
        const FaceBlock& f = A.face;
        const bool known = speaker >= 0 && speaker < kSpeakers;
        // With this flag, place, colours and code come from the window's face block; otherwise
        // from the arguments, with dx and dy counted from the present pen.
        if (flags & 0x10) {
            w.penX = int32_t(int64_t(s) * f.plateX[k]);
            w.penY = int32_t(int64_t(s) * f.plateY[k]);
            int32_t tc = f.nameColour[k];
            // A negative plate colour gives way to the speaker's own, if there is one; the shadow
            // follows the same rule.
            if (tc < 0 && known && gText.speakerColours[size_t(speaker)][0] >= 0)
                tc = gText.speakerColours[size_t(speaker)][0];
            int32_t sc = signedByte(f.nameShadow[k], 0);
            if (sc < 0 && known && gText.speakerColours[size_t(speaker)][1] >= 0)
                sc = gText.speakerColours[size_t(speaker)][1];
            w.style.colour = tc;
            w.style.shadow = sc;
            w.style.ringFirst = signedByte(f.nameShadow[k], 1);
            w.style.ringLast = signedByte(f.nameShadow[k], 2);
            w.rubyStyle.colour = tc;
            w.rubyStyle.shadow = sc;
            w.rubyStyle.ringFirst = w.style.ringFirst;
            w.rubyStyle.ringLast = w.style.ringLast;
            w.code = f.nameCode[k];
        } else {
            w.penX = int32_t(int64_t(A.penX) + int64_t(s) * dx);
            w.penY = int32_t(int64_t(A.penY) + int64_t(s) * dy);
            w.style.colour = w.rubyStyle.colour = colour;
            w.style.shadow = w.rubyStyle.shadow = shadowColour;
            w.code = code;
        }
        w.code = TXTresolveCode(w.code);
        w.cur = {f.nameCharW[k], f.nameCharH[k], f.nameCellW[k], f.nameLineH[k]};
        // Drawing the reading changes the pen, code, cell and colour, so the name is set up again
        // from this copy.
        const TextWindow B = w;

        const int64_t W = B.cur.cellW, R = B.rubyCellW, L = f.plateW[k];
        Measure nm = measure(name, W, s), rm = measure(reading, R, s);
        int64_t NW = nm.width, RW = rm.width;
        // The wider text may count as wide as the plate. With scale 1, W 24 and a four-byte name
        // of width 48, a plate of 120 gives 2 * (144 / 6) = 48, above 24, so NW becomes 120; a
        // plate of 36 gives 20 and NW stays.
        if (flags & 0x2000000) {
            if (NW >= RW && W < 2 * div0(L + ((4 - nm.last) * W) / 2, nm.bytes - nm.last + 4)) NW = s * L;
            if (RW > NW && R < 2 * div0(L + ((4 - rm.last) * R) / 2, rm.bytes - rm.last + 2)) RW = s * L;
        }
        // Doubled before the division, as for ruby: the spread text ends with the other.
        int64_t P, Q, NX, RX;
        // The wider text keeps its cell and the other is spread to its width. With scale 1, a name
        // 48 wide and a six-byte reading at R = 12, Q = 2 * 36 / 4 = 18: characters start at 0, 18
        // and 36 and end at 48. A reading under three bytes has no gap to spread and is centred.
        if (NW >= RW) {
            P = W, NX = 0;
            if (rm.bytes >= 3) Q = div0(2 * (NW / s - R), rm.bytes - 2), RX = 0;
            else Q = 0, RX = (NW - s * R) / 2;
        } else {
            Q = R, RX = 0;
            if (nm.bytes >= 3) P = div0(2 * (RW / s - W), nm.bytes - 2), NX = 0;
            else P = 0, NX = (RW - s * W) / 2;
        }
        // Both starts move by the same amount, which keeps the reading aligned with the name while
        // the name is centred on the plate.
        if (flags & 0x1000000) {
            NX += (s * L - NW) / 2;
            RX += (s * L - NW) / 2;
        }
        if (nameSel & 1) {
            w.penX = int32_t(B.penX + RX);
            w.penY = int32_t(B.penY - int64_t(s) * TXTdefaultCellSize(TXTresolveCode(B.rubyCode)).height);
            w.code = B.rubyCode;
            w.cur = {B.rubyCharW, B.rubyCharH, int32_t(Q), B.rubyLineH};
            w.style.colour = B.rubyStyle.colour;
            TXTdrawA(STRescapeTextA(reading));
        }
        w.penX = int32_t(B.penX + NX);
        w.penY = B.penY;
        w.code = B.code;
        w.cur = B.cur;
        w.cur.cellW = int32_t(P);
        w.style.colour = B.style.colour;
        TXTdrawA(STRescapeTextA(name));
        if (CharRec* c = SCRcharAt(gText.curWindowId)) c->changed = 1;
    }
    // The end pen must be read before the window is restored. Without bit 0 the offsets count from
    // the pen before the call; they apply even when no name was drawn.
    const int32_t px = (after & 1) ? w.penX : A.penX, py = (after & 1) ? w.penY : A.penY;
    w = A;
    w.penX = int32_t(int64_t(px) + afterX);
    w.penY = int32_t(int64_t(py) + afterY);
}
