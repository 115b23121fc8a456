#pragma once
// Loose files under a root folder, found case-insensitively (the game was made on a
// case-insensitive file system). Folder listings are cached, so a miss costs a hash lookup
// and one stat of the folder, not a folder scan; a listing is scanned again when its folder
// changes. The cache is shared by the main thread and the loader thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class LooseKind { File, Folder, Any };

// The on-disk path of components under root, each matched as Windows would: the CP932
// component and each listed name compare by gsx::looseNameKey (composed, the JIS spellings as
// Microsoft's, letter case folded); a listed name is read as UTF-8 and, when its bytes are
// CP932 text, as CP932 too (names copied without conversion). The last component must be of
// the kind asked for; the ones before it are folders. False when there is no such entry.
bool FPKfindLoose(const std::string& root, const std::vector<std::string_view>& components, LooseKind kind,
                  std::string& hostPath);
// The on-disk spelling of one CP932 component.
std::string FPKhostName(std::string_view component);
// The on-disk name of an entry of folder hostDir that matches component, or "" when none.
std::string FPKfindInFolder(const std::string& hostDir, std::string_view component, LooseKind kind);
// While one lives on a thread, each folder's listing is checked against the disk once, not
// once per candidate: one resolve is one question about the folders' contents.
class LooseScope {
public:
    LooseScope();
    ~LooseScope();
    LooseScope(const LooseScope&) = delete;
    LooseScope& operator=(const LooseScope&) = delete;
};
// Forget one folder's listing (after writing into it) or all of them.
void FPKforgetFolder(const std::string& hostDir);
void FPKforgetAllFolders();
// Folder scans made since start, and a shift of the clock the listings are judged by (a
// clock set back), for the tests.
int64_t FPKfolderScans();
void FPKshiftListingClock(int64_t seconds);
// The game folder as a root for host paths ("." when it is not set).
std::string FPKgameRoot();
