#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/cp932.h"
#include "common/i18n.h"
#include "common/path.h"
#include "common/regular_file.h"
#include "host/host.h"
#include "platform/system/app_info.h"
#include "platform/files/archive.h"
#include "platform/system/environment.h"
#include "platform/files/fbx.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/misdecoded_names.h"
#include "platform/files/path_safety.h"
#include "platform/files/replace_file.h"
#include "platform/files/scrambler.h"
#include "platform/system/work_meter.h"
#include "platform/platform_state.h"

constinit thread_local int32_t gFileError = 0;

namespace {
thread_local std::string tFailure;
}  // namespace

const std::string& FPKlastFailure() { return tFailure; }

namespace {

// Boxes are shown only by the main thread; dynamic initialisation runs on it.
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};

// Game names are at most 259 bytes; a longer one names nothing.
constexpr size_t kNameMax = 259;

}  // namespace

// ---- FileHandle

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        base_ = o.base_;
        size_ = o.size_;
        pos_ = o.pos_;
        o.fd_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileHandle::seek(uint32_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
}

int64_t FileHandle::read(std::span<uint8_t> out) {
    if (fd_ < 0) return -1;
    size_t want = std::min<size_t>(out.size(), size_ - pos_);
    size_t got = 0;
    while (got < want) {
        const ssize_t r = ::pread(fd_, out.data() + got, want - got, off_t(base_ + pos_ + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    pos_ += uint32_t(got);
    work::chargeBytes(int64_t(got));
    return int64_t(got);
}

bool FileHandle::lastWriteTime(uint64_t& time) const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    // FILETIME: 100 ns units since 1601-01-01.
    time = (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
    return true;
}

// ---- opening

namespace {

gsx::RegularFile openRead(const std::string& hostPath) {
    work::charge(work::kFileOpen);
    return gsx::openRegularFile(hostPath);
}

// A loose file under root; the whole file is the data. Anything but a regular file is no file.
std::optional<FileHandle> openLoose(const std::string& root, const std::vector<std::string_view>& parts) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string hostPath;
        if (!FPKfindLoose(root, parts, LooseKind::File, hostPath)) return std::nullopt;
        const gsx::RegularFile f = openRead(hostPath);
        if (f.fail == gsx::OpenFail::System && f.error == ENOENT) {
            // Gone since the folder was listed: list it again once.
            FPKforgetFolder(hostPath.substr(0, hostPath.rfind('/')));
            continue;
        }
        if (!f) {
            tFailure = gsx::openFailText(f);
            return std::nullopt;
        }
        if (f.size > UINT32_MAX) {
            ::close(f.fd);
            return std::nullopt;
        }
        return FileHandle(f.fd, 0, uint32_t(f.size));
    }
    return std::nullopt;
}

void takeEntry(const ArchiveEntry& e, FileOpenInfo& info) {
    info.size = e.size;
    info.inArchive = 1;
    info.scrambled = int32_t(e.flags & 1);
    info.altFolder = -1;
}

std::optional<FileHandle> openInArchives(std::string_view name, FileOpenInfo& info) {
    for (int32_t s = 0; s < kArchiveSlotCount; ++s) {
        uint32_t index = 0;
        if (!FPKlookup(name, &index, s)) continue;
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(s)];
        const gsx::RegularFile f = openRead(slot.hostPath);
        if (!f) continue;  // listed but gone or swapped for something else: try the next slot
        const ArchiveEntry& e = slot.entries[index];
        takeEntry(e, info);
        return FileHandle(f.fd, e.offset, e.size);
    }
    return std::nullopt;
}

// What openInArchives would find, from the directories, with the archive file only asked
// whether it can still be read.
bool foundInArchives(std::string_view name, FileOpenInfo& info) {
    for (int32_t s = 0; s < kArchiveSlotCount; ++s) {
        uint32_t index = 0;
        if (!FPKlookup(name, &index, s)) continue;
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(s)];
        work::charge(work::kFileOpen);
        if (::access(slot.hostPath.c_str(), R_OK) != 0) continue;
        takeEntry(slot.entries[index], info);
        return true;
    }
    return false;
}

