#include "platform/files/save_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/cp932.h"
#include "common/i18n.h"
#include "common/regular_file.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/replace_file.h"
#include "platform/system/work_meter.h"

namespace {

// Writes go to gRoot; reads look in each of gReadRoots in turn (gRoot first).
std::string gRoot = ".";
std::vector<std::string> gReadRoots{"."};

bool writable(const std::string& dir) {
    std::string probe = dir + "/.gsx-probe.XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The host folder holding the last component and that component's host name; folders are
// made on the way when asked.
bool parentOf(std::string_view name, bool makeDirs, std::string& dir, std::string& file,
              const std::string& root = gRoot) {
    std::vector<std::string_view> parts;
    if (name.size() > 259 || !FPKsplitSafe(name, parts) || parts.empty()) return false;
    dir = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string sub = FPKfindInFolder(dir, parts[i], LooseKind::Folder);
        if (sub.empty()) {
            if (!makeDirs || !FPKfindInFolder(dir, parts[i], LooseKind::Any).empty()) return false;
            if (!FPKwriteAllowed(dir, gRoot, "Save folder")) return false;
            sub = FPKhostName(parts[i]);
            if (::mkdir((dir + "/" + sub).c_str(), 0755) != 0 && errno != EEXIST) return false;
            FPKsyncFolder(dir);  // the new folder's entry reaches the disk before files go in it
            FPKforgetFolder(dir);
        }
        dir += "/" + sub;
    }
    file = FPKfindInFolder(dir, parts.back(), LooseKind::Any);
    if (file.empty()) file = FPKhostName(parts.back());
    return true;
}

bool isRegular(const std::string& path) {
    struct stat st {};
    work::charge(work::kFileOpen);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A save in the write folder.
bool existing(std::string_view name, std::string& path) {
    std::string dir, file;
    if (!parentOf(name, false, dir, file)) return false;
    path = dir + "/" + file;
    return isRegular(path);
}

// The host path a read of the save opens: the first read folder that has something under
// the name, else empty. False for a name the file layer refuses.
bool readPath(std::string_view name, std::string& path) {
    path.clear();
    std::vector<std::string_view> parts;
    if (name.size() > 259 || !FPKsplitSafe(name, parts) || parts.empty()) return false;
    std::string dir, file;
    struct stat st {};
    for (const std::string& root : gReadRoots) {
        work::charge(work::kFileOpen);
        if (parentOf(name, false, dir, file, root) && ::lstat((dir + "/" + file).c_str(), &st) == 0) {
            path = dir + "/" + file;
            break;
        }
    }
    return true;
}

}  // namespace

namespace {

// A folder name is at most 255 bytes on the file systems saves go to.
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

}  // namespace

std::string FPKuserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = (xdg && *xdg == '/')
                                           ? std::filesystem::path(xdg)
                                           : std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
    return (base / "gsx").string();
}

void FPKinitSaveFolder() {
    const std::string game = FPKgameRoot();
    if (writable(game)) {
        gRoot = game;
        gReadRoots = {game};
        return;
    }
    std::error_code ec;
    const std::string abs = std::filesystem::absolute(game, ec).lexically_normal().string();
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : abs) h = (h ^ c) * 0x100000001B3ull;
    char tail[24];
    const int tailSize = std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(h));
    // The hash keeps two games of one name apart, so the name gives way to it.
    std::string leaf = cutLeaf(std::filesystem::path(abs).filename().string(), kLeafMax - size_t(tailSize));
    if (leaf.empty()) leaf = "game";
    const std::filesystem::path dir = std::filesystem::path(FPKuserDataFolder()) / (leaf + tail);
    std::filesystem::create_directories(dir, ec);
    gRoot = dir.string();
    // Saves made while the game folder could still be written stay readable there.
    gReadRoots = {gRoot, game};
    if (std::filesystem::is_directory(dir, ec) && writable(gRoot))
        std::fputs(gsx::utf8ToLocale(gsx::trFill("The game folder cannot be written; saves are kept in %s\n", {gRoot}))
                       .c_str(),
                   stderr);
    else
        std::fputs(
            gsx::utf8ToLocale(gsx::trFill("The game folder cannot be written, nor %s: no save can be kept\n", {gRoot}))
                .c_str(),
            stderr);
}

const std::string& FPKsaveRoot() { return gRoot; }

SaveRead FPKreadSave(std::string_view name, uint8_t* buffer, size_t size, uint64_t* actual) {
    if (actual) *actual = 0;
    std::string path;
    if (!readPath(name, path)) return SaveRead::Refused;
    if (path.empty()) return SaveRead::Missing;
    // Only a regular file is a save, and nothing waits on one that is not (a named pipe).
    work::charge(work::kFileOpen);
    const gsx::RegularFile f = gsx::openRegularFile(path);
    if (!f) return SaveRead::Missing;
    const int fd = f.fd;
    SaveRead r = SaveRead::Ok;
    if (actual) *actual = f.size;
    if (f.size != size) r = SaveRead::WrongSize;
    size_t got = 0;
    while (r == SaveRead::Ok && got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) r = SaveRead::WrongSize;
        else got += size_t(n);
    }
    work::chargeBytes(int64_t(got));
    ::close(fd);
    return r;
}

bool FPKsaveExists(std::string_view name) {
    std::string path;
    return readPath(name, path) && !path.empty() && isRegular(path);
}

bool FPKwriteSave(std::string_view name, const void* data, size_t size, bool makeDirs, WriteResult* why) {
    const ReplaceWork counted(size);
    std::string dir, file;
    WriteResult r;
    errno = 0;
    if (!parentOf(name, makeDirs, dir, file) || !FPKwriteAllowed(dir, gRoot, "Save"))
        r = {false, WriteStep::Create, errno != 0 ? errno : EACCES};
    else r = FPKreplaceFile(dir, file, data, size);
    if (why) *why = r;
    if (!r) return false;
    FPKforgetFolder(dir);
    return true;
}

bool FPKremoveSave(std::string_view name) {
    std::string path;
    if (!existing(name, path)) return false;
    const std::string dir = path.substr(0, path.rfind('/'));
    if (!FPKwriteAllowed(dir, gRoot, "Save") || ::unlink(path.c_str()) != 0) return false;
    FPKsyncFolder(dir);
    FPKforgetFolder(dir);
    return true;
}

KeepCopy FPKkeepCopy(std::string_view name, std::string_view suffix) {
    std::string path;
    if (!existing(name, path)) return KeepCopy::Nothing;
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string to = path + std::string(suffix);
    if (!FPKwriteAllowed(dir, gRoot, "Save")) return KeepCopy::Failed;
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return KeepCopy::Failed;
    if (::link(path.c_str(), to.c_str()) != 0 && ::rename(path.c_str(), to.c_str()) != 0) return KeepCopy::Failed;
    FPKsyncFolder(dir);
    FPKforgetFolder(dir);
    return KeepCopy::Kept;
}
