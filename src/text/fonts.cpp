/*
 * Turns the font tables in gText into host fonts and resolves font codes to them. A rebuild drops
 * the old fonts, lists the usable installed faces, then for each slot and size entry picks a face
 * by its name parts, tries the fallback slots if none fits, and creates a normal and a double-size
 * font. Lookup by code only reads the handles left by the last rebuild. The face list has to be
 * filled before a face is chosen, and a FontDesc points into that list, so it must not be used
 * after the list is freed or refilled.
 */
#include "text/fonts.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "text/text_state.h"

std::vector<FontListEntry> gFontList;
int32_t gFontCount = 0;
std::array<std::array<FontPair, kFontSizeEntries>, kFontSlots> gFontHandles{};

namespace {

// Null while no host is installed; enumeration then lists nothing and creation yields id 0.
host::Fonts* hostFonts() { return host::installed() ? host::current().fonts.get() : nullptr; }

// The id is zeroed even when there is no host to release it, so a second call on the same handle
// does nothing.
void releaseFont(int32_t& id) {
    if (id != 0)
        if (host::Fonts* f = hostFonts()) f->release(id);
    id = 0;
}

// Creates the font for one trial; its reported metrics, or false when they cannot be read.
int32_t createTrial(const FontDesc& d, int32_t height, int32_t width, host::FontMetrics& m, bool& measured) {
    host::Fonts* f = hostFonts();
    measured = false;
    if (!f) return 0;
    host::FontRequest r;
    r.height = height;
    r.width = width;
    r.orientation = d.orientation;
    r.weight = d.weight;
    r.italic = d.italic;
    r.faceName = d.faceName ? d.faceName : "";
    work::charge(work::kFontCreate);
    const int32_t id = f->create(r);
    // The id is returned even when its metrics cannot be read, so the caller owns the font and
    // must release it in either case.
    measured = id != 0 && f->metrics(id, m);
    return id;
}

// Creates fonts with a shrinking width argument until the widest character fits the limit.
// The width argument never goes below 1: a face too wide even then keeps that font.
int32_t fitWidth(const FontDesc& d, int32_t height, int32_t width, int32_t step, int32_t limit) {
    int32_t id = 0;
    for (;;) {
        host::FontMetrics m;
        bool measured = false;
        const int32_t next = createTrial(d, height, width, m, measured);
        // The previous trial is released once its successor has been created, so a single font is
        // left when the loop ends.
        releaseFont(id);
        id = next;
        // Without metrics there is nothing to compare, so the loop ends with whatever this trial
        // gave, possibly 0.
        if (!measured) break;
        // Later trials ask for the height the host reported, not the one first requested; only the
        // width keeps shrinking.
        height = m.height;
        if (m.maxCharWidth <= limit || width <= 1) break;
        width = std::max(1, width - step);
    }
    return id;
}

}  // namespace

int32_t STRcontains(const char* text, const char* part) {
    // An empty text contains nothing, but an empty part would match every non-empty text, so
    // callers must stop at empty parts.
    if (!text || !part || !*text) return 0;
    return std::strstr(text, part) != nullptr ? 1 : 0;
}

void TXTfreeFontList() {
    gFontList.clear();
    gFontList.shrink_to_fit();
    gFontCount = 0;
}

void TXTenumFonts() {
    TXTfreeFontList();
    host::Fonts* f = hostFonts();
    if (!f) return;
    for (const host::FontFace& face : f->enumerate()) {
        // A name that does not fit the record is left out rather than cut to another name.
        if (face.name.empty() || face.name.size() >= size_t(kFontFaceBytes) || face.name[0] == '@') continue;
        // TXTchooseFont searches only this list, so a face rejected here cannot be picked by name
        // either.
        if (face.charSet < 128 || (face.pitchAndFamily & 1) == 0) continue;
        // Zeroed first, so a name of up to 31 bytes keeps its terminator.
        FontListEntry e{};
        e.charSet = face.charSet;
        e.pitchAndFamily = face.pitchAndFamily;
        std::memcpy(e.faceName, face.name.data(), face.name.size());
        gFontList.push_back(e);
    }
    gFontCount = int32_t(gFontList.size());
}

// The indices are not checked here: size and font must lie inside their tables, and part must be 0
// to 15 because it also picks the weight.
void TXTfillFontDesc(FontDesc& d, int32_t part, int32_t size, int32_t font) {
    const FontSize& z = gText.fontSizes[size_t(size)];
    const int32_t style = gText.fontStyle[size_t(part)];
    const int32_t rot = style & 0xFF;
    d.height = d.cellHeight = z.height;
    d.width = d.cellWidth = z.width;
    d.escapement = 0;
    // The angle is in tenths of a degree, so style bytes 1, 2 and 3 give quarter, half and
    // three-quarter turns; other values leave the text upright.
    d.orientation = rot == 1 ? 900 : rot == 2 ? 1800 : rot == 3 ? 2700 : 0;
    d.weight = z.weights[part];
    d.italic = (style >> 24) & 1;
    d.underline = 0;
    d.strikeOut = 0;
    d.charSet = gFontList[size_t(font)].charSet;
    d.outPrecision = 7;
    d.clipPrecision = 32;
    d.quality = 2;
    d.pitchAndFamily = gFontList[size_t(font)].pitchAndFamily;
    d.faceName = gFontList[size_t(font)].faceName;
}

