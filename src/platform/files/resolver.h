#pragma once
// The resource resolver: a loose name and a kind ("Graph", "ScrBin", ...) become the first
// candidate path the file layer can open: the name as given, then with each of the kind's
// extensions, then inside the kind's folder; each candidate through the archives first, then
// as a loose file. Thread safe: all state in the call, the archive slots only read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ResourceKindRow {
    const char* kind;    // null ends the table
    const char* folder;  // "" or "Graph\\"
    const char* ext;     // null: keep the name's own extension
};
// The 45 rows, the row {"", "", none} and the end row.
extern const std::array<ResourceKindRow, 47> gResourceKindTable;

// ResolveRequest bits.
inline constexpr uint32_t kResolveSearchArchives = 0x100;
inline constexpr uint32_t kResolveAllowAltFolder = 0x1000000;
inline constexpr uint32_t kResolveStandard = 0x1010100;  // what every caller passes
// ResolveFlags bits.
inline constexpr uint32_t kResolvedInArchive = 0x100;
inline constexpr uint32_t kResolvedScrambled = 0x200;
inline constexpr uint32_t kResolvedByKindRow = 0x10000;  // a changed extension or a kind folder
inline constexpr uint32_t kResolvedAltFolder = 0x1000000;

// 1 and out = the path to load (the table's spelling of folder and extension), flags = where
// it was found; 0 with flags 0 when nothing was found (out then holds the last candidate) or
// the name is refused (rooted, ".."). A name with a drive is one candidate, as given, found
// only in the archives.
int32_t FPKresolvePath(std::string& out, uint32_t* flags, std::string_view name, std::string_view kind,
                       uint32_t request = kResolveStandard);
// The same into a caller's buffer of size bytes (cut at size - 1 without splitting a
// double-byte character, then a zero).
int32_t FPKresolve(char* out, size_t size, uint32_t* flags, std::string_view name, std::string_view kind,
                   uint32_t request = kResolveStandard);
