#include "platform/files/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>

#include "common/cp932.h"
#include "common/le.h"
#include "common/regular_file.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/mount.h"
#include "platform/files/path_safety.h"
#include "platform/platform_state.h"


namespace {

inline uint8_t lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; }

int32_t compareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = lower(uint8_t(a[i])), y = lower(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The bytes of an archive file, or of an archive image in memory.
class ArchiveSource {
public:
    explicit ArchiveSource(uint64_t size) : size_(size) {}
    virtual ~ArchiveSource() = default;
    uint64_t size() const { return size_; }
    // False unless all n bytes at pos are read.
    virtual bool readAt(uint64_t pos, void* dst, size_t n) const = 0;

private:
    uint64_t size_;
};

class ArchiveFile final : public ArchiveSource {
public:
    ArchiveFile(int fd, uint64_t size) : ArchiveSource(size), fd_(fd) {}
    ~ArchiveFile() override { ::close(fd_); }
    bool readAt(uint64_t pos, void* dst, size_t n) const override {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, static_cast<uint8_t*>(dst) + got, n - got, off_t(pos + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }

private:
    int fd_;
};

class ArchiveImage final : public ArchiveSource {
public:
    explicit ArchiveImage(std::span<const uint8_t> bytes) : ArchiveSource(bytes.size()), bytes_(bytes) {}
    bool readAt(uint64_t pos, void* dst, size_t n) const override {
        if (pos > bytes_.size() || n > bytes_.size() - pos) return false;
        if (n > 0) std::memcpy(dst, bytes_.data() + pos, n);
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
};

// One archive's directory as read, before it goes into a slot.
struct ArchiveDir {
    std::vector<ArchiveEntry> entries;  // sorted; offsets absolute, sizes cut to the bytes present
    std::string prefix;
    uint32_t spare = 0;
    uint64_t dirEnd = 0;  // where the directory ends in the file
};

int32_t fail(int32_t code, const char* what, std::string_view path) {
    gFileError = code;
    SYSdebugOut("FPKmount:%s:[%.*s]\n", what, int(path.size()), path.data());
    return code;
}

// Reads one archive's header and directory (the archive occupies [base, base + size) of the
// source). The header and directory must lie in the archive; an entry keeps the bytes the
// source has of it, so a pack cut short loses only what is missing. kFileOk or the code.
int32_t readDir(const ArchiveSource& f, std::string_view path, std::string_view prefixBase, uint64_t base,
                uint64_t size, ArchiveDir& dir) {
    uint8_t head[kArchiveHeaderMax];
    if (size < 12 || !f.readAt(base, head, 12)) return fail(kArchiveReadError, "short header", path);
    if (std::memcmp(head, kArchiveMagic, 4) != 0 || std::memcmp(head + 4, kArchiveVersion, 4) != 0)
        return fail(kArchiveBadHeader, "not an archive", path);
    const uint32_t headerSize = gsx::readLE32(head + 8);
    if (headerSize <= kArchiveHeaderMin || headerSize > kArchiveHeaderMax)
        return fail(kArchiveBadHeader, "bad header size", path);
    if (headerSize > size || !f.readAt(base + 12, head + 12, headerSize - 12))
        return fail(kArchiveReadError, "short header", path);
    const uint32_t count = gsx::readLE32(head + 12);
    const char* prefixField = reinterpret_cast<const char*>(head + 20);
    const size_t prefixLen = strnlen(prefixField, headerSize - 20);
    if (prefixLen == headerSize - 20) return fail(kArchiveBadHeader, "unterminated prefix", path);
    if (prefixBase.size() + prefixLen > kArchivePrefixMax) return fail(kArchiveBadHeader, "prefix too long", path);

    const uint64_t dirEnd = uint64_t(headerSize) + uint64_t(count) * sizeof(ArchiveEntry);
    if (dirEnd > size) return fail(kArchiveReadError, "directory past the end", path);
    std::vector<ArchiveEntry> entries;
    try {
        entries.resize(count);
    } catch (const std::bad_alloc&) {
        return fail(kArchiveNoMemory, "no memory for the directory", path);
    }
    std::vector<uint8_t> raw(size_t(count) * sizeof(ArchiveEntry));
    if (!f.readAt(base + headerSize, raw.data(), raw.size())) return fail(kArchiveReadError, "short directory", path);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + size_t(i) * sizeof(ArchiveEntry);
        ArchiveEntry& e = entries[i];
        e.flags = gsx::readLE32(p);
        const uint64_t at = base + gsx::readLE32(p + 4);
        e.size = gsx::readLE32(p + 8);
        std::memcpy(e.name, p + 12, sizeof e.name);
        if (at > UINT32_MAX) return fail(kArchiveEntryRange, "entry beyond 4 GiB", path);
        e.offset = uint32_t(at);
        // The bytes the file still has: a load reads those and no more.
        e.size = uint32_t(std::min<uint64_t>(e.size, at < f.size() ? f.size() - at : 0));
    }
    // Lookups bisect: a directory in another order (another packer's) is put in theirs.
    std::stable_sort(entries.begin(), entries.end(), [](const ArchiveEntry& a, const ArchiveEntry& b) {
        return FPKcompareNames(FPKentryName(a), FPKentryName(b)) < 0;
    });
    dir.entries = std::move(entries);
    dir.prefix = std::string(prefixBase) + std::string(prefixField, prefixLen);
    dir.spare = gsx::readLE32(head + 16);
    dir.dirEnd = base + dirEnd;
    return kFileOk;
}

// Reads the archive at the source's start and, breadth first, its nested archives, at most
// maxDirs directories in all, in the order they take slots. A nested archive that cannot be
// read ends the descent: the result is its code (kFileOk when all was read), *failed its name
// as looked up, and dirs holds what was read before it.
int32_t readTree(const ArchiveSource& f, std::string_view path, std::string_view folder, size_t maxDirs,
                 std::vector<ArchiveDir>& dirs, std::string* failed) {
    dirs.emplace_back();
    if (const int32_t code = readDir(f, path, folder, 0, f.size(), dirs.back()); code != kFileOk) {
        dirs.clear();
        return code;
    }
    for (size_t s = 0; s < dirs.size(); ++s) {
        for (size_t i = 0; i < dirs[s].entries.size(); ++i) {
            const ArchiveEntry e = dirs[s].entries[i];
            if (!gsx::equalsNoCase(FPKext(FPKentryName(e)), "FPK")) continue;
            const std::string prefix = dirs[s].prefix;
            if (failed) *failed = prefix + std::string(FPKentryName(e));
            // The nested archive must lie after its container's directory, so each level is
            // smaller than the one holding it and the descent ends.
            if (e.offset < dirs[s].dirEnd) return fail(kArchiveSelfNest, "entry nests its own archive", path);
            if (dirs.size() >= maxDirs) return fail(kArchiveNoSlot, "nested archives need a slot beyond 63", path);
            // Read from its offset as far as the file goes, not bounded by the size its entry
            // records: its entries are not bounded by it either, so what can be read is read.
            ArchiveDir nested;
            const uint64_t room = e.offset < f.size() ? f.size() - e.offset : 0;
            if (const int32_t code = readDir(f, path, prefix, e.offset, room, nested); code != kFileOk) return code;
            dirs.push_back(std::move(nested));
        }
    }
    if (failed) failed->clear();
    return kFileOk;
}

void fillSlot(int32_t slotNo, std::string_view path, const std::string& hostPath, ArchiveDir&& dir) {
    ArchiveSlot& slot = gPlatform.archiveSlots[size_t(slotNo)];
    slot = ArchiveSlot{};
    slot.path = std::string(path);
    slot.hostPath = hostPath;
    slot.prefix = std::move(dir.prefix);
    slot.entryCount = uint32_t(dir.entries.size());
    slot.spare = dir.spare;
    slot.entries = std::move(dir.entries);
    slot.foldedPrefix = slot.prefix;
    for (char& c : slot.foldedPrefix) c = char(lower(uint8_t(c)));
    slot.foldedNames.resize(size_t(slot.entryCount) * 12);
    slot.nameLengths.resize(slot.entryCount);
    for (uint32_t i = 0; i < slot.entryCount; ++i) {
        const std::string_view n = FPKentryName(slot.entries[i]);
        slot.nameLengths[i] = uint8_t(n.size());
        for (size_t k = 0; k < 12; ++k)
            slot.foldedNames[size_t(i) * 12 + k] = char(k < n.size() ? lower(uint8_t(n[k])) : 0);
    }
}

bool findArchiveFile(std::string_view path, int32_t useAltFolder, std::string& hostPath) {
    std::vector<std::string_view> parts;
    if (path.size() > 259 || !FPKsplitSafe(path, parts)) return false;
    if (FPKfindLoose(FPKgameRoot(), parts, LooseKind::File, hostPath)) return true;
    return useAltFolder && !gPlatform.altDir.empty() &&
           FPKfindLoose(gPlatform.altDir, parts, LooseKind::File, hostPath);
}

}  // namespace

int32_t FPKcompareNames(std::string_view a, std::string_view b) { return compareNoCase(a, b); }

std::string_view FPKentryName(const ArchiveEntry& e) { return {e.name, strnlen(e.name, sizeof e.name)}; }

int32_t FPKmount(std::string_view path, int32_t useAltFolder, int32_t firstSlot) {
    gFileError = kFileOk;
    const auto refuse = [&](int32_t code, const char* what) {
        fail(code, what, path);
        return 0;
    };
    if (firstSlot < 0 || firstSlot >= kArchiveSlotCount) return refuse(kArchiveNoSlot, "no free slot");
    std::string hostPath;
    if (!findArchiveFile(path, useAltFolder, hostPath)) {
        // The engine's optional packs are looked for quietly: most games ship few of them.
        if (SYSmissingIsQuiet()) {
            gFileError = kArchiveNotFound;
            return 0;
        }
        return refuse(kArchiveNotFound, "not found");
    }
    // Never waited on: a named pipe in the archive's place would wait for a writer for ever.
    const gsx::RegularFile opened = gsx::openRegularFile(hostPath);
    if (opened.fail == gsx::OpenFail::System) return refuse(kArchiveNotFound, "cannot open");
    if (!opened) return refuse(kArchiveNotFound, "not a file");
    const ArchiveFile f(opened.fd, opened.size);

    // Nested archives fill the slots after their container. One that cannot be mounted ends
    // the descent; the slots filled before it stay filled and are counted, so the next pack
    // is mounted after them.
    std::vector<ArchiveDir> dirs;
    const std::string_view folder = path.substr(0, path.size() - FPKfileName(path).size());
    const int32_t code = readTree(f, path, folder, size_t(kArchiveSlotCount - firstSlot), dirs, nullptr);
    for (size_t i = 0; i < dirs.size(); ++i) fillSlot(firstSlot + int32_t(i), path, hostPath, std::move(dirs[i]));
    if (code != kFileOk && firstSlot + int32_t(dirs.size()) < kArchiveSlotCount)
        FPKunmount(firstSlot + int32_t(dirs.size()));
    gFileError = code;
    return int32_t(dirs.size());
}

int32_t FPKcheckArchive(std::span<const uint8_t> image, std::string* failed) {
    const int32_t saved = gFileError;
    std::vector<ArchiveDir> dirs;
    std::string name;
    const int32_t code = readTree(ArchiveImage(image), "", "", size_t(kArchiveSlotCount), dirs, &name);
    gFileError = saved;
    if (failed) *failed = std::move(name);
    return code;
}

namespace {
// Unsigned byte order of a folded name against the folded query.
inline int32_t compareFolded(const char* key, size_t keyLen, std::string_view q) {
    const int c = std::memcmp(key, q.data(), std::min(keyLen, q.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return keyLen == q.size() ? 0 : (keyLen < q.size() ? -1 : 1);
}
}  // namespace

int32_t FPKlookup(std::string_view name, uint32_t* index, int32_t slotNo) {
    if (slotNo < 0 || slotNo >= kArchiveSlotCount) return 0;
    const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(slotNo)];
    if (slot.entryCount == 0 || slot.entries.empty()) return 0;
    // Every key starts with the slot's prefix: the name must too, then the bisection compares
    // only the rest with the entries' names.
    const std::string& p = slot.foldedPrefix;
    if (name.size() < p.size()) return 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (lower(uint8_t(name[i])) != uint8_t(p[i])) return 0;
    const std::string_view rest = name.substr(p.size());
    if (rest.size() > 12) return 0;
    char q[12];
    for (size_t i = 0; i < rest.size(); ++i) q[i] = char(lower(uint8_t(rest[i])));
    const std::string_view query(q, rest.size());
    const auto cmp = [&](uint32_t i) {
        return compareFolded(&slot.foldedNames[size_t(i) * 12], slot.nameLengths[i], query);
    };
    uint32_t lo = 0, hi = slot.entryCount - 1, mid = hi / 2;
    while (lo < hi) {
        const int32_t c = cmp(mid);
        if (c == 0) break;
        if (c < 0) lo = mid + 1;
        else hi = mid;
        mid = lo + (hi - lo) / 2;
    }
    if (cmp(mid) != 0) return 0;
    if (index) *index = mid;
    return 1;
}

void FPKunmount(int32_t slotNo) {
    if (slotNo < 0 || slotNo >= kArchiveSlotCount) return;
    gPlatform.archiveSlots[size_t(slotNo)] = ArchiveSlot{};
}

void FPKunmountAll() {
    for (int32_t s = 0; s < kArchiveSlotCount; ++s) FPKunmount(s);
}

int32_t SYSmountArchives() {
    static constexpr const char* kAddOns[] = {"ZN4P_AD9.fpk", "ZN4P_AD8.fpk", "ZN4P_AD7.fpk",
                                              "ZN4P_AD6.fpk", "ZN4P_AD5.fpk", "ZN4P_AD4.fpk",
                                              "ZN4P_AD3.fpk", "ZN4P_AD2.fpk", "ZN4P_AD1.fpk"};
    static constexpr const char* kBase[] = {"ZN4P_Sys.fpk", "ZN4P_Grp.fpk", "ZN4P_Snd.fpk", "ZN4P_Vo1.fpk",
                                            "ZN4P_Bgm.fpk"};
    gPlatform.mountedSlots = 0;
    // Every pack is optional; once the 64 slots are used the rest are skipped. An absent one
    // is no fault, so the author sees one line of the packs that are there.
    std::string mounted;
    const auto mount = [&](const char* p, int32_t useAltFolder) {
        if (gPlatform.mountedSlots >= kArchiveSlotCount) return;
        const SYSquietMissing quiet;
        const int32_t n = FPKmount(p, useAltFolder, gPlatform.mountedSlots);
        gPlatform.mountedSlots += n;
        if (n > 0) mounted += std::string(mounted.empty() ? "" : " ") + p;
    };
    for (const char* p : kAddOns) mount(p, 0);
    for (const char* p : kBase) mount(p, 1);
    SYSdebugOut("Archives mounted: %s\n", mounted.empty() ? "none" : mounted.c_str());
    gFileError = kFileOk;
    return gPlatform.mountedSlots;
}

void SYSunmountArchives() { FPKunmountAll(); }
