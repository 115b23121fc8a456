#pragma once
// The names and magics of the save files: one name set per kind (0 global save, 1 slot
// saves, 2 quick-save ring file), set by "IFNameSet".
#include <array>
#include <cstdint>
#include <string>

struct SaveNameSet {
    std::string dir, prefix, ext;
    std::array<uint8_t, 8> magic{};
};

inline constexpr int32_t kSaveKindGlobal = -1;
inline constexpr int32_t kSaveKindRing = 0x10000;

// Kind -1 the global save, 0 ... 0xFFFF a slot (its low byte names the file), above that the
// ring file. Folders on the way are made when makeDirs (by the writer, see FPKwriteSave);
// here the name and the magic only.
std::string SAVmakeFileName(int32_t kind, std::array<uint8_t, 8>* magic = nullptr);
// The file beside the slot saves that keeps the statements of a compiled module image that
// saves refer to, named by the image's fingerprint (no slot's name can be one).
std::string SAVplaceRecordName(uint32_t image);
// The same for a tag that names the image ("P" and hex digits).
std::string SAVplaceRecordName(std::string_view tag);
// The name sets a game starts with.
std::array<SaveNameSet, 3> SAVdefaultSaveNames();
void SAVbindSaveNameCommands();
