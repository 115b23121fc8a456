#include "platform/files/save_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/cp932.h"
#include "common/i18n.h"
#include "common/regular_file.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/replace_file.h"
#include "platform/files/save_home_lock.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"

namespace {

namespace fs = std::filesystem;

// Writes go to gRoot; reads look in each of gReadRoots in turn. With no home, gRoot is empty
// and gRefusal says why.
std::string gRoot;
std::string gCacheRoot;
std::vector<std::string> gReadRoots;
std::string gRefusal;
std::string gCacheRefusal;

// Saves lie in folders of the home (Save\\), compiled scripts in ScrBin and its folders.
constexpr int32_t kTempDepth = 3;
// The most a taken-in file may hold: far beyond any save.
constexpr uint64_t kTakeInMax = uint64_t(64) << 20;

constexpr const char* kNotOwn = gsx::trMark("a link in the game's home leads to a folder that is not the player's own");
constexpr const char* kNameRefused = gsx::trMark("the save's name is refused");
constexpr const char* kFileInTheWay = gsx::trMark("a file stands where a folder of the save should be");

// Why a write into dir is refused: nullptr when dir lies inside root, or is a folder of the
// player's own that a link inside the home leads to (a Save/ moved to another disk).
const char* refusalFor(const std::string& dir, const std::string& root) {
    if (FPKfolderInside(dir, root)) return nullptr;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && !(st.st_mode & S_IWOTH))
        return nullptr;
    SYSdebugOutHost("Not written: %s leads outside %s to a folder not the player's own\n", dir.c_str(), root.c_str());
    return kNotOwn;
}

// The host folder holding the last component and that component's host name; folders are
// made on the way when asked. False with why (a refusal or an errno) when not.
bool parentOf(std::string_view name, bool makeDirs, std::string& dir, std::string& file, const std::string& root,
              WriteResult* why = nullptr) {
    const auto fail = [&](const char* refusal, int error, WriteStep step = WriteStep::Create) {
        if (why) *why = {false, step, error, refusal};
        return false;
    };
    std::vector<std::string_view> parts;
    if (root.empty()) return fail(nullptr, ENOENT);
    if (name.size() > 259 || !FPKsplitSafe(name, parts) || parts.empty()) return fail(kNameRefused, EINVAL);
    dir = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string sub = FPKfindInFolder(dir, parts[i], LooseKind::Folder);
        if (sub.empty()) {
            if (!FPKfindInFolder(dir, parts[i], LooseKind::Any).empty()) return fail(kFileInTheWay, ENOTDIR);
            if (!makeDirs) return fail(nullptr, ENOENT);
            if (const char* r = refusalFor(dir, root)) return fail(r, EACCES);
            sub = FPKhostName(parts[i]);
            if (const int e = FPKmakeFolder(dir + "/" + sub, 0755); e != 0)
                return fail(nullptr, e, WriteStep::MakeFolder);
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
    if (!parentOf(name, false, dir, file, gRoot)) return false;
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

// A regular file read whole, at most max bytes; nothing when it is not one or cannot be read.
std::optional<std::vector<uint8_t>> readWhole(const std::string& path, uint64_t max, uint64_t* time = nullptr) {
    const gsx::RegularFile f = gsx::openRegularFile(path);
    if (!f) return std::nullopt;
    std::optional<std::vector<uint8_t>> out;
    struct stat st {};
    if (f.size <= max && ::fstat(f.fd, &st) == 0) {
        out.emplace(size_t(f.size));
        size_t got = 0;
        while (got < out->size()) {
            const ssize_t n = ::read(f.fd, out->data() + got, out->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != out->size()) out.reset();
        // FILETIME: 100 ns units since 1601-01-01.
        if (time)
            *time = (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
    }
    ::close(f.fd);
    return out;
}

// Makes folder and each missing folder above it (0700: a player's folder); 0 or the errno.
int makeFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return 0;
    if (folder.has_parent_path() && folder.parent_path() != folder)
        if (const int e = makeFolders(folder.parent_path()); e != 0) return e;
    return FPKmakeFolder(folder.string(), 0700);
}

// Makes a home folder and proves it can be written (the probe is a temporary file of the
// replace's kind, so a kill leaves nothing the next start does not remove); "" or why not.
std::string makeHome(const std::string& folder) {
    if (const int e = makeFolders(folder); e != 0) return "cannot make " + folder + ": " + std::strerror(e);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != ::getuid()) return folder + " is not the player's own";
    const std::string probe = FPKmakeTempFile(folder, "probe");
    if (probe.empty()) return "cannot write in " + folder + ": " + std::strerror(errno);
    ::unlink(probe.c_str());
    return {};
}

// Marks a taking-in under way: a start that finds it knows the one before was stopped on the
// way, before the game ran, and starts the taking-in over.
constexpr const char* kTakingIn = ".gsx-taking-in";

// Whether a folder of the home holds nothing but the home's lock, temporary files and empty
// folders.
bool homeEmpty(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n == FPKhomeLockName() || FPKisLeftoverTemp(n)) continue;
        if (it->is_directory(ec) && !it->is_symlink(ec) && homeEmpty(it->path())) continue;
        return false;
    }
    return !ec;
}

