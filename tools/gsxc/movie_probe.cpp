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
#include "host/headless/headless_host.h"
#include "host/movies.h"

namespace {
// The file read by position, as the runtime reads an archive's entry.
class FileBytes final : public host::MovieBytes {
public:
    explicit FileBytes(const gsx::RegularFile& f) : fd_(f.fd), size_(int64_t(f.size)) {}
    ~FileBytes() override { ::close(fd_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    int64_t size() const override { return size_; }
    int64_t readAt(int64_t pos, uint8_t* out, size_t n) override {
        for (;;) {
            const ssize_t r = ::pread(fd_, out, n, off_t(pos));
            if (r >= 0 || errno != EINTR) return r;
        }
    }

private:
    int fd_;
    int64_t size_;
};
}  // namespace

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
        else if (h->movies->open(std::make_shared<FileBytes>(f), argv[2], why)) return 0;
    }
    std::fputs(why.c_str(), stdout);
    return 1;
}
