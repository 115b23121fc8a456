#pragma once
// The file layer: every read of game data goes through here. A name (CP932, '\' separators,
// relative to the game folder) is looked up in the mounted archives in slot order, then as
// a loose file under gPlatform.moduleDir, found case-insensitively. Loads unscramble flagged archive
// entries and unpack names ending in ".FBX", so callers see plain bytes.
//
// Thread safety: the main thread and the surface loader call these at the same time. Every
// call keeps its state to itself; gFileError is per thread; the archive slots are only
// written at start-up. Names never reach outside the game folder: absolute names, drive
// prefixes and ".." components name no loose file (code 32 on open, 48 on save); such a
// name is still looked up in the archives, where it can reach nothing else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The code of the last file-layer call made by the calling thread.
extern constinit thread_local int32_t gFileError;

enum FileErrorCode : int32_t {
    kFileOk = 0,
    kFileFbxFailed = 1,    // not an FBX image, a corrupt one, or no memory for the unpacked data
    kFileCancelled = 16,   // the player chose Cancel in the open-failure box
    kFileOpenFailed = 32,  // the file could not be opened (or its name was refused)
    kFileReadFailed = 33,  // read failed (also a failed file-time query)
    kFileNoMemory = 34,
    kFileBadOffset = 35,  // the offset lies at or beyond the end of the file
    kFileTooLarge = 36,   // the data does not fit the caller's buffer
    kFileCreateFailed = 48,
    kFileWriteFailed = 49,
    kArchiveNotFound = 240,
    kArchiveReadError = 241,  // short header or directory
    kArchiveNoMemory = 242,
    kArchiveBadHeader = 243,   // wrong magic or version, or an impossible header size or prefix
    kArchiveEntryRange = 244,  // an entry lies beyond 4 GiB, where no offset can reach it
    kArchiveNoSlot = 246,      // the archive and its nested archives need a slot beyond 63
    kArchiveSelfNest = 247,    // a nested entry overlaps the header or directory of its own archive
};

// The result of one open besides the handle.
struct FileOpenInfo {
    uint32_t size = 0;       // the entry's or the loose file's size
    int32_t inArchive = 0;   // 1 found in an archive slot
    int32_t scrambled = 0;   // bit 0 of the entry's flags
    int32_t altFolder = -1;  // -1 found under the game folder, 0 through the alternate folder
};

// An open read handle, positioned at the start of the data and limited to it (an archive
// entry's handle cannot read past the entry). Closed when it goes.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(int fd, uint64_t base, uint32_t size) : fd_(fd), base_(base), size_(size) {}
    FileHandle(FileHandle&& o) noexcept { *this = std::move(o); }
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool isOpen() const { return fd_ >= 0; }
    uint32_t size() const { return size_; }
    uint32_t position() const { return pos_; }
    // Moves to pos within the data; false when pos is past its end.
    bool seek(uint32_t pos);
    // Reads up to out.size() bytes from the current position; the number read, or -1 on
    // an error of the device.
    int64_t read(std::span<uint8_t> out);
    // Last-write time of the underlying file, in FILETIME units (100 ns since 1601).
    bool lastWriteTime(uint64_t& time) const;

private:
    int fd_ = -1;
    uint64_t base_ = 0;
    uint32_t size_ = 0, pos_ = 0;
};

// Opens a name: archives first (when useArchives), then the loose file, then the alternate
// folder (when allowed and set). With showBox, a missing file shows "Cannot open file '%s'"
// with Retry and Cancel; Cancel sets gFileError 16. Boxes are shown only on the main thread
// (the one that ran FPKinitFiles, or static initialisation): asked for on another thread,
// the box is not shown and the call acts as if Cancel was chosen.
std::optional<FileHandle> FPKopen(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox,
                                  FileOpenInfo* info = nullptr);
// 1 when FPKopen (no box) would find the name, else 0; info gets what the open would give.
// Nothing is opened: the archive directories and the folder listings answer.
int32_t FPKexists(std::string_view name, int32_t useArchives, int32_t useAltFolder, FileOpenInfo* info = nullptr);

// Why the calling thread's last open or load found a file and could not use it, in words
// ("Permission denied", "it is not a regular file (a pipe, socket or device)", "too large
// (more than N bytes)"); "" when it did not fail so, or found nothing.
const std::string& FPKlastFailure();

// Loads a file into a new heap block (free it with FPKfree). *sizeOut gets the bytes the
// caller may use. offset and length pick a part: length 0 means to the end; a length past
// the end is cut. The block always holds at least one byte, so an empty file is not null; an
// FBX image that unpacks to nothing is no file (code 1).
uint8_t* FPKload(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox, uint32_t* sizeOut,
                 uint32_t offset = 0, uint32_t length = 0);
// Reads a file (or a part, as FPKload) into the caller's buffer of `capacity` bytes; data
// that does not fit is refused with code 36 (for an FBX name: its unpacked size). gFileError
// tells success.
void FPKreadInto(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox, uint8_t* buffer,
                 size_t capacity, uint32_t* sizeOut, uint32_t offset = 0, uint32_t length = 0);
void FPKfree(void* block);
struct FpkFree {
    void operator()(void* p) const { FPKfree(p); }
};

// Writes a file under the game folder: to a temporary file in the same folder, renamed over
// the old one, so a failed write never loses the old file. Creates no folders. gFileError
// tells success (48 cannot create, 49 write failed).
void FPKsave(std::string_view name, const void* data, size_t size);
// 1 and the last-write time (FILETIME units); for an archive entry, the archive file's time.
int32_t FPKfileTime(uint64_t& time, std::string_view name);
// Creates every folder along the path (the part after the last '\' is a file name and is
// not created). 1 when they all exist afterwards.
int32_t FPKmakeDirs(std::string_view path);

enum DriveKind : int32_t {
    kDriveOther = 0,
    kDriveFixed = 1,
    kDriveRemote = 2,
    kDriveCdRom = 3,
    kDriveRamDisk = 4,
    kDriveRemovable = 5
};
// Every name lives in the game folder, which is on a fixed drive here.
int32_t FPKdriveType(std::string_view path);

// Path helpers over CP932 names; separators are '.', ':' and '\' (and '/'), double-byte
// characters are stepped over whole. They return positions inside path.
// The last separator before end (end = npos for the whole path) that ends a run of separators
// followed by a name character; 0 when there is none.
size_t FPKfindSep(std::string_view path, size_t end = std::string_view::npos);
// The extension after the last '.' of the file-name part, without the '.'; empty when none.
std::string_view FPKext(std::string_view path);
// The file-name part: after the last ':' or '\'.
std::string_view FPKfileName(std::string_view path);

// Resizes a heap block (from FPKload or MEMrealloc). Flags: kReallocInPlaceOnly (shrinks
// keep the block; a growth fails), kReallocZero (the grown part is zero). On failure the
// result is null and the old block stays valid and owned by the caller.
enum : uint32_t { kReallocZero = 0x08, kReallocInPlaceOnly = 0x10 };
void* MEMrealloc(uint32_t flags, void* block, size_t oldSize, size_t newSize);

// Start state: unmounts every archive, forgets the cached folder listings, records the
// calling thread as the main thread, clears gFileError.
void FPKinitFiles();
// Forgets cached folder listings (all of them). Writes through this layer do it for the
// folders they touch; call it after writing into the game folder by other means.
void FPKresetFileCache();
