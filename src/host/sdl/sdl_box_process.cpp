#include "host/sdl/sdl_box_process.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <new>

namespace host {

namespace {

// Shared with the child across the fork: the child says who it is, the parent says whether a
// stop came (so that a child forked just after the signal ends at once).
struct Shared {
    std::atomic<int32_t> child{0};
    std::atomic<int32_t> stop{0};
};
static_assert(std::atomic<int32_t>::is_always_lock_free);

Shared* gShared = nullptr;
bool gHeld = false;  // a box is being shown; read in the child right after the fork
pid_t gParent = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGINT};
struct sigaction gPrevious[2];
bool gInstalled[2] = {false, false};

int slotOf(int sig) { return sig == SIGTERM ? 0 : 1; }

// Runs in every child forked while a box is held, before SDL's own code in it: only calls that
// are safe right after a fork.
void inChild() {
    if (!gHeld || !gShared) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    gShared->child.store(int32_t(getpid()));
    // The child is the box alone: a stop signal sent to it (its process group's) ends it.
    for (int s : kStopSignals) signal(s, SIG_DFL);
    if (getppid() != gParent || gShared->stop.load() != 0) _exit(1);
}

void onStop(int sig, siginfo_t* info, void* context) {
    if (gShared) {
        gShared->stop.store(1);
        const int32_t child = gShared->child.load();
        if (child > 0 && child != getpid()) kill(pid_t(child), SIGKILL);
    }
    const struct sigaction& p = gPrevious[slotOf(sig)];
    if (p.sa_flags & SA_SIGINFO) {
        if (p.sa_sigaction) p.sa_sigaction(sig, info, context);
    } else if (p.sa_handler == SIG_DFL) {
        signal(sig, SIG_DFL);
        raise(sig);
    } else if (p.sa_handler != SIG_IGN) {
        p.sa_handler(sig);
    }
}

bool prepare() {
    static const bool ready = [] {
        void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return false;
        gShared = new (page) Shared;
        return pthread_atfork(nullptr, nullptr, inChild) == 0;
    }();
    return ready;
}

bool quitAsked() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

}  // namespace

BoxProcess::BoxProcess() {
    if (!prepare()) return;
    gShared->child.store(0);
    gShared->stop.store(0);
    gParent = getpid();
    for (int s : kStopSignals) {
        const int i = slotOf(s);
        struct sigaction now {};
        if (sigaction(s, nullptr, &gPrevious[i]) != 0) continue;
        // A stop the process ignores is no stop.
        if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN) continue;
        now.sa_sigaction = onStop;
        now.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&now.sa_mask);
        gInstalled[i] = sigaction(s, &now, nullptr) == 0;
    }
    gHeld = true;
    // Asked before the box came (a signal SDL turned into a quit): no box.
    if (quitAsked()) gShared->stop.store(1);
}

BoxProcess::~BoxProcess() {
    gHeld = false;
    for (int s : kStopSignals) {
        const int i = slotOf(s);
        if (gInstalled[i]) sigaction(s, &gPrevious[i], nullptr);
        gInstalled[i] = false;
    }
    if (gShared) gShared->child.store(0);
}

bool BoxProcess::forked() { return gShared && gShared->child.load() != 0; }

bool BoxProcess::stopped() const { return gShared && gShared->stop.load() != 0; }

}  // namespace host
