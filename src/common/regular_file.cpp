#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gsx {

namespace {
OpenFail kindFail(mode_t mode) {
    if (S_ISREG(mode)) return OpenFail::None;
    return S_ISDIR(mode) ? OpenFail::Folder : OpenFail::NotRegular;
}
}  // namespace

RegularFile openRegularFile(const std::string& path) {
    RegularFile r;
    // Asked first, so that a device is not even opened; asked again of what was opened, as
    // the name may have been swapped in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        r.fail = OpenFail::System;
        r.error = errno;
        return r;
    }
    if ((r.fail = kindFail(st.st_mode)) != OpenFail::None) return r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.fail = OpenFail::System;
        r.error = errno;
        return r;
    }
    if (::fstat(fd, &st) != 0) {
        r.fail = OpenFail::System;
        r.error = errno;
    } else r.fail = kindFail(st.st_mode);
    if (r.fail != OpenFail::None) {
        ::close(fd);
        return r;
    }
    // Reads of a regular file never wait anyway; the flag goes so that the descriptor is as
    // an ordinary open gives it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    r.fd = fd;
    r.size = uint64_t(st.st_size);
    return r;
}

std::string openFailText(const RegularFile& f) {
    switch (f.fail) {
        case OpenFail::None: return {};
        case OpenFail::System: return std::strerror(f.error);
        case OpenFail::Folder: return "it is a folder";
        case OpenFail::NotRegular: return "it is not a regular file (a pipe, socket or device)";
    }
    return {};
}

}  // namespace gsx
