// gsxc-movie FILE [NAME]: opens a movie as the runtime's movie service opens it; exit status
// 0 when it opens, 1 with FFmpeg's reason on stdout when it does not, 2 on a wrong call. NAME
// stands for a FILE that has no name of its own (a descriptor's, /dev/fd/N) where FFmpeg
// guesses a kind by the name, as it does for a movie the runtime reads from an archive. gsxc
// --check runs it for each movie, so that a plain gsxc does not load FFmpeg at its start.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "common/regular_file.h"
#include "host/file_movie_bytes.h"
#include "host/headless/headless_host.h"
#include "host/movies.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: gsxc-movie FILE [NAME]\n", stderr);
        return 2;
    }
    const auto h = host::makeHeadlessHost();
    if (!h->movies) return 0;  // no movie service: nothing to tell
    std::string why;
    if (argc == 2) {
        if (h->movies->open(argv[1], why)) return 0;
    } else {
        const gsx::RegularFile f = gsx::openRegularFile(argv[1]);
        if (!f) why = "cannot open the file: " + gsx::openFailText(f);
        else if (h->movies->open(std::make_shared<host::FileMovieBytes>(f.fd, int64_t(f.size)), argv[2], why)) return 0;
    }
    std::fputs(why.c_str(), stdout);
    return 1;
}
