#pragma once
// The tools' file handling: inputs read whole up to a bound, outputs replaced as the runtime
// replaces its files (platform/files/replace_file.h), so that a failed write never reports
// success nor leaves half a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "platform/files/replace_file.h"

namespace toolkit {

// Reads the file at path, at most limit bytes; an empty string on success, else why not. A
// game's file (gameFile) must be a regular file and is never waited on; a file named on the
// command line may be a pipe or a device, as the author means it.
inline std::string readInput(const std::string& path, size_t limit, std::vector<uint8_t>& out, bool gameFile = false) {
    out.clear();
    int fd = -1;
    if (gameFile) {
        const gsx::RegularFile f = gsx::openRegularFile(path);
        if (!f)
            return f.fail == gsx::OpenFail::Folder ? path + " is a folder, not a file"
                                                   : "cannot read " + path + ": " + gsx::openFailText(f);
        fd = f.fd;
    } else fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0) why = "cannot read " + path + ": " + std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) why = path + " is a folder, not a file";
    else if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > limit)
        why = path + " is too large (more than " + std::to_string(limit) + " bytes)";
    for (uint8_t buf[65536]; why.empty();) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = "cannot read " + path + ": " + std::strerror(errno);
        if (n <= 0) break;
        if (out.size() + size_t(n) > limit)
            why = path + " is too large (more than " + std::to_string(limit) + " bytes)";
        else out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    if (!why.empty()) out.clear();
    return why;
}

// Replaces the file at path with data; an empty string on success, else why not.
inline std::string writeOutput(const std::string& path, std::span<const uint8_t> data) {
    return FPKwriteOutput(path, data.data(), data.size());
}

}  // namespace toolkit