// Returns the index of the chosen face in gFontList and fills d, or returns -1 and leaves d
// untouched. Name parts are the outer loop, so an earlier wanted name wins over a later one
// wherever their faces stand in the list.
int32_t TXTchooseFont(FontDesc& d, int32_t slot, int32_t size) {
    if (slot < 0 || slot >= kFontSlots || size < 0 || size >= kFontSizeEntries) return -1;
    const FontSize& z = gText.fontSizes[size_t(size)];
    // A negative height, width or first weight takes the size entry out of use, and a disabled
    // slot matches nothing.
    if (z.height < 0 || z.width < 0 || z.weights[0] < 0 || gText.fontSlotEnabled[size_t(slot)] == 0) return -1;
    const auto& parts = gText.fontNameParts[size_t(slot)];
    for (int32_t p = 0; p < 16 && parts[size_t(p)][0] != 0; ++p) {
        for (int32_t f = 0; f < gFontCount; ++f) {
            const char* face = gFontList[size_t(f)].faceName;
            if (!STRcontains(face, parts[size_t(p)].data())) continue;
            bool excluded = false;
            // One matching excluded part rejects this face only; the search goes on with the next
            // face for the same wanted name.
            for (int32_t k = 16; k < 32 && parts[size_t(k)][0] != 0 && !excluded; ++k)
                excluded = STRcontains(face, parts[size_t(k)].data()) != 0;
            if (excluded) continue;
            TXTfillFontDesc(d, p, size, f);
            return f;
        }
    }
    return -1;
}

void TXTcreateFontPair(const FontDesc& d, int32_t slot, int32_t size) {
    FontPair& pair = gFontHandles[size_t(slot)][size_t(size)];
    // Both old fonts go before the description is checked, so an unusable one leaves the pair at 0
    // rather than at stale fonts.
    releaseFont(pair.normal);
    releaseFont(pair.twice);
    const int32_t h = d.height, w = d.width;
    if (h < 1 || w < 1 || !d.faceName || !*d.faceName) return;
    // Heights past what a font can be are the host's to clamp; doubling must not overflow.
    const int32_t h2 = int32_t(std::min<int64_t>(int64_t(2) * h, INT32_MAX));
    // The trials start wider than the cell and shrink to the limit. For width 12 the double font
    // starts at 36 with limit 48, and the normal one at 18 with limit 24. Both conditions stop at
    // the same place: width 511 still gets fonts, 512 gets none.
    if (int64_t(4) * w < 2048) pair.twice = fitWidth(d, h2, 2 * w + 12, 2, 4 * w);
    if (int64_t(2) * w < 1024) pair.normal = fitWidth(d, h, w + 6, 1, 2 * w);
}

void TXTdeleteFonts() {
    for (auto& row : gFontHandles)
        for (FontPair& p : row) {
            releaseFont(p.normal);
            releaseFont(p.twice);
        }
    TXTfreeFontList();
}

void TXTinitFonts() {
    TXTdeleteFonts();
    work::charge(work::kFontList);
    TXTenumFonts();
    for (int32_t s = 0; s < kFontSlots; ++s) {
        bool unmatched = false;
        for (int32_t z = 0; z < kFontSizeEntries; ++z) {
            int32_t& choice = gText.fontFaceChoice[size_t(s)][size_t(z)];
            int32_t& used = gText.fontFallbackUsed[size_t(s)][size_t(z)];
            choice = used = -1;
            FontDesc d{};
            choice = TXTchooseFont(d, s, z);
            const FontSize& zs = gText.fontSizes[size_t(z)];
            // Marks a size entry that is in use but found no face in the slot's own names, even if
            // a fallback then supplies one.
            if (choice < 0 && zs.height >= 0 && zs.width >= 0 && zs.weights[0] >= 0) unmatched = true;
            // Fallbacks are tried in order: 0 ends the list, other numbers outside 1 to 15 are
            // skipped, so slot 0 cannot serve as one. With -1, 3 the search tries slot 3 and
            // records position 1. A disabled slot also comes through here and can get fonts from
            // an enabled fallback.
            for (int32_t i = 0; choice < 0 && i < 16; ++i) {
                const int32_t e = gText.fontFallback[size_t(s)][size_t(i)];
                if (e == 0) break;
                if (e < 1 || e >= kFontSlots) continue;
                choice = TXTchooseFont(d, e, z);
                if (choice >= 0) used = i;
            }
            // The pair is stored under the slot that asked, not the fallback that supplied the
            // face, so lookups need not know about fallbacks.
            if (choice >= 0) TXTcreateFontPair(d, s, z);
        }
        // A name no installed face holds (often one saved in the wrong encoding) would
        // otherwise only show as text in another face, or none.
        const auto& parts = gText.fontNameParts[size_t(s)];
        if (unmatched && gText.fontSlotEnabled[size_t(s)] != 0 && parts[0][0] != 0 && SYSdebugShown()) {
            std::string asked;
            for (int32_t p = 0; p < 16 && parts[size_t(p)][0] != 0; ++p)
                asked += std::string(asked.empty() ? "" : "] or [") + parts[size_t(p)].data();
            SYSdebugOut("Font Not Found:[%s] for font slot %d: no installed face has that name\n", asked.c_str(),
                        int(s));
        }
    }
}

int32_t TXTfontOfCode(int32_t code, bool twice, int32_t* slot, int32_t* size) {
    if (slot) *slot = -1;
    if (size) *size = -1;
    if (code < 0 || code >= kFontCodes) return 0;
    const FontCodeEntry e = gText.fontCodeMap[size_t(code)];
    if (e.slot < 0 || e.slot >= kFontSlots || e.size < 0 || e.size >= kFontSizeEntries) return 0;
    // Reported even when the font itself is 0, so a caller can still use the entry, for example to
    // find a picture glyph.
    if (slot) *slot = e.slot;
    if (size) *size = e.size;
    const FontPair& p = gFontHandles[size_t(e.slot)][size_t(e.size)];
    return twice ? p.twice : p.normal;
}
