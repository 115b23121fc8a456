#include "platform/files/game_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/cp932.h"
#include "platform/system/account_home.h"
#include "platform/system/instance_lock.h"

namespace {

namespace fs = std::filesystem;

// A folder name is at most 255 bytes on the file systems homes go to.
constexpr size_t kLeafMax = 255;

// The game folder's name cut to at most n bytes at a character boundary: of UTF-8 when it is
// UTF-8, of CP932 when it reads as that (a name copied without conversion), else anywhere.
std::string cutLeaf(const std::string& leaf, size_t n) {
    if (leaf.size() <= n) return leaf;
    size_t end = n;
    std::string reading;
    if (gsx::isUtf8(leaf)) {
        while (end > 0 && (uint8_t(leaf[end]) & 0xC0) == 0x80) --end;
    } else if (gsx::cp932ReadsAs(leaf, reading)) {
        end = gsx::safeCut(leaf, n);
    }
    return leaf.substr(0, end);
}

// Whether folder is, or can be made, a folder of the player's own: it is one, or the nearest
// folder above it that exists may be written by the player and is the player's, or (for a
// player other than root) one the player is let write by its modes (a shared folder). Root,
// whom no mode stops, never makes its folders in another's (a HOME left to another's by sudo).
// Else why not, in words.
bool ownOrMakeable(const std::string& folder, std::string& why) {
    fs::path p = folder;
    struct stat st {};
    while (::stat(p.c_str(), &st) != 0) {
        if (errno != ENOENT || p == p.root_path() || !p.has_parent_path()) {
            why = p.string() + ": " + std::strerror(errno);
            return false;
        }
        p = p.parent_path();
    }
    const bool itself = p == fs::path(folder);
    if (!S_ISDIR(st.st_mode)) {
        why = p.string() + " is not a folder";
        return false;
    }
    if (st.st_uid != ::getuid() && (itself || ::getuid() == 0)) {
        why = p.string() + " is not the player's own";
        return false;
    }
    if (::access(p.c_str(), W_OK) != 0) {
        why = p.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string FPKplayerFolder(PlayerFolder kind, std::string* why) {
    const bool data = kind == PlayerFolder::Data;
    const char* xdg = std::getenv(data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME");
    const char* under = data ? ".local/share" : ".cache";
    std::vector<fs::path> candidates;
    if (xdg && *xdg == '/') candidates.push_back(xdg);
    if (const char* home = std::getenv("HOME"); home && *home == '/') candidates.push_back(fs::path(home) / under);
    if (const std::string account = SYSaccountHome(); !account.empty() && account[0] == '/')
        candidates.push_back(fs::path(account) / under);
    std::string reasons;
    for (const fs::path& c : candidates) {
        const std::string folder = (c / "gsx").lexically_normal().string();
        std::string no;
        if (ownOrMakeable(folder, no)) return folder;
        reasons += (reasons.empty() ? "" : "; ") + no;
    }
    if (why) *why = candidates.empty() ? "the account names no home folder" : reasons;
    return {};
}

std::string FPKuserDataFolder() {
    // Never a relative path: with no folder of the player's, one where nothing can be kept,
    // so that a writer there says it could not write.
    const std::string folder = FPKplayerFolder(PlayerFolder::Data);
    return folder.empty() ? std::string("/nonexistent/gsx") : folder;
}

std::string FPKgameIdentity(const std::string& gameFolder) { return SYSresolvedFolder(gameFolder); }

std::string FPKhomeName(const std::string& identity) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : identity) h = (h ^ c) * 0x100000001B3ull;
    char tail[24];
    const int tailSize = std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(h));
    // The hash keeps two games of one name apart, so the name gives way to it.
    std::string leaf = cutLeaf(fs::path(identity).filename().string(), kLeafMax - size_t(tailSize));
    if (leaf.empty()) leaf = "game";
    return leaf + tail;
}

GameHome FPKgameHome(const std::string& gameFolder) {
    GameHome h;
    h.identity = FPKgameIdentity(gameFolder);
    const std::string name = FPKhomeName(h.identity);
    std::string whyData, whyCache;
    const std::string data = FPKplayerFolder(PlayerFolder::Data, &whyData);
    const std::string cache = FPKplayerFolder(PlayerFolder::Cache, &whyCache);
    if (!data.empty()) h.data = data + "/" + name;
    if (!cache.empty()) h.cache = cache + "/" + name;
    if (data.empty()) h.why = "no data folder of the player's can be written (" + whyData + ")";
    else if (cache.empty()) h.why = "no cache folder of the player's can be written (" + whyCache + ")";
    return h;
}
