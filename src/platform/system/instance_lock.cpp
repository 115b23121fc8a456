#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace {
int gLockFd = -1;

std::string lockFolder() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (d && *d && access(d, W_OK) == 0) return d;
    return "/tmp";
}
}  // namespace

bool SYSacquireInstanceLock(const std::string& name) {
    if (gLockFd >= 0) return true;
    const std::string path = lockFolder() + "/" + name + "." + std::to_string(getuid()) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // flock belongs to the open file: it goes when the process dies, however it dies.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    gLockFd = fd;
    return true;
}

void SYSreleaseInstanceLock() {
    if (gLockFd >= 0) {
        close(gLockFd);
        gLockFd = -1;
    }
}
