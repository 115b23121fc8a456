/*
 * Keeps a script-filled table of files and answers questions about it. IFileSet fills the first
 * free slot; a key of 0 marks a slot as free, so the searches skip it. IFileNum, IFileVal and
 * IFileStr read a mask and eight values and pick entries by one shared test. IFileReset frees
 * slots in place, so the remaining entries keep their index. Other code turns a key into a name,
 * or a path back into a key.
 */
#include "save/info_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/path.h"
#include "platform/files/path_safety.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"

namespace {

// Each byte of the mask holds one kind of test, with one bit per value: equal, not equal, at
// least, and shares a bit. The tests are AND-ed, so 0x00010002 asks for x[1] == c[1] and x[0] >=
// c[0]. A mask of 0 accepts any used entry.
bool matches(size_t i, uint32_t mask, const int32_t (&c)[8]) {
    if (gSave.iFileKeys[i] == 0) return false;
    const auto& x = gSave.iFileValues[i];
    for (size_t k = 0; k < 8; ++k) {
        if ((mask >> k & 1) && x[k] != c[k]) return false;
        if ((mask >> (8 + k) & 1) && x[k] == c[k]) return false;
        if ((mask >> (16 + k) & 1) && x[k] < c[k]) return false;
        if ((mask >> (24 + k) & 1) && (x[k] & c[k]) == 0) return false;
    }
    return true;
}

// mask, then c0..c7 (0 when not given).
uint32_t readCondition(ArgCursor& a, int32_t (&c)[8]) {
    const uint32_t mask = uint32_t(SCRargInt(a, 0));
    for (int32_t& v : c) v = SCRargInt(a, 0);
    return mask;
}

void CmdIFileSet(ArgCursor& a) {
    const int32_t id = SCRargInt(a, 0);
    size_t e = 0;
    while (e < size_t(kInfoFiles) && gSave.iFileKeys[e] != 0) ++e;
    // With the table full the command changes nothing.
    if (e == size_t(kInfoFiles)) return;
    char name[32] = {};
    SCRgetStr(a, name);
    // A name the file layer would refuse never gets a key that saves could point at.
    std::vector<std::string_view> parts;
    if (!FPKsplitSafe(name, parts)) return;
    std::memcpy(gSave.iFileNames[e].data(), name, sizeof name);
    // Id 0 becomes key 1, as key 0 means a free slot. The sum is unsigned so that the largest id
    // wraps instead of overflowing a signed int.
    gSave.iFileKeys[e] = int32_t(uint32_t(id) + 1u);
    // The slot's present value is the default, so an omitted value keeps what an earlier entry
    // left there; IFileReset clears only key and name.
    for (int32_t& v : gSave.iFileValues[e]) v = SCRargInt(a, v);
    for (auto& s : gSave.iFileStrings[e]) SCRgetStr(a, s.data(), s.size());
    ++gSave.iFileCount;
}

void CmdIFileNum(ArgCursor& a) {
    const int32_t var = SCRargInt(a, 0);
    int32_t c[8];
    const uint32_t mask = readCondition(a, c);
    if (SCRreplayGuarded() || var < 0 || var >= kVarCount) return;
    SCRsetVar(var, SAVcountInfoFiles(mask, c));
}

void CmdIFileVal(ArgCursor& a) {
    const int32_t var = SCRargInt(a, 0), n = SCRargInt(a, 0);
    int32_t c[8];
    const uint32_t mask = readCondition(a, c);
    if (SCRreplayGuarded() || var < 0 || var >= kVarCount) return;
    const int32_t e = SAVfindInfoFile(mask, c, n);
    if (e < 0) return;
    // The eight values go into consecutive variables from var; those that would fall past the last
    // variable are dropped.
    for (int32_t i = 0; i < kInfoFileValues; ++i)
        if (var + i < kVarCount) SCRsetVar(var + i, gSave.iFileValues[size_t(e)][size_t(i)]);
}

void CmdIFileStr(ArgCursor& a) {
    const int32_t var = SCRargInt(a, 0), n = SCRargInt(a, 0), which = SCRargInt(a, 0);
    int32_t c[8];
    const uint32_t mask = readCondition(a, c);
    if (SCRreplayGuarded() || which < 0 || which >= kInfoFileStrings || var < 0 || var >= kVarCount) return;
    const int32_t e = SAVfindInfoFile(mask, c, n);
    if (e < 0) return;
    const auto& s = gSave.iFileStrings[size_t(e)][size_t(which)];
    const size_t len = strnlen(s.data(), s.size() - 1);
    // Four characters go into each variable, with room for a closing zero: 3 bytes take one
    // variable, 4 bytes take (4 + 4) / 4 = 2. Nothing is stored unless var plus that count stays
    // below kVarCount.
    if (int64_t(var) + int64_t((len + 4) / 4) >= kVarCount) return;
    SCRstoreText(var, int32_t(len / 4 + 1), std::string_view(s.data(), len));
}

void CmdIFileReset(ArgCursor& a) {
    const int32_t key = SCRargInt(a, 0);
    if (SCRreplayGuarded()) return;
    for (size_t i = 0; i < size_t(kInfoFiles); ++i) {
        // The argument is compared with the stored key, not the id: an entry set with id 4 is
        // freed by 5. Duplicates of the key all go, and -1 frees the whole table.
        if (gSave.iFileKeys[i] == 0 || (key != -1 && gSave.iFileKeys[i] != key)) continue;
        gSave.iFileKeys[i] = 0;
        gSave.iFileNames[i].fill(0);
        --gSave.iFileCount;
    }
}

}  // namespace

