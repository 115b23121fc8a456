/*
 * Creates, loads, edits and reads palettes and line tables kept as raw bytes in numbered
 * data-table slots. No entry or row count is stored: it is worked out from the slot's byte size,
 * at 4 bytes per palette entry and 32 per line-table row. The loaders report the requested file,
 * resolve and read it, copy the result into a slot sized by TBLreplace, and free the file block.
 * The editing functions look the slot up again on each call and ignore indexes outside the table.
 */
#include "graphics/palette_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/index_range.h"
#include "common/le.h"
#include "common/number_text.h"
#include "platform/files/file_asks.h"
#include "script/data_table_pool.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "script/asker.h"
#include "script/variables.h"

namespace {

// Loads a file found through the resolver; null when missing.
uint8_t* loadResolved(std::string_view file, std::string_view kind, uint32_t& size) {
    std::string path;
    uint32_t flags = 0;
    // Cleared first so that a name that does not resolve leaves a size of 0. A block that is
    // returned belongs to the caller, who releases it with FPKfree.
    size = 0;
    if (!FPKresolvePath(path, &flags, file, kind)) return nullptr;
    return FPKload(path, 1, 1, 0, &size);
}

uint32_t entryCount(int32_t n) {
    const DataTableSlot* s = TBLslot(n);
    // An empty slot counts as 0 entries, so a caller's range check against this also protects the
    // data pointer it uses next.
    return (s && s->data()) ? s->size / 4 : 0;
}

}  // namespace

uint8_t* TBLallocPal(int32_t n, int32_t entries) {
    // A refused size leaves no table, as a zero-entry palette would.
    if (entries <= 0 || entries > (1 << 24)) {
        CmdDataFree(n);
        return nullptr;
    }
    // The limit above keeps the product within 32 bits: 2^24 entries take 64 MiB.
    return TBLreplace(n, uint32_t(entries) * 4);
}

uint8_t* TBLloadPal(int32_t n, std::string_view file, int32_t& entries) {
    entries = 0;
    if (!TBLslot(n)) return nullptr;
    uint32_t size = 0;
    FPKasked(FileAsk::Palette, file);
    uint8_t* bytes = loadResolved(file, "Graph", size);
    // Only an empty or missing file fails; a shorter one than an entry gives no entries.
    if (!bytes || size == 0) {
        if (bytes) SYSdebugOut("Palette Load Error:[%s] is empty\n", std::string(file).c_str());
        else SYSdebugMissing("Palette Load Error", file, SCRaskedAt);
        // The slot's old palette is left in place on this path, whereas TBLloadLTbl frees its
        // table when loading fails.
        FPKfree(bytes);
        return nullptr;
    }
    // Rounds down to whole entries: a file of 1026 bytes gives 1024 bytes and 256 entries.
    uint8_t* b = TBLreplace(n, size / 4 * 4);
    if (b) {
        std::memcpy(b, bytes, size / 4 * 4);
        entries = int32_t(size / 4);
    }
    FPKfree(bytes);
    return b;
}

// Works on the three colour bytes separately; the top byte of a mixed result is 0, while other
// modes return c unchanged, top byte included. With channels 100 and 200 at level 128, mode 1
// gives (12700 + 25600) / 255 = 150, mode 2 gives 100 + 100 = 200 and mode 3 gives 0.
uint32_t TBLmixPalEntry(uint32_t e, uint32_t c, int32_t mode, int32_t level) {
    if (mode < 1 || mode > 3) return c;
    const int32_t l = std::clamp(level, 0, 255);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t ec = int32_t((e >> shift) & 0xFF), cc = int32_t((c >> shift) & 0xFF);
        int32_t v;
        if (mode == 1) v = ((255 - l) * ec + l * cc) / 255;
        else if (mode == 2) v = std::min(ec + cc * l / 255, 255);
        else v = std::max(ec - cc * l / 255, 0);
        out |= uint32_t(v) << shift;
    }
    return out;
}

void TBLsetPalEntry(int32_t n, int32_t index, uint32_t colour, int32_t mode, int32_t level) {
    if (index < 0 || uint32_t(index) >= entryCount(n)) return;
    // The slot is known to exist here, because entryCount was above index.
    uint8_t* p = TBLslot(n)->data() + size_t(index) * 4;
    gsx::writeLE32(p, TBLmixPalEntry(gsx::readLE32(p), colour, mode, level));
}

void TBLsetPalGroup(int32_t n, uint32_t mask, uint32_t orValue, uint32_t match, uint32_t colour, int32_t mode,
                    int32_t level) {
    // With mask 0xF0, orValue 0 and match 0x20, entries 0x20 to 0x2F are changed. A match lacking
    // a bit that orValue sets selects nothing.
    const uint32_t count = entryCount(n);
    for (uint32_t i = 0; i < count; ++i)
        if (((i & mask) | orValue) == match) TBLsetPalEntry(n, int32_t(i), colour, mode, level);
}