// What a taking-in stopped on the way left: everything but the lock goes.
void undoStoppedTakingIn(const std::string& home) {
    std::error_code ec;
    if (!fs::exists(fs::path(home) / kTakingIn, ec)) return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != FPKhomeLockName() && it->path().filename() != kTakingIn)
            entries.push_back(it->path());
    for (const fs::path& e : entries) fs::remove_all(e, ec);
    fs::remove(fs::path(home) / kTakingIn, ec);
    FPKsyncFolder(home);
    FPKforgetAllFolders();
}

// Copies the regular files of from into to (folders down to depth), as named on disk; what
// was made goes into made, last first to undo. "" or why not.
std::string copyInto(const fs::path& from, const fs::path& to, int depth, std::vector<fs::path>& made) {
    std::error_code ec;
    if (!fs::is_directory(to, ec)) {
        if (const int e = FPKmakeFolder(to.string(), 0755); e != 0)
            return "cannot make " + to.string() + ": " + std::strerror(e);
        made.push_back(to);
    }
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        const std::string n = p.filename().string();
        if (FPKisLeftoverTemp(n)) continue;
        // Only a regular file is a save (a pipe or a device in its place is none).
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth <= 0) continue;
            if (std::string why = copyInto(p, to / n, depth - 1, made); !why.empty()) return why;
        } else if (S_ISREG(st.st_mode)) {
            const auto bytes = readWhole(p.string(), kTakeInMax);
            if (!bytes) return "cannot read " + p.string();
            const WriteResult r = FPKreplaceFile(to.string(), n, bytes->data(), bytes->size());
            if (!r) return "cannot write " + (to / n).string() + ": " + FPKwriteFailText(r);
            made.push_back(to / n);
        }
    }
    return ec ? "cannot read " + from.string() + ": " + ec.message() : std::string();
}

// Takes the saves that came with the game folder (its Save/ and global save) into an empty
// home, all or nothing; they stay in the game folder as they are. "" or why not.
std::string takeIn(const std::string& game, const std::string& home, int32_t& files) {
    std::vector<fs::path> made;
    std::string why;
    files = 0;
    const std::string save = FPKfindInFolder(game, "Save", LooseKind::Folder);
    std::string global = FPKfindInFolder(game, "ZN4P_gbl.dat", LooseKind::File);
    struct stat st {};
    if (!global.empty() && (::stat((game + "/" + global).c_str(), &st) != 0 || !S_ISREG(st.st_mode))) global.clear();
    if (save.empty() && global.empty()) return {};
    // Marked first, so that a kill on the way is undone at the next start.
    if (const WriteResult r = FPKreplaceFile(home, kTakingIn, "", 0); !r)
        return "cannot write " + home + "/" + kTakingIn + ": " + FPKwriteFailText(r);
    if (!save.empty()) why = copyInto(fs::path(game) / save, fs::path(home) / save, kTempDepth - 1, made);
    if (why.empty() && !global.empty()) {
        const auto bytes = readWhole(game + "/" + global, kTakeInMax);
        if (!bytes) why = "cannot read " + game + "/" + global;
        else if (const WriteResult r = FPKreplaceFile(home, global, bytes->data(), bytes->size()); !r)
            why = "cannot write " + home + "/" + global + ": " + FPKwriteFailText(r);
        else made.push_back(fs::path(home) / global);
    }
    for (const fs::path& p : made) files += fs::is_regular_file(p) ? 1 : 0;
    std::error_code ec;
    if (!why.empty())
        for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
    // The mark goes last: what is in the home now is whole.
    if (::unlink((home + "/" + kTakingIn).c_str()) != 0 && why.empty())
        why = "cannot remove " + home + "/" + kTakingIn + ": " + std::strerror(errno);
    FPKsyncFolder(home);
    FPKforgetAllFolders();
    return why;
}

void noSaves(const std::string& why, const std::string& game) {
    gRoot.clear();
    gRefusal = gsx::trFill("no save can be kept: %s", {why});
    // The saves that came with the game can still be loaded.
    gReadRoots = {game};
    std::fputs(gsx::utf8ToLocale("gsx: " + gRefusal + "\n").c_str(), stderr);
}

}  // namespace