// What openLoose would find, from the folder listing and the file's status.
bool foundLoose(const std::string& root, const std::vector<std::string_view>& parts, uint32_t& size) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string hostPath;
        if (!FPKfindLoose(root, parts, LooseKind::File, hostPath)) return false;
        struct stat st {};
        work::charge(work::kFileOpen);
        if (::stat(hostPath.c_str(), &st) != 0) {
            FPKforgetFolder(hostPath.substr(0, hostPath.rfind('/')));
            continue;
        }
        if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > UINT32_MAX) return false;
        size = uint32_t(st.st_size);
        return true;
    }
    return false;
}

std::optional<FileHandle> search(std::string_view name, const std::vector<std::string_view>& parts, int32_t useArchives,
                                 int32_t useAltFolder, FileOpenInfo& info) {
    info = FileOpenInfo{};
    if (useArchives)
        if (auto h = openInArchives(name, info)) return h;
    if (auto h = openLoose(FPKgameRoot(), parts)) {
        info.size = h->size();
        return h;
    }
    // The alternate folder: empty in this system, so this finds nothing unless it is set.
    if (useAltFolder && !gPlatform.altDir.empty()) {
        if (auto h = openLoose(gPlatform.altDir, parts)) {
            info.size = h->size();
            info.altFolder = 0;
            return h;
        }
    }
    return std::nullopt;
}

bool onMainThread() { return std::this_thread::get_id() == gMainThread; }

}  // namespace

std::optional<FileHandle> FPKopen(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox,
                                  FileOpenInfo* infoOut) {
    FileOpenInfo local;
    FileOpenInfo& info = infoOut ? *infoOut : local;
    info = FileOpenInfo{};
    tFailure.clear();
    std::vector<std::string_view> parts;
    const bool fits = name.size() <= kNameMax;
    const bool safe = fits && FPKsplitSafe(name, parts);
    for (;;) {
        if (safe) {
            if (auto h = search(name, parts, useArchives, useAltFolder, info)) return h;
        } else if (fits && useArchives) {
            // A name no loose file may have (a drive, "..") can still name an archive entry.
            if (auto h = openInArchives(name, info)) return h;
        }
        if (!showBox) return std::nullopt;
        // A worker thread cannot own a modal box: it takes the Cancel answer.
        if (!onMainThread() || !host::installed()) {
            SYSdebugOut("Cannot open file '%.*s'\n", int(name.size()), name.data());
            gFileError = kFileCancelled;
            return std::nullopt;
        }
        const std::string text = gsx::fillText(gsx::trCp932("Cannot open file '%s'"), {name});
        if (SYSmessageBox(text, gPlatform.appTitle, MB_RETRYCANCEL) != host::AnswerRetry) {
            gFileError = kFileCancelled;
            return std::nullopt;
        }
        // The player may have put the file in place: look at the folders afresh.
        FPKforgetAllFolders();
    }
}

// The open's search without the open: games test names every frame.
int32_t FPKexists(std::string_view name, int32_t useArchives, int32_t useAltFolder, FileOpenInfo* infoOut) {
    FileOpenInfo local;
    FileOpenInfo& info = infoOut ? *infoOut : local;
    info = FileOpenInfo{};
    std::vector<std::string_view> parts;
    if (name.size() > kNameMax) return 0;
    // A name no loose file may have (a drive, "..") can still name an archive entry, as for the open.
    if (!FPKsplitSafe(name, parts)) return useArchives && foundInArchives(name, info) ? 1 : 0;
    if (useArchives && foundInArchives(name, info)) return 1;
    if (foundLoose(FPKgameRoot(), parts, info.size)) return 1;
    if (useAltFolder && !gPlatform.altDir.empty() && foundLoose(gPlatform.altDir, parts, info.size)) {
        info.altFolder = 0;
        return 1;
    }
    return 0;
}

