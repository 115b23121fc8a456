#pragma once
// Names from game data and saves, turned into components under a root folder. A name is
// refused when it could reach outside the game folder: an absolute name, a drive or stream
// prefix (any ':'), a ".." component, or a zero byte. '\' and '/' both separate; separator
// scans step over double-byte characters, whose trail byte may be '\'.
#include <string>
#include <string_view>
#include <vector>

// Splits a name into its components ("." and empty components dropped). False: refused.
// trailingSep (may be null) tells whether the name ends in a separator.
bool FPKsplitSafe(std::string_view name, std::vector<std::string_view>& components, bool* trailingSep = nullptr);

// Whether the host folder dir, with every link on its way followed, is root itself or lies
// under it. A write goes only where this holds; otherwise it is refused with a debug-output
// line naming what (kind of file) and the folder.
bool FPKfolderInside(const std::string& dir, const std::string& root);
bool FPKwriteAllowed(const std::string& dir, const std::string& root, const char* what);
