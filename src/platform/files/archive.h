#pragma once
// The .fpk archives: the 64 mounted-archive slots, mounting (with nested archives, breadth
// first into the slots after the archive's own), lookup by bisection, unmounting.
// Slots are written only at start-up (main thread); afterwards both the main thread and the
// loader thread read them without locks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file layout (little-endian):
//   header: "FPK\0", "0100", u32 headerSize, u32 entryCount, u32 reserved, prefix string
//   directory at headerSize: entryCount x ArchiveEntry, sorted by FPKcompareNames of names
//   (a directory in another order is sorted so at mount)
struct ArchiveEntry {
    uint32_t flags;   // bit 0: scrambled
    uint32_t offset;  // from the start of the archive it belongs to (absolute once mounted)
    uint32_t size;
    char name[12];  // zero-padded; a 12-character name has no terminator
};
static_assert(sizeof(ArchiveEntry) == 24);
static_assert(offsetof(ArchiveEntry, flags) == 0 && offsetof(ArchiveEntry, offset) == 4);
static_assert(offsetof(ArchiveEntry, size) == 8 && offsetof(ArchiveEntry, name) == 12);

inline constexpr char kArchiveMagic[4] = {'F', 'P', 'K', '\0'};
inline constexpr char kArchiveVersion[4] = {'0', '1', '0', '0'};
inline constexpr uint32_t kArchiveHeaderMin = 20;  // the fixed fields, the prefix's zero at least one more
inline constexpr uint32_t kArchiveHeaderMax = 280;
inline constexpr size_t kArchivePrefixMax = 259 - 12;  // so that prefix and a name fit in 259 bytes
inline constexpr int32_t kArchiveSlotCount = 64;

struct ArchiveSlot {
    std::string path;      // the archive file's name as mounted (relative to the game folder)
    std::string hostPath;  // where it was found on disk; a nested archive's is the outermost file
    // Sorted by FPKcompareNames; offsets absolute within the archive file, sizes cut to the
    // bytes the file has.
    std::vector<ArchiveEntry> entries;
    uint32_t entryCount = 0;
    uint32_t spare = 0;  // the header's reserved word
    std::string prefix;  // mount folder + header prefix (for nested: containing slot's prefix + own)
    // The lookup index: prefix and names with 'A'-'Z' lower-cased, names 12 bytes each.
    std::string foldedPrefix;
    std::vector<char> foldedNames;
    std::vector<uint8_t> nameLengths;
};

// Mounts the archive file at path into firstSlot and its nested archives into the slots after
// it. Returns the number of slots filled; gFileError tells whether all of it was mounted. An
// archive whose own header or directory cannot be read fills none (result 0); a nested
// archive that cannot be mounted ends the descent, and the slots filled before it stay filled
// and are counted. Nothing is written beyond slot 63.
int32_t FPKmount(std::string_view path, int32_t useAltFolder, int32_t firstSlot);
// Whether an archive image in memory mounts whole, nested archives included, as a pack
// mounted from slot 0: kFileOk, or the code of what cannot be mounted, with *failed the name
// of the nested archive that cannot (empty when the image itself cannot). For packers.
int32_t FPKcheckArchive(std::span<const uint8_t> image, std::string* failed = nullptr);
// Finds a name (prefix included) in one slot: 1 and the entry index, or 0.
int32_t FPKlookup(std::string_view name, uint32_t* index, int32_t slot);
void FPKunmount(int32_t slot);
void FPKunmountAll();

// The directory order: 'A'-'Z' taken as 'a'-'z', then unsigned bytes (as _strcmpi).
// <0, 0, >0.
int32_t FPKcompareNames(std::string_view a, std::string_view b);
// An entry's name as a string (up to the first zero byte, at most 12 bytes).
std::string_view FPKentryName(const ArchiveEntry& e);

// Start-up: mounts the add-on packs ZN4P_AD9.fpk .. ZN4P_AD1.fpk (game folder only), then
// ZN4P_Sys, ZN4P_Grp, ZN4P_Snd, ZN4P_Vo1, ZN4P_Bgm (.fpk; alternate folder allowed), each
// optional, each into the next free slots. Returns gPlatform.mountedSlots.
int32_t SYSmountArchives();
// Shutdown: FPKunmountAll.
void SYSunmountArchives();