// ---- loading

namespace {

bool isFbxName(std::string_view name) { return gsx::equalsNoCase(FPKext(name), "FBX"); }

// The part [offset, offset + n) of a file of `size` bytes that offset and length pick.
bool pickPart(uint32_t size, uint32_t offset, uint32_t length, uint32_t& n) {
    if (offset > 0 && offset >= size) {
        gFileError = kFileBadOffset;
        return false;
    }
    n = size - offset;
    if (length > 0 && length < n) n = length;
    return true;
}

uint8_t* allocBlock(size_t n) { return static_cast<uint8_t*>(std::calloc(n ? n : 1, 1)); }

bool readExactly(FileHandle& h, uint8_t* dst, uint32_t n) {
    if (h.read({dst, n}) != int64_t(n)) {
        gFileError = kFileReadFailed;
        return false;
    }
    return true;
}

void unscrambleIfFlagged(const FileOpenInfo& info, uint8_t* block, uint32_t& n) {
    if (!info.scrambled) return;
    uint32_t len = n;
    if (FPKunscramble(block, len)) n = len;  // a failed check leaves the block as read
}

// Reads and unscrambles a whole packed FBX file into a heap block.
uint8_t* readPacked(FileHandle& h, const FileOpenInfo& info, uint32_t& n) {
    n = info.size;
    if (n > gsx::kWholeFileMax) {
        gFileError = kFileTooLarge;
        return nullptr;
    }
    uint8_t* packed = allocBlock(n);
    if (!packed) {
        gFileError = kFileNoMemory;
        return nullptr;
    }
    if (!readExactly(h, packed, n)) {
        std::free(packed);
        return nullptr;
    }
    unscrambleIfFlagged(info, packed, n);
    return packed;
}

// The unpacked size of a packed image, or false (code 1) when it is no FBX image or claims
// more than its body could ever produce (one 3-byte operation gives at most 2,083 bytes).
bool unpackedSize(std::span<const uint8_t> image, uint32_t& u) {
    u = FPKfbxSize(image);
    if (image.size() < kFbxHeaderSize || std::memcmp(image.data(), "FBX", 3) != 0 || image[3] != 1 ||
        uint64_t(u) > (uint64_t(image.size()) - kFbxHeaderSize) * 1024) {
        gFileError = kFileFbxFailed;
        return false;
    }
    return true;
}

// A file opened for a load; none with the load's error set (a cancel in the box kept as it is).
std::optional<FileHandle> openToLoad(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox,
                                     FileOpenInfo& info) {
    auto h = FPKopen(name, useArchives, useAltFolder, showBox, &info);
    if (!h && gFileError != kFileCancelled) gFileError = kFileOpenFailed;
    return h;
}

uint8_t* loadFbx(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox, uint32_t* sizeOut,
                 uint32_t offset, uint32_t length) {
    FileOpenInfo info;
    auto h = openToLoad(name, useArchives, useAltFolder, showBox, info);
    if (!h) return nullptr;
    uint32_t packedSize = 0;
    uint8_t* packed = readPacked(*h, info, packedSize);
    if (!packed) return nullptr;
    const std::span<const uint8_t> image(packed, packedSize);
    uint32_t u = 0;
    uint8_t* out = nullptr;
    const bool sized = unpackedSize(image, u);
    if (sized && u > gsx::kWholeFileMax) gFileError = kFileTooLarge;
    else if (sized) {
        // An image of nothing is a failed load, not an empty file.
        out = u > 0 ? allocBlock(u) : nullptr;
        if (!out || !FPKfbxDecode({out, u}, image)) {
            gFileError = kFileFbxFailed;
            std::free(out);
            out = nullptr;
        }
    }
    std::free(packed);
    if (!out) return nullptr;
    uint32_t n = 0;
    if (!pickPart(u, offset, length, n)) {
        std::free(out);
        return nullptr;
    }
    if (offset > 0) std::memmove(out, out + offset, n);
    if (sizeOut) *sizeOut = n;
    return out;
}

}  // namespace

