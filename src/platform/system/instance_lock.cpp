#include "platform/system/instance_lock.h"

#include "common/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/system/account_home.h"

namespace {
int gLockFd = -1;
std::string gLockPath;
pid_t gLockHolder = -1;  // the process that took the lock
std::string gFolderOverride;

// A folder of this user's alone: owned by the user, writable by no one else, not a link.
bool ownFolder(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes each missing folder of path (mode 0700); false with why when one cannot be made.
bool makeFolders(const std::string& path, std::string* why) {
    std::error_code ec, probe;
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path, probe)) {
        ::chmod(path.c_str(), 0700);
        return true;
    }
    if (why)
        *why = gsx::trFill("cannot make the lock folder %s: %s",
                           {path, ec ? gsx::errorText(ec.value()) : gsx::tr("a file is in its place")});
    return false;
}

// The lock folder, made when missing; "" with why when there is none to use.
std::string usableFolder(std::string* why) {
    if (!gFolderOverride.empty()) return gFolderOverride;
    // Named only on purpose (tests that run several games side by side): no session sets it.
    if (const char* d = std::getenv("GSX_LOCK_DIR"); d && *d)
        return makeFolders(d, why) ? std::string(d) : std::string();
    const std::string home = SYSaccountHome();
    struct stat st {};
    if (!home.empty() && stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        const std::string dir = home + "/.cache/gsx";
        if (makeFolders(dir, nullptr) && access(dir.c_str(), W_OK) == 0) return dir;
    }
    // No home of its own, or one that cannot be written (a read-only system): a folder in /tmp
    // named by the user's id, which only that user may hold.
    const std::string dir = "/tmp/gsx-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = gsx::trFill("cannot make the lock folder %s: %s", {dir, gsx::errorText(errno)});
        return {};
    }
    if (!ownFolder(dir)) {
        if (why)
            *why = gsx::trFill("the lock folder %s is not this user's own (a link, or owned or writable by another)",
                               {dir});
        return {};
    }
    return dir;
}

// Whether fd is still the file at path: the holder removes its file on the way out, so a
// lock taken on a file just removed is a lock on nothing.
bool stillNamed(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why a lock file could not be opened, in words.
std::string openFailure(const std::string& path, int error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return gsx::trFill("%s is a link, not a lock file", {path});
        if (S_ISDIR(st.st_mode)) return gsx::trFill("%s is a folder, not a lock file", {path});
        if (!S_ISREG(st.st_mode)) return gsx::trFill("%s is not a regular file", {path});
    }
    return gsx::trFill("cannot open the lock file %s: %s", {path, gsx::errorText(error)});
}

// A forked process shares the lock's open file but not its record lock: its copy is closed
// the first time it asks about the lock, and the holder's file is left alone.
void dropInherited() {
    if (gLockFd >= 0 && gLockHolder != getpid()) {
        close(gLockFd);
        gLockFd = -1;
    }
}
}  // namespace

LockResult SYSacquireInstanceLock(const std::string& name, std::string* why) {
    dropInherited();
    if (gLockFd >= 0) return LockResult::Taken;
    const std::string folder = usableFolder(why);
    if (folder.empty()) return LockResult::Unusable;
    const std::string path = folder + "/" + name + ".lock";
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0) {
            if (why) *why = openFailure(path, errno);
            return LockResult::Unusable;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
            close(fd);
            if (why) *why = gsx::trFill("%s is not a lock file of this user's", {path});
            return LockResult::Unusable;
        }
        // A record lock belongs to the process that took it: it goes when the process ends,
        // however it ends, and a process it forked (which shares the open file, and so would
        // share a flock) never holds it.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) != 0) {
            const int error = errno;
            close(fd);
            if (error == EAGAIN || error == EACCES) return LockResult::Held;
            if (why) *why = gsx::trFill("cannot lock %s: %s", {path, gsx::errorText(error)});
            return LockResult::Unusable;
        }
        if (stillNamed(fd, path)) {
            gLockFd = fd;
            gLockPath = path;
            gLockHolder = getpid();
            return LockResult::Taken;
        }
        close(fd);  // the previous holder removed it meanwhile: take the new file
    }
    return LockResult::Held;
}

void SYSreleaseInstanceLock() {
    dropInherited();
    if (gLockFd >= 0) {
        // Removed while still held, so that no one can take the name and then lose it. (A fork
        // of the holder has no lock to release: its copy was closed above.)
        unlink(gLockPath.c_str());
        close(gLockFd);
        gLockFd = -1;
    }
}

std::string SYSlockFolder() { return usableFolder(nullptr); }
void SYSsetLockFolder(const std::string& folder) { gFolderOverride = folder; }

std::string SYSresolvedFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) p = std::filesystem::absolute(folder, ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
