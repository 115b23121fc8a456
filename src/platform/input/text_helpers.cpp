/*
 * Walks, measures and copies text in either of two encodings, chosen by gPlatform.imeTextWide at
 * each call. STRnextChar is the base: the line functions, the two copying functions and the 8-bit
 * backward step all advance through it, so they agree on where a character ends. A size of 0 marks
 * the terminator and ends their loops. Positions must lie on character starts, and the mode must
 * not change while a buffer or an offset from it is in use.
 */
#include "platform/input/text_helpers.h"

#include <vector>

#include "common/cp932.h"
#include "platform/platform_state.h"


namespace {

uint32_t unitAt(const uint8_t* t, int32_t pos) { return uint32_t(t[pos]) | uint32_t(t[pos + 1]) << 8; }
bool isHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Units below 256 and the half-width forms 0xFF61..0xFF9F take one column, others two.
int32_t unitWidth(uint32_t u) { return (u < 256 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2; }

}  // namespace

int32_t STRunitBytes() { return gPlatform.imeTextWide ? 2 : 1; }

// The order of the tests matters: '%', '\', space and '_' are picked out before the final return,
// which would otherwise call them punctuation.
uint8_t STRcharClass(uint8_t c) {
    if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xA0 || c >= 0xFD) return 0;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return 1;
    if (c == '%' || c == '\\') return 2;
    if (c == ' ' || c == '_') return 4;
    if (c >= 0xA1 && c <= 0xDF) return 5;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 6;
    if (c >= '0' && c <= '9') return 7;
    return 3;  // the remaining printable ASCII is punctuation
}

// Whole units only: in 16-bit mode a cap of 5 gives at most 4. The room is checked before the unit
// is read.
int32_t STRlength(const uint8_t* text, int32_t cap) {
    const int32_t u = STRunitBytes();
    int32_t n = 0;
    while (n + u <= cap && (text[n] != 0 || (u == 2 && text[n + 1] != 0))) n += u;
    return n;
}

int32_t STRnextChar(const uint8_t* t, int32_t pos, TextChar* ch) {
    TextChar c;
    if (gPlatform.imeTextWide) {
        const uint32_t u = unitAt(t, pos);
        if (u != 0) {
            // A high surrogate followed by a low one is one character of 4 bytes and two columns;
            // an unpaired surrogate passes as an ordinary 2-byte unit.
            if (isHigh(u) && isLow(unitAt(t, pos + 2))) c = {4, 2};
            else c = {2, unitWidth(u)};
        }
    } else if (t[pos] != 0) {
        // A lead byte just before the terminator counts as one byte.
        c = (gsx::isLeadByte(t[pos]) && t[pos + 1] != 0) ? TextChar{2, 2} : TextChar{1, 1};
    }
    if (ch) *ch = c;
    return pos + c.size;
}

int32_t STRprevChar(const uint8_t* t, int32_t pos, TextChar* ch) {
    TextChar c;
    if (pos > 0) {
        if (gPlatform.imeTextWide) {
            const uint32_t u = unitAt(t, pos - 2);
            if (isLow(u) && pos >= 4 && isHigh(unitAt(t, pos - 4))) c = {4, 2};
            else c = {2, unitWidth(u)};
        } else {
            // A CP932 trail byte can have the value of a lead byte or of a letter, so stepping
            // back by looking at the previous byte is ambiguous. The scan therefore starts at 0
            // and stops at the character that reaches pos.
            for (int32_t at = 0; at < pos;) {
                TextChar here;
                const int32_t next = STRnextChar(t, at, &here);
                if (here.size == 0 || next >= pos) {
                    c = {pos - at, here.size == 0 ? 1 : here.width};
                    break;
                }
                at = next;
            }
        }
    }
    if (ch) *ch = c;
    return pos - c.size;
}