uint8_t* FPKload(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox, uint32_t* sizeOut,
                 uint32_t offset, uint32_t length) {
    gFileError = kFileOk;
    if (sizeOut) *sizeOut = 0;
    if (isFbxName(name)) return loadFbx(name, useArchives, useAltFolder, showBox, sizeOut, offset, length);
    FileOpenInfo info;
    auto h = openToLoad(name, useArchives, useAltFolder, showBox, info);
    if (!h) return nullptr;
    uint32_t n = 0;
    if (!pickPart(info.size, offset, length, n)) return nullptr;
    if (n > gsx::kWholeFileMax) {
        gFileError = kFileTooLarge;
        tFailure = "too large (more than " + std::to_string(gsx::kWholeFileMax) + " bytes)";
        return nullptr;
    }
    h->seek(offset);
    uint8_t* block = allocBlock(n);
    if (!block) {
        gFileError = kFileNoMemory;
        return nullptr;
    }
    if (!readExactly(*h, block, n)) {
        std::free(block);
        return nullptr;
    }
    unscrambleIfFlagged(info, block, n);
    if (sizeOut) *sizeOut = n;
    return block;
}

void FPKreadInto(std::string_view name, int32_t useArchives, int32_t useAltFolder, int32_t showBox, uint8_t* buffer,
                 size_t capacity, uint32_t* sizeOut, uint32_t offset, uint32_t length) {
    gFileError = kFileOk;
    if (sizeOut) *sizeOut = 0;
    FileOpenInfo info;
    auto h = openToLoad(name, useArchives, useAltFolder, showBox, info);
    if (!h) return;
    uint32_t n = 0;
    if (isFbxName(name)) {
        uint32_t packedSize = 0;
        uint8_t* packed = readPacked(*h, info, packedSize);
        if (!packed) return;
        const std::span<const uint8_t> image(packed, packedSize);
        uint32_t u = 0;
        bool ok = unpackedSize(image, u);
        if (ok && u > capacity) {
            gFileError = kFileTooLarge;
            ok = false;
        }
        if (ok && !FPKfbxDecode({buffer, u}, image)) {
            gFileError = kFileFbxFailed;
            ok = false;
        }
        std::free(packed);
        if (!ok || !pickPart(u, offset, length, n)) return;
        if (offset > 0) std::memmove(buffer, buffer + offset, n);
    } else {
        if (!pickPart(info.size, offset, length, n)) return;
        if (n > capacity) {
            gFileError = kFileTooLarge;
            return;
        }
        h->seek(offset);
        if (!readExactly(*h, buffer, n)) return;
        unscrambleIfFlagged(info, buffer, n);
    }
    if (sizeOut) *sizeOut = n;
}

void FPKfree(void* block) { std::free(block); }

// ---- writing

namespace {

// The on-disk folder that holds the last component, and that component's on-disk name.
bool findParent(const std::vector<std::string_view>& parts, std::string& dir, std::string& fileName) {
    const std::vector<std::string_view> folders(parts.begin(), parts.end() - 1);
    dir = FPKgameRoot();
    if (!folders.empty() && !FPKfindLoose(dir, folders, LooseKind::Folder, dir)) return false;
    // Replace the file in whatever case it already has; a new file takes the name as given.
    fileName = FPKfindInFolder(dir, parts.back(), LooseKind::Any);
    if (fileName.empty()) fileName = FPKhostName(parts.back());
    return true;
}

}  // namespace

void FPKsave(std::string_view name, const void* data, size_t size) {
    const ReplaceWork counted(size);
    gFileError = kFileOk;
    std::vector<std::string_view> parts;
    std::string dir, fileName;
    if (name.size() > kNameMax || !FPKsplitSafe(name, parts) || !findParent(parts, dir, fileName) ||
        !FPKwriteAllowed(dir, FPKgameRoot(), "File")) {
        gFileError = kFileCreateFailed;
        return;
    }
    if (const WriteResult r = FPKreplaceFile(dir, fileName, data, size); !r)
        gFileError = r.step == WriteStep::Create ? kFileCreateFailed : kFileWriteFailed;
    FPKforgetFolder(dir);
}

