#pragma once
// A movie file read by position through a descriptor it owns: how a loose movie, and an
// archive handed to a probe, are read.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "host/movies.h"

namespace host {

class FileMovieBytes final : public MovieBytes {
public:
    FileMovieBytes(int fd, int64_t size) : fd_(fd), size_(size) {}
    ~FileMovieBytes() override { ::close(fd_); }
    FileMovieBytes(const FileMovieBytes&) = delete;
    FileMovieBytes& operator=(const FileMovieBytes&) = delete;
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

}  // namespace host
