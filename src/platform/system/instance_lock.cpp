#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
int gLockFd = -1;
std::string gLockPath;

std::string lockFolder() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (d && *d && access(d, W_OK) == 0) return d;
    return "/tmp";
}

// Whether fd is still the file at path: the holder removes its file on the way out, so a
// lock taken on a file just removed is a lock on nothing.
bool stillNamed(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

// A child process (the desktop's message box is shown in one) shares the lock's open file: it
// closes it at once, so that a child outliving the game keeps nothing of the lock open.
namespace {
void dropInChild() {
    if (gLockFd >= 0) close(gLockFd);
    gLockFd = -1;
}
}  // namespace

bool SYSacquireInstanceLock(const std::string& name) {
    if (gLockFd >= 0) return true;
    static const bool childDrops = pthread_atfork(nullptr, nullptr, dropInChild) == 0;
    if (!childDrops) return false;
    const std::string path = lockFolder() + "/" + name + "." + std::to_string(getuid()) + ".lock";
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        // A record lock belongs to the process that took it: it goes when the process ends,
        // however it ends, and a process it forked (which shares the open file, and so would
        // share a flock) never holds it.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) != 0) {
            close(fd);
            return false;
        }
        if (stillNamed(fd, path)) {
            gLockFd = fd;
            gLockPath = path;
            return true;
        }
        close(fd);  // the previous holder removed it meanwhile: take the new file
    }
    return false;
}

void SYSreleaseInstanceLock() {
    if (gLockFd >= 0) {
        // Removed while still held, so that no one can take the name and then lose it. (A fork
        // of the holder has no lock to release: its copy was closed as it began.)
        unlink(gLockPath.c_str());
        close(gLockFd);
        gLockFd = -1;
    }
}

std::string SYSresolvedFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) p = std::filesystem::absolute(folder, ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
