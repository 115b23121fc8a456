#include "sound/movie_archive.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/cp932.h"
#include "platform/files/files.h"
#include "platform/system/work_meter.h"

namespace {

// A plain entry through its own handle, which cannot read past the entry. The sound's thread
// and the main thread read at once: the lock keeps each seek with its read.
class EntryBytes final : public host::MovieBytes {
public:
    explicit EntryBytes(FileHandle h) : h_(std::move(h)) {}
    int64_t size() const override { return h_.size(); }
    int64_t readAt(int64_t pos, uint8_t* out, size_t n) override {
        if (pos < 0) return -1;
        if (pos >= int64_t(h_.size())) return 0;
        std::lock_guard g(lock_);
        // The decoder's reads are not a command's work, as a loose movie's are not.
        work::Uncounted decoding;
        if (!h_.seek(uint32_t(pos))) return -1;
        return h_.read({out, n});
    }

private:
    std::mutex lock_;
    FileHandle h_;
};

// The entry's plain bytes, loaded whole.
class BlockBytes final : public host::MovieBytes {
public:
    BlockBytes(uint8_t* block, uint32_t size) : block_(block), size_(size) {}
    int64_t size() const override { return size_; }
    int64_t readAt(int64_t pos, uint8_t* out, size_t n) override {
        if (pos < 0) return -1;
        if (pos >= int64_t(size_)) return 0;
        const size_t k = std::min(n, size_t(int64_t(size_) - pos));
        std::memcpy(out, block_.get() + pos, k);
        return int64_t(k);
    }

private:
    std::unique_ptr<uint8_t, FpkFree> block_;
    uint32_t size_;
};

}  // namespace

std::shared_ptr<host::MovieBytes> MOVarchiveBytes(const char* path, int32_t showBox) {
    const std::string_view name = path ? path : "";
    FileOpenInfo info;
    std::optional<FileHandle> h;
    {
        // Counted below as the load of the whole entry it stands for.
        work::Uncounted opening;
        h = FPKopen(name, 1, 1, showBox, &info);
    }
    if (!h) return nullptr;
    if (!info.scrambled && !gsx::equalsNoCase(FPKext(name), "FBX")) {
        work::charge(work::kFileOpen);
        work::chargeBytes(info.size);
        return std::make_shared<EntryBytes>(std::move(*h));
    }
    h.reset();
    uint32_t size = 0;
    uint8_t* block = FPKload(name, 1, 1, showBox, &size);
    if (!block) return nullptr;
    return std::make_shared<BlockBytes>(block, size);
}
