#pragma once
// Opening a file of game data or a save for reading. Only a regular file is opened, and
// nothing waits: a named pipe would wait for a writer that never comes, a device may never
// end or may act on being opened, a socket cannot be opened at all. The same in the runtime
// and the tools.
#include <cstdint>
#include <string>

namespace gsx {

// The most bytes any file is read whole for, the same in the runtime and the tools: far
// beyond any picture, sound or archive entry a game ships, far below what would exhaust memory.
inline constexpr uint64_t kWholeFileMax = uint64_t(512) << 20;
// The most bytes a script source may have: text an author wrote; anything larger is not one.
inline constexpr uint64_t kSourceFileMax = uint64_t(64) << 20;

enum class OpenFail : uint8_t {
    None,
    System,      // the open or its fstat failed: `error` says why
    Folder,      // a folder
    NotRegular,  // a pipe, socket or device
};

struct RegularFile {
    int fd = -1;  // open for reading, close-on-exec, blocking reads; -1 when refused
    OpenFail fail = OpenFail::None;
    int error = 0;  // errno for OpenFail::System
    uint64_t size = 0;
    explicit operator bool() const { return fd >= 0; }
};

// Opens path for reading when it is a regular file, without ever waiting in the open.
RegularFile openRegularFile(const std::string& path);
// Why an open was refused, in words for a message: "No such file or directory", "it is a
// folder", "it is not a regular file (a pipe, socket or device)".
std::string openFailText(const RegularFile& f);

}  // namespace gsx
