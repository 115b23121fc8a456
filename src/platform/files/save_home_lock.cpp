#include "platform/files/save_home_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

int gFd = -1;
pid_t gHolder = -1;
bool gWaiting = false;

// The bytes of the lock file: each a lock of its own.
constexpr off_t kPresence = 0;  // shared by every running instance
constexpr off_t kAsking = 1;    // held alone by a reader waiting for a fresh file
constexpr off_t kKeeping = 2;   // shared by each instance that keeps changes waiting

bool lockByte(int type, bool wait, off_t byte = kPresence) {
    struct flock l {};
    l.l_type = short(type);
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    for (;;) {
        if (::fcntl(gFd, wait ? F_SETLKW : F_SETLK, &l) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Whether another process holds a lock on byte that a lock of type would meet.
bool heldByOther(int type, off_t byte) {
    if (gFd < 0 || gHolder != ::getpid()) return false;
    struct flock l {};
    l.l_type = short(type);
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    return ::fcntl(gFd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

void pause10ms() {
    const timespec t{0, 10 * 1000 * 1000};
    ::nanosleep(&t, nullptr);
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
    gWaiting = false;
}

void FPKkeepingWaiting(bool waiting) {
    if (gFd < 0 || gHolder != ::getpid() || waiting == gWaiting) return;
    gWaiting = waiting;
    lockByte(waiting ? F_RDLCK : F_UNLCK, false, kKeeping);
}

bool FPKreaderWaits() { return heldByOther(F_RDLCK, kAsking); }

void FPKaskOthersToWrite() {
    // Alone in the home, no one else can keep anything waiting. (This process's own locks
    // never stand in its way: it wrote what it kept before asking.)
    if (!heldByOther(F_WRLCK, kPresence)) return;
    int waited = 0;
    while (!lockByte(F_WRLCK, false, kAsking) && waited < kFreshReadWaitMs) {
        pause10ms();
        waited += 10;
    }
    while (!lockByte(F_WRLCK, false, kKeeping) && waited < kFreshReadWaitMs) {
        pause10ms();
        waited += 10;
    }
    lockByte(gWaiting ? F_RDLCK : F_UNLCK, false, kKeeping);
    lockByte(F_UNLCK, false, kAsking);
}
