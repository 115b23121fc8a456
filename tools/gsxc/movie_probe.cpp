// gsxc-movie FILE: opens a movie as the runtime's movie service opens it; exit status 0 when
// it opens, 1 with FFmpeg's reason on stdout when it does not, 2 on a wrong call. gsxc --check
// runs it for each movie, so that a plain gsxc does not load FFmpeg at its start.
#include <cstdio>
#include <string>

#include "host/headless/headless_host.h"
#include "host/movies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: gsxc-movie FILE\n", stderr);
        return 2;
    }
    const auto h = host::makeHeadlessHost();
    if (!h->movies) return 0;  // no movie service: nothing to tell
    std::string why;
    if (h->movies->open(argv[1], why)) return 0;
    std::fputs(why.c_str(), stdout);
    return 1;
}