void TBLgetPal(int32_t n, int32_t start, int32_t count, int32_t var) {
    // Only the copies that land inside both the table and the variables are walked, so a
    // huge count costs nothing.
    const gsx::IndexRange steps = gsx::copyStepsInside(count, var, kVarCount, start, int64_t(entryCount(n)));
    // One step number offsets both sides, so entries skipped at the front skip the same number of
    // variables.
    for (int64_t i = steps.begin; i < steps.end; ++i)
        SCRsetVar(int32_t(var + i), gsx::readLE32s(TBLslot(n)->data() + size_t(start + i) * 4));
}

uint8_t* TBLallocLTbl(int32_t n, int32_t rows) {
    if (rows <= 0 || rows > (1 << 22)) {
        CmdDataFree(n);
        return nullptr;
    }
    return TBLreplace(n, uint32_t(rows) * 32);
}

std::vector<int32_t> TBLparseLTbl(std::span<const uint8_t> text) {
    const char* s = reinterpret_cast<const char*>(text.data());
    size_t n = text.size();
    // A zero byte ends the text early, which also means the strchr test below never meets a zero.
    if (const void* z = std::memchr(s, 0, n)) n = size_t(static_cast<const char*>(z) - s);
    std::vector<int32_t> out;
    int32_t col = 0;
    // col is the number of values in the current row, and 0 means a row boundary. Blank lines and
    // breaks after a full row therefore add nothing, while "1,2,3" is padded to 1 2 3 0 0 0 0 0.
    auto endRow = [&] {
        while (col > 0 && col < 8) {
            out.push_back(0);
            ++col;
        }
        col = 0;
    };
    for (size_t p = 0; p < n;) {
        const char c = s[p];
        if (c == ' ' || c == '\t' || c == ',') {
            ++p;
        } else if (c == '\n' || c == '\r') {
            endRow();  // a break after a partial row fills it with zeros
            ++p;
        } else if (c == '/' && p + 1 < n && s[p + 1] == '/') {
            while (p < n && s[p] != '\n' && s[p] != '\r') ++p;
        } else {
            int32_t v = 0;
            if (c == '*') {
                ++p;
                const size_t row = out.size() / 8;
                // An asterisk repeats the value above it: in row 1, column 2, it reads out[2]. The
                // first row has nothing above, so it gets 0.
                v = row > 0 ? out[(row - 1) * 8 + size_t(col)] : 0;
            } else if (!gsx::parseAutoInt32(s, n, p, v)) {
                while (p < n && !std::strchr(" \t,\r\n", s[p])) ++p;  // not a value: skipped
                // A skipped word takes no column, so later values move left: "1 ? 3" starts a row
                // with 1, 3.
                continue;
            }
            out.push_back(v);
            // The eighth value closes the row without a line break, so a ninth on the same line
            // begins the next row.
            if (++col == 8) col = 0;
        }
    }
    // Pads a last row that has no line break, keeping the size a multiple of 8 as TBLloadLTbl
    // needs.
    endRow();
    return out;
}

uint8_t* TBLloadLTbl(int32_t n, std::string_view file, int32_t& rows) {
    rows = 0;
    if (!TBLslot(n)) return nullptr;
    uint32_t size = 0;
    FPKasked(FileAsk::LineTable, file);
    uint8_t* bytes = loadResolved(file, "Dat", size);
    if (!bytes) {
        SYSdebugMissing("Line Table Load Error", file, SCRaskedAt);
        CmdDataFree(n);
        return nullptr;
    }
    const std::vector<int32_t> v = TBLparseLTbl(std::span<const uint8_t>(bytes, size));
    FPKfree(bytes);
    // A file without a single value counts as a failure and leaves no table.
    if (v.empty()) {
        CmdDataFree(n);
        return nullptr;
    }
    uint8_t* b = TBLreplace(n, uint32_t(v.size() * 4));
    if (!b) return nullptr;
    for (size_t i = 0; i < v.size(); ++i) gsx::writeLE32(b + 4 * i, uint32_t(v[i]));
    rows = int32_t(v.size() / 8);
    return b;
}

void TBLsetLTblRow(int32_t n, int32_t row, int32_t var) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || row < 0 || uint64_t(row) >= s->size / 32) return;
    // The sum is made in 64 bits so that a var near the int32 limit cannot overflow; indexes
    // outside the variables become -1 or kVarCount before SCRgetVar sees them.
    for (int32_t i = 0; i < 8; ++i)
        gsx::writeLE32(s->data() + size_t(row) * 32 + size_t(i) * 4,
                       uint32_t(SCRgetVar(int32_t(std::clamp<int64_t>(int64_t(var) + i, -1, kVarCount)))));
}

void TBLsetLTblColumn(int32_t n, int32_t row, int32_t count, int32_t column, int32_t value) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || column < 0 || column > 7) return;
    // Rows outside the table are cut off before the loop, so a huge count or a negative start
    // costs no extra steps.
    const gsx::IndexRange rows = gsx::indicesInside(row, count, int64_t(s->size / 32));
    for (int64_t r = rows.begin; r < rows.end; ++r)
        gsx::writeLE32(s->data() + size_t(r) * 32 + size_t(column) * 4, uint32_t(value));
}
