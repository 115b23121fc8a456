// FontCtrl: the font tables' sub-codes; 0x200-0x2FF belong to the picture glyphs.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/index_range.h"
#include "script/args.h"
#include "script/runner.h"
#include "text/fonts.h"
#include "text/glyphs.h"
#include "text/text_state.h"

namespace {

// Guards the slot-indexed tables; the cases below read their arguments first and then drop the
// write when this is false.
bool slotOk(int32_t s) { return s >= 0 && s < kFontSlots; }

// Name parts from position `first` on, stopping at the first empty or absent one; that one
// and every later position of the list are emptied.
void readParts(ArgCursor& c, int32_t slot, int32_t first) {
    auto& parts = gText.fontNameParts[size_t(slot)];
    int32_t p = 0;
    for (; p < 16; ++p) {
        const std::string s = SCRargStr(c, 1024);
        if (s.empty()) break;
        // The cut leaves at least one byte of the part for the terminator: with 128-byte parts at
        // most 127 bytes are copied over the zeroed array.
        const size_t n = gsx::safeCut(s, kFontNamePartBytes - 1);
        auto& dst = parts[size_t(first + p)];
        dst.fill(0);
        std::memcpy(dst.data(), s.data(), n);
    }
    // Carries on from the position that stopped the first loop: with first 16 and an empty third
    // name, positions 18 to 31 are cleared. TXTchooseFont stops at the first empty part, so a
    // stale name left here could come back into use.
    for (; p < 16; ++p) parts[size_t(first + p)].fill(0);
}

// A code outside the map is dropped, but slot and size are stored as given; TXTfontOfCode checks
// them at lookup.
void setCode(int32_t code, int32_t slot, int32_t size) {
    if (code >= 0 && code < kFontCodes) gText.fontCodeMap[size_t(code)] = {slot, size};
}

// Fallbacks and codes are emptied with -1 because 0 has a meaning of its own there: a fallback of
// 0 ends the search, and slot 0 and size 0 are valid. The slot enable flags and the fonts already
// built stay as they are.
void clearTables() {
    for (auto& slot : gText.fontNameParts)
        for (auto& part : slot) part.fill(0);
    gText.fontStyle.fill(0);
    for (auto& f : gText.fontFallback) f.fill(-1);
    gText.fontSizes.fill(FontSize{});
    gText.fontCodeMap.fill(FontCodeEntry{-1, -1});
}

}  // namespace

void CmdFontCtrl(ArgCursor& c) {
    // Read only to move the cursor on to the sub-code.
    SCRargInt(c, 0);
    const int32_t sub = SCRargSub(c, 0);
    if (SCRreplayGuarded()) return;
    if (sub >= 0x200 && sub <= 0x2FF) {
        TXTglyphCtrl(sub, c);
        return;
    }
    switch (sub) {
        // The cases that fill the font tables do not touch existing fonts; their values take
        // effect when this rebuild runs.
        case 0: TXTinitFonts(); break;
        case 0x100: clearTables(); break;
        case 0x111: {
            const int32_t slot = SCRargInt(c, -1), flag = SCRargInt(c, 0);
            if (slotOk(slot)) gText.fontSlotEnabled[size_t(slot)] = flag;
            break;
        }
        case 0x112:
        case 0x113: {
            const int32_t slot = SCRargInt(c, -1);
            if (slotOk(slot)) readParts(c, slot, sub == 0x112 ? 0 : 16);
            break;
        }
        case 0x114: {
            const int32_t n = SCRargInt(c, -1), v = SCRargInt(c, 0);
            if (n >= 0 && n < 16) gText.fontStyle[size_t(n)] = v;
            break;
        }
        case 0x115: {
            const int32_t slot = SCRargInt(c, -1);
            int32_t f[16];
            // The sixteen entries are read before the slot is checked. A missing one becomes -1,
            // which the rebuild skips, while a 0 would end the fallback list there.
            for (int32_t& e : f) e = SCRargInt(c, -1);
            if (slotOk(slot)) std::copy(std::begin(f), std::end(f), gText.fontFallback[size_t(slot)].begin());
            break;
        }
        case 0x121: {
            const int32_t n = SCRargInt(c, -1);
            FontSize z{};
            z.height = SCRargInt(c, 0);
            z.width = SCRargInt(c, 0);
            for (int32_t& w : z.weights) w = SCRargInt(c, 0);
            if (n >= 0 && n < kFontSizeEntries) gText.fontSizes[size_t(n)] = z;
            break;
        }
        case 0x131: {
            const int32_t code = SCRargInt(c, -1), slot = SCRargInt(c, -1), size = SCRargInt(c, -1);
            setCode(code, slot, size);
            break;
        }
        case 0x132: {
            const int32_t first = SCRargInt(c, 0), count = SCRargInt(c, 0);
            // Cuts the range to the codes the map has: first -2 with count 5 leaves codes 0 to 2,
            // so two pairs are dropped below and code 0 takes the third pair.
            const gsx::IndexRange in = gsx::indicesInside(first, count, kFontCodes);
            if (in.empty()) break;
            // The pairs of codes below 0 are read and dropped; codes past the last pair get -1, -1.
            for (int64_t below = in.begin - first; below > 0 && SCRhasArg(c); --below) {
                SCRargInt(c, -1);
                SCRargInt(c, -1);
            }
            for (int64_t code = in.begin; code < in.end; ++code) {
                const int32_t slot = SCRargInt(c, -1), size = SCRargInt(c, -1);
                setCode(int32_t(code), slot, size);
            }
            break;
        }
        case 0x133: {
            int32_t a[10] = {};
            for (int32_t& v : a) v = SCRargInt(c, 0);
            const int32_t first = a[0];
            const gsx::IndexRange in = gsx::indicesInside(first, a[1], kFontCodes);
            for (int64_t code = in.begin; code < in.end; ++code) {
                const int32_t k = int32_t(code - first);  // the step: codes below 0 still advance it
                // Slot and size each follow (start + k * step) / divisor % modulus. With start 0,
                // step 1, divisor 4 and modulus 16, the code at k = 5 gets 5 / 4 = 1, so four
                // codes in a row share a slot.
                const int32_t slot = gsx::safeRem(gsx::safeDiv(gsx::wrapAdd(a[2], gsx::wrapMul(k, a[3])), a[4]), a[5]);
                const int32_t size = gsx::safeRem(gsx::safeDiv(gsx::wrapAdd(a[6], gsx::wrapMul(k, a[7])), a[8]), a[9]);
                setCode(int32_t(code), slot, size);
            }
            break;
        }
        case 0xFFFF: TXTdeleteFonts(); break;
        default: break;
    }
}
