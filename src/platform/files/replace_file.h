#pragma once
// The one way a file of the game folder or a save is replaced: written whole to a temporary
// file beside it, flushed, renamed over the old one and the folder flushed, so that a failure
// or a kill at any instant leaves the old file or the new one, never half of one. The
// temporary files are named ".NAME.gsx-XXXXXX"; one that a kill left behind is removed at
// the next start (FPKremoveLeftoverTemps).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/work_meter.h"

// The system calls of one replace, in their order.
enum class WriteStep : uint8_t { Create, Write, Sync, Close, Rename, FolderSync };
inline constexpr int kWriteStepCount = 6;
const char* FPKwriteStepName(WriteStep step);

struct WriteResult {
    bool ok = true;
    WriteStep step = WriteStep::Create;  // where it failed
    int error = 0;                       // the errno it failed with
    explicit operator bool() const { return ok; }
};

// Replaces dir/file with size bytes of data, the new file given mode. A failed folder flush
// after the rename is still success (the file is whole under either name); it is only
// reported through the debug output.
WriteResult FPKreplaceFile(const std::string& dir, const std::string& file, const void* data, size_t size,
                           unsigned mode = 0644);
// Replaces the file at a path the user named (a tool's output, a dump asked for on the
// command line) as FPKreplaceFile does, the new file's mode from the umask; a device or a
// pipe is written as it stands, since nothing may be renamed over it. Empty on success, else
// "cannot write PATH: why".
std::string FPKwriteOutput(const std::string& path, const void* data, size_t size);
// The work a replace counts as, with the finding (or making) of its folder: a set amount for
// its size, however the folder was found, so that a run counts as the one before it.
class ReplaceWork : public work::Fixed {
public:
    explicit ReplaceWork(size_t size)
        : Fixed(work::kFileOpen + 2 * work::kSync + int64_t(size) / work::kBytesPerUnit) {}
};
// Flushes a folder's entries (a file made, renamed or removed in it) to the disk: 0, or the
// errno it failed with.
int FPKsyncFolder(const std::string& dir);
// "No space left on device (write)": why a replace failed, for a message, in the player's
// language (UTF-8).
std::string FPKwriteFailText(const WriteResult& r);

// Whether a file name is one of the replace's temporary files.
bool FPKisLeftoverTemp(std::string_view fileName);
// Removes the temporary files an interrupted replace left in dir and the folders under it
// (down to depth levels; links are not followed). The count removed.
int32_t FPKremoveLeftoverTemps(const std::string& dir, int32_t depth);

// For the fault-injection tests: asked before each step; 0 lets it run, an errno makes it fail
// with that error without running it, kShortWrite makes a write put down half its bytes and
// the next one fail with ENOSPC. nullptr: no faults.
inline constexpr int kShortWrite = -1;
using WriteFault = int (*)(WriteStep step);
void FPKsetWriteFault(WriteFault fault);
