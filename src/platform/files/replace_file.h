#pragma once
// The one way a file of the game folder or a save is replaced: written whole to a temporary
// file beside it, flushed, renamed over the old one and the folder flushed, so that a failure
// or a kill at any instant leaves the old file or the new one, never half of one. The
// temporary files are named ".NAME.gsx-PID-HOST-XXXXXX", the writer's process and machine in
// the name, so that one a kill left behind is known for its writer's and removed at a start
// that no running writer can own it for (FPKremoveLeftoverTemps).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/work_meter.h"

// The system calls of one replace, in their order; then the making of a folder a write needs
// (not one of the replace's own steps).
enum class WriteStep : uint8_t { Create, Write, Sync, Close, Rename, FolderSync, MakeFolder };
inline constexpr int kWriteStepCount = 6;
const char* FPKwriteStepName(WriteStep step);

struct WriteResult {
    bool ok = true;
    WriteStep step = WriteStep::Create;  // where it failed
    int error = 0;                       // the errno it failed with
    const char* refusal = nullptr;       // a write refused before any call: why, in words
    explicit operator bool() const { return ok; }
};

// Replaces dir/file with size bytes of data, the new file given mode. A failed folder flush
// after the rename is still success (the file is whole under either name); it is only
// reported through the debug output.
WriteResult FPKreplaceFile(const std::string& dir, const std::string& file, const void* data, size_t size,
                           unsigned mode = 0644);
// Replaces the file at a path the user named (a tool's output, a dump asked for on the
// command line) as FPKreplaceFile does, the new file made 0666 less the umask as any file is
// (the umask is only applied, never changed); a device or a pipe is written as it stands,
// since nothing may be renamed over it. Empty on success, else "cannot write PATH: why".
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
// language (UTF-8); a refusal in its own words.
std::string FPKwriteFailText(const WriteResult& r);
// Makes a folder (mode 0700 or 0755) as a write needs it, under the injected faults: 0 or the errno.
int FPKmakeFolder(const std::string& path, unsigned mode);

// Makes an empty temporary file in dir under the replace's naming (a probe of whether dir can
// be written); its path, or "" with errno set.
std::string FPKmakeTempFile(const std::string& dir, const std::string& name);
// Whether a file name is one of the replace's temporary files (or the write probe of an
// earlier version, ".gsx-probe.XXXXXX").
bool FPKisLeftoverTemp(std::string_view fileName);
// Whether a temporary file's writer, named in it, can no longer be writing it: a process of
// this machine that is gone. False for a name without a writer.
bool FPKtempWriterGone(std::string_view fileName);
enum class TempSweep {
    All,          // no running instance can own any: every temporary file goes
    WritersGone,  // others may be writing: only those whose writer is gone
};
// Removes the temporary files an interrupted replace left in dir and the folders under it
// (down to depth levels; links are not followed). The count removed.
int32_t FPKremoveLeftoverTemps(const std::string& dir, int32_t depth, TempSweep sweep = TempSweep::All);

// For the fault-injection tests: asked before each step; 0 lets it run, an errno makes it fail
// with that error without running it, kShortWrite makes a write put down half its bytes and
// the next one fail with ENOSPC. nullptr: no faults.
inline constexpr int kShortWrite = -1;
using WriteFault = int (*)(WriteStep step);
void FPKsetWriteFault(WriteFault fault);