TextLinePos STRcountLines(const uint8_t* t, int32_t limit, int32_t width, int32_t position) {
    TextLinePos r;
    int32_t offset = 0;
    for (;;) {
        TextChar c;
        STRnextChar(t, offset, &c);
        // The wrap is tested before the position, so a position at a character that doesn't fit is
        // reported on the next line. With width 10, a two-column character at column 9 starts the
        // new line at column 0.
        if (offset < limit && r.column + c.width > width) {
            ++r.line;
            r.column = 0;
        }
        if (offset >= position || c.size == 0) break;
        r.column += c.width;
        offset += c.size;
    }
    // The terminator has width 0 and never triggers the wrap above. Text that fills exactly 10 of
    // 10 columns therefore puts its end at column 0 of the next line, provided the offset is below
    // limit.
    if (offset < limit && r.column >= width) {
        ++r.line;
        r.column = 0;
    }
    TextChar end;
    STRnextChar(t, offset, &end);
    r.atEnd = end.size == 0 ? 1 : 0;
    return r;
}

int32_t STRfindLinePos(const uint8_t* t, int32_t limit, int32_t width, int32_t column, int32_t line, int32_t* atEnd) {
    int32_t offset = 0, col = 0, ln = 0;
    for (;;) {
        TextChar c;
        STRnextChar(t, offset, &c);
        if (offset < limit && col + c.width > width) {
            ++ln;
            col = 0;
        }
        // The ln > line test handles a line that ends before the wanted column: the first
        // character of the following line is returned.
        if (c.size == 0 || ln > line || (ln == line && col >= column)) {
            if (atEnd) *atEnd = c.size == 0 ? 1 : 0;
            return offset;
        }
        col += c.width;
        offset += c.size;
    }
}

int32_t STRfilterChars(uint8_t* dst, int32_t cap, const uint8_t* src) {
    const int32_t u = STRunitBytes();
    if (cap < u) return 0;
    // STRlength leaves the terminator out; the extra u bytes bring it along to end the loop below.
    std::vector<uint8_t> copy(src, src + STRlength(src, 1 << 20) + u);  // src may be dst
    int32_t out = 0;
    for (int32_t pos = 0;;) {
        TextChar c;
        const int32_t next = STRnextChar(copy.data(), pos, &c);
        if (c.size == 0) break;
        bool keep;
        if (gPlatform.imeTextWide) {
            const uint32_t v = unitAt(copy.data(), pos);
            // Units from 256 up are all kept. Below that, dropping classes 0, 1 and 5 leaves just
            // 0x20..0x7E, so 0xE9 goes while 0x3042 stays.
            const uint8_t k = v < 256 ? STRcharClass(uint8_t(v)) : 6;
            keep = v >= 256 || (k != 0 && k != 1 && k != 5);
        } else {
            // The first byte decides for the whole character, so double-byte characters and
            // half-width katakana pass here.
            keep = STRcharClass(copy[size_t(pos)]) != 0;
        }
        if (keep && out + c.size + u <= cap) {
            for (int32_t i = 0; i < c.size; ++i) dst[out + i] = copy[size_t(pos + i)];
            out += c.size;
        }
        pos = next;
    }
    for (int32_t i = 0; i < u; ++i) dst[out + i] = 0;
    return out;
}

// Unlike STRfilterChars this reads src in place while dst runs ahead of it, so the two buffers
// must not overlap.
int32_t STRescapeText(uint8_t* dst, int32_t cap, const uint8_t* src) {
    const int32_t u = STRunitBytes();
    if (cap < u) return 0;
    int32_t out = 0;
    for (int32_t pos = 0;;) {
        TextChar c;
        const int32_t next = STRnextChar(src, pos, &c);
        if (c.size == 0) break;
        const uint32_t v = gPlatform.imeTextWide ? unitAt(src, pos) : src[pos];
        // Moving by whole characters keeps a CP932 trail byte of 0x5C from being taken for a
        // backslash.
        const bool escaped = c.size == u && (v == '#' || v == '\\');
        const int32_t need = c.size + (escaped ? u : 0);
        // The prefix and its character go in together or not at all: in 8-bit mode with cap 3,
        // "a#" needs 1 + 2 + 1 = 4 bytes, so only "a" is written.
        if (out + need + u > cap) break;  // whole characters only
        if (escaped) {
            dst[out] = '\\';
            if (u == 2) dst[out + 1] = 0;
            out += u;
        }
        for (int32_t i = 0; i < c.size; ++i) dst[out + i] = src[pos + i];
        out += c.size;
        pos = next;
    }
    for (int32_t i = 0; i < u; ++i) dst[out + i] = 0;
    return out;
}