const char* SAVinfoFileName(int32_t key) {
    if (key == 0) return nullptr;
    for (size_t i = 0; i < size_t(kInfoFiles); ++i)
        if (gSave.iFileKeys[i] == key) return gSave.iFileNames[i].data();
    return nullptr;
}

int32_t SAVcountInfoFiles(uint32_t mask, const int32_t (&c)[8]) {
    int32_t n = 0;
    for (size_t i = 0; i < size_t(kInfoFiles); ++i) n += matches(i, mask, c) ? 1 : 0;
    return n;
}

int32_t SAVfindInfoFile(uint32_t mask, const int32_t (&c)[8], int32_t n) {
    if (n < 0) return -1;
    for (size_t i = 0; i < size_t(kInfoFiles); ++i)
        if (matches(i, mask, c) && n-- == 0) return int32_t(i);
    return -1;
}

int32_t SAVinfoFileKeyForPath(const char* path, char (&found)[32]) {
    found[0] = 0;
    if (!path) return 0;
    const std::string_view base = gsx::withoutExtension(path);
    for (size_t i = 0; i < size_t(kInfoFiles); ++i) {
        if (gSave.iFileKeys[i] == 0) continue;
        const char* name = gSave.iFileNames[i].data();
        const size_t nameLen = strnlen(name, 32);
        if (nameLen < base.size()) continue;
        bool same = true;
        for (size_t k = 0; k < base.size() && same; ++k) {
            auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch; };
            same = lower(name[k]) == lower(base[k]);
        }
        if (!same) continue;
        std::copy_n(name, nameLen, found);
        // A name that fills all 32 bytes gives up its last one to the terminator.
        found[std::min(nameLen, sizeof found - 1)] = 0;
        return gSave.iFileKeys[i];
    }
    return 0;
}

void SAVbindInfoFileCommands() {
    SCRbindHandler("IFileSet", CmdIFileSet);
    SCRbindHandler("IFileNum", CmdIFileNum);
    SCRbindHandler("IFileVal", CmdIFileVal);
    SCRbindHandler("IFileStr", CmdIFileStr);
    SCRbindHandler("IFileReset", CmdIFileReset);
}
