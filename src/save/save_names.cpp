/*
 * Builds save file names from the three name sets in gSave.saveNames. SAVmakeFileName picks the
 * set for a kind and nameIn joins its parts; place-record names are cut from a slot's name, so
 * they follow the slot set in force. The script command replaces one set at a time, once a trial
 * name has passed the path check.
 */
#include "save/save_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files/path_safety.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"

namespace {

// Takes at most eight bytes without a terminator; a shorter text is padded with zeros.
std::array<uint8_t, 8> magicOf(const char* s) {
    std::array<uint8_t, 8> m{};
    std::memcpy(m.data(), s, std::min<size_t>(8, std::strlen(s)));
    return m;
}

// A negative kind gets no digits. Otherwise the low byte is added in hex: with the default slot
// set, 0x1A gives "Save\ZN4P_s1A.dat", and 0x11A gives the same name.
std::string nameIn(const SaveNameSet& set, int32_t kind) {
    std::string path;
    if (!set.dir.empty()) {
        path = set.dir;
        if (path.back() != '\\') path += '\\';
    }
    path += set.prefix;
    if (kind >= 0) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(kind) & 0xFFu);
        path += hex;
    }
    path += '.';
    path += set.ext;
    return path;
}

}  // namespace

std::array<SaveNameSet, 3> SAVdefaultSaveNames() {
    return {SaveNameSet{"", "ZN4P_gbl", "dat", magicOf("ZN4PG100")},
            SaveNameSet{"Save", "ZN4P_s", "dat", magicOf("ZN4PS100")}, SaveNameSet{"", "", "", {}}};
}

namespace {

size_t setIndex(int32_t kind) { return kind < 0 ? 0 : kind <= 0xFFFF ? 1 : 2; }

void CmdIFNameSet(ArgCursor& a) {
    const int32_t kind = SCRargInt(a, 0);
    char dir[260] = {}, prefix[260] = {}, ext[4] = {}, magic[260] = {};
    SCRgetStr(a, dir);
    SCRgetStr(a, prefix);
    // The ring file's extension has no stated room; three bytes serve every kind.
    SCRgetStr(a, ext);
    SCRgetStr(a, magic);
    // Here kind is the index of the set itself, 0 to 2, not the kind SAVmakeFileName takes.
    if (SCRreplayGuarded() || kind < 0 || kind > 2) return;
    SaveNameSet set{dir, prefix, ext, {}};
    std::memcpy(set.magic.data(), magic, 8);
    // A set whose names could leave the save folder is refused whole.
    const std::string probe = nameIn(set, kind == 0 ? -1 : 0);
    std::vector<std::string_view> parts;
    // The digits take two characters whatever the slot, so this one probe has the length of each
    // name SAVmakeFileName builds from the set.
    if (!FPKsplitSafe(probe, parts) || parts.empty() || probe.size() > 259) return;
    gSave.saveNames[size_t(kind)] = std::move(set);
}

}  // namespace

std::string SAVmakeFileName(int32_t kind, std::array<uint8_t, 8>* magic) {
    const SaveNameSet& set = gSave.saveNames[setIndex(kind)];
    if (magic) *magic = set.magic;
    // The ring file goes through the same naming with number 0, so its name ends in "00" before
    // the dot.
    return nameIn(set, kind < 0 ? -1 : kind > 0xFFFF ? 0 : kind);
}

std::string SAVplaceRecordName(uint32_t image) {
    char tag[12];
    std::snprintf(tag, sizeof tag, "P%08X", unsigned(image));
    return SAVplaceRecordName(std::string_view(tag));
}

std::string SAVplaceRecordName(std::string_view tag) {
    std::string name = SAVmakeFileName(0);
    const SaveNameSet& set = gSave.saveNames[1];
    // The slot's two digits give way to the image's tag.
    const size_t digits = name.size() - set.ext.size() - 3;
    // The 3 covers the dot and the two digits: "Save\ZN4P_s00.dat" has 17 characters, so the
    // digits start at 17 - 3 - 3 = 11, and the tag P0000001F gives "Save\ZN4P_sP0000001F.dat".
    return name.replace(digits, 2, tag);
}

void SAVbindSaveNameCommands() { SCRbindHandler("IFNameSet", CmdIFNameSet); }