void FPKinitSaveFolder() {
    const std::string game = FPKgameRoot();
    const GameHome home = FPKgameHome(game);
    gRoot.clear();
    gCacheRoot.clear();
    gReadRoots.clear();
    gRefusal.clear();
    gCacheRefusal.clear();
    FPKreleaseHome();
    TempSweep sweep = TempSweep::WritersGone;
    int32_t removed = 0;
    if (std::string why = home.data.empty() ? home.why : makeHome(home.data); !why.empty()) {
        noSaves(why, game);
    } else {
        gRoot = home.data;
        gReadRoots = {gRoot};
        // Alone in the home: no running instance can own a temporary file, and the home
        // cannot be filled meanwhile.
        const bool alone = FPKtakeHome(gRoot);
        if (alone) sweep = TempSweep::All;
        removed += FPKremoveLeftoverTemps(gRoot, kTempDepth, sweep);
        int32_t files = 0;
        if (alone) undoStoppedTakingIn(gRoot);
        if (alone && homeEmpty(gRoot)) {
            if (const std::string failed = takeIn(game, gRoot, files); !failed.empty()) {
                noSaves(gsx::trFill("the saves that came with the game could not be taken in (%s); the next "
                                    "start tries again",
                                    {failed}),
                        game);
            } else if (files > 0) {
                const std::string said = gsx::trFill("the %s save files that came with the game were taken in to %s",
                                                     {std::to_string(files), gRoot});
                std::fputs(gsx::utf8ToLocale("gsx: " + said + "\n").c_str(), stderr);
            }
        }
    }
    if (const std::string no = home.cache.empty() ? home.why : makeHome(home.cache); no.empty()) {
        gCacheRoot = home.cache;
        removed += FPKremoveLeftoverTemps(gCacheRoot, kTempDepth, sweep);
    } else {
        gCacheRefusal = "no compiled script can be kept: " + no;
        SYSdebugOutHost("%s\n", gCacheRefusal.c_str());
    }
    if (removed > 0) SYSdebugOut("Removed %d temporary files left by an interrupted write\n", int(removed));
    FPKshareHome();
    SYSdebugOutHost("The game's home: %s and %s\n", gRoot.c_str(), gCacheRoot.c_str());
}

const std::string& FPKsaveRoot() { return gRoot; }
const std::string& FPKcacheRoot() { return gCacheRoot; }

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

namespace {

bool writeInto(const std::string& root, const std::string& noRoot, std::string_view name, const void* data, size_t size,
               bool makeDirs, WriteResult* why) {
    const ReplaceWork counted(size);
    std::string dir, file;
    WriteResult r;
    if (root.empty()) r = {false, WriteStep::Create, ENOENT, noRoot.c_str()};
    else if (!parentOf(name, makeDirs, dir, file, root, &r)) {
    } else if (const char* refusal = refusalFor(dir, root)) r = {false, WriteStep::Create, EACCES, refusal};
    else r = FPKreplaceFile(dir, file, data, size);
    if (why) *why = r;
    if (!r) return false;
    FPKforgetFolder(dir);
    return true;
}

}  // namespace

bool FPKwriteSave(std::string_view name, const void* data, size_t size, bool makeDirs, WriteResult* why) {
    return writeInto(gRoot, gRefusal, name, data, size, makeDirs, why);
}

bool FPKremoveSave(std::string_view name) {
    std::string path;
    if (!existing(name, path)) return false;
    const std::string dir = path.substr(0, path.rfind('/'));
    if (refusalFor(dir, gRoot) || ::unlink(path.c_str()) != 0) return false;
    FPKsyncFolder(dir);
    FPKforgetFolder(dir);
    return true;
}

KeepCopy FPKkeepCopy(std::string_view name, std::string_view suffix) {
    std::string path;
    if (!existing(name, path)) return KeepCopy::Nothing;
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string to = path + std::string(suffix);
    if (refusalFor(dir, gRoot)) return KeepCopy::Failed;
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return KeepCopy::Failed;
    if (::link(path.c_str(), to.c_str()) != 0 && ::rename(path.c_str(), to.c_str()) != 0) return KeepCopy::Failed;
    FPKsyncFolder(dir);
    FPKforgetFolder(dir);
    return KeepCopy::Kept;
}

std::optional<std::vector<uint8_t>> FPKreadCacheFile(std::string_view name, uint64_t* time) {
    std::string dir, file;
    if (!parentOf(name, false, dir, file, gCacheRoot)) return std::nullopt;
    work::charge(work::kFileOpen);
    return readWhole(dir + "/" + file, gsx::kWholeFileMax, time);
}

bool FPKwriteCacheFile(std::string_view name, const void* data, size_t size, WriteResult* why) {
    return writeInto(gCacheRoot, gCacheRefusal, name, data, size, true, why);
}