int32_t FPKfileTime(uint64_t& time, std::string_view name) {
    gFileError = kFileOk;
    auto h = FPKopen(name, 1, 1, 0);
    if (!h) {
        gFileError = kFileOpenFailed;
        return 0;
    }
    if (!h->lastWriteTime(time)) {
        gFileError = kFileReadFailed;
        return 0;
    }
    return 1;
}

int32_t FPKmakeDirs(std::string_view path) {
    std::vector<std::string_view> parts;
    bool trailing = false;
    if (path.size() > kNameMax || !FPKsplitSafe(path, parts, &trailing)) return 0;
    const size_t folders = trailing ? parts.size() : parts.size() - 1;
    const std::string root = FPKgameRoot();
    std::string dir = root;
    for (size_t i = 0; i < folders; ++i) {
        // A folder that is a link leading out is neither written nor made anything in.
        if (!FPKwriteAllowed(dir, root, "Folder")) return 0;
        std::string name = FPKfindInFolder(dir, parts[i], LooseKind::Any);
        if (name.empty()) {
            name = FPKhostName(parts[i]);
            const std::string created = dir + "/" + name;
            if (::mkdir(created.c_str(), 0755) != 0 && errno != EEXIST) return 0;
            FPKforgetFolder(dir);
            struct stat st {};
            if (stat(created.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
        } else if (FPKfindInFolder(dir, parts[i], LooseKind::Folder).empty()) {
            return 0;  // a file stands where the folder should be
        }
        dir += "/" + name;
    }
    return FPKwriteAllowed(dir, root, "Folder") ? 1 : 0;
}

int32_t FPKdriveType(std::string_view) { return kDriveFixed; }

// ---- path helpers

namespace {
bool isSep(char c) { return c == '.' || c == ':' || c == '\\' || c == '/'; }
}  // namespace

size_t FPKfindSep(std::string_view path, size_t end) {
    if (end > path.size()) end = path.size();
    size_t found = 0, runLast = std::string_view::npos;
    for (size_t i = 0; i < end; i += gsx::charLen(path, i)) {
        if (isSep(path[i])) {
            runLast = i;
        } else if (runLast != std::string_view::npos) {
            found = runLast;
            runLast = std::string_view::npos;
        }
    }
    return found;
}

std::string_view FPKext(std::string_view path) {
    const size_t q = FPKfindSep(path);
    if (q > 0 && path[q] == '.') return path.substr(q + 1);
    return {};
}

std::string_view FPKfileName(std::string_view path) { return gsx::fileNamePart(path); }

// ---- heap helper

void* MEMrealloc(uint32_t flags, void* block, size_t oldSize, size_t newSize) {
    if (flags & kReallocInPlaceOnly) {
        // The C heap cannot promise to grow in place; a shrink keeps the block as it is.
        return (block && newSize <= oldSize) ? block : nullptr;
    }
    if (!block) oldSize = 0;
    void* fresh = std::malloc(newSize ? newSize : 1);
    if (!fresh) return nullptr;  // the old block stays the caller's
    if (block) std::memcpy(fresh, block, std::min(oldSize, newSize));
    if ((flags & kReallocZero) && newSize > oldSize)
        std::memset(static_cast<uint8_t*>(fresh) + oldSize, 0, newSize - oldSize);
    std::free(block);
    return fresh;
}

// ---- start state

void FPKinitFiles() {
    FPKunmountAll();
    FPKforgetAllFolders();
    FPKresetMisdecodedNotes();
    gMainThread = std::this_thread::get_id();
    gFileError = kFileOk;
}

void FPKresetFileCache() { FPKforgetAllFolders(); }
