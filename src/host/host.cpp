/*
 * Holds the one installed host in a global that install() replaces, current() hands out and
 * uninstall() destroys; a reference to it is valid only until then.
 */
#include "host/host.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
std::unique_ptr<Host> gHost;
}

Host& install(std::unique_ptr<Host> h) {
    gHost = std::move(h);
    return *gHost;
}

Host& current() {
    if (!gHost) {
        std::fputs("host: no host installed\n", stderr);
        std::abort();
    }
    return *gHost;
}

void attachMovies(Host& h) {
    if (!h.display || !h.movies) return;
    h.display->setOverlay(h.movies.get());
}

bool installed() { return gHost != nullptr; }
void uninstall() { gHost.reset(); }

}  // namespace host
