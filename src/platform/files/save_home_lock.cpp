#include "platform/files/save_home_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

int gFd = -1;
pid_t gHolder = -1;

// Byte 0: the run's presence, shared by every instance in the home.
bool lockByte(int type, bool wait) {
    struct flock l {};
    l.l_type = short(type);
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    for (;;) {
        if (::fcntl(gFd, wait ? F_SETLKW : F_SETLK, &l) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

const char* FPKhomeLockName() { return ".gsx-home.lock"; }

bool FPKtakeHome(const std::string& home) {
    FPKreleaseHome();
    const std::string path = home + "/" + FPKhomeLockName();
    gFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (gFd < 0) return false;  // no lock to be had: the start counts as not alone
    gHolder = ::getpid();
    if (lockByte(F_WRLCK, false)) return true;
    lockByte(F_RDLCK, true);
    return false;
}

void FPKshareHome() {
    if (gFd >= 0 && gHolder == ::getpid()) lockByte(F_RDLCK, false);
}

void FPKreleaseHome() {
    if (gFd >= 0) ::close(gFd);
    gFd = -1;
    gHolder = -1;
}
