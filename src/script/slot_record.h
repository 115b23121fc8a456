#pragma once
// A script slot's record: the module's image, its label hash and its decoded instructions.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled_image.h"
#include "script/decoded.h"

// Name hash: 4,096 bucket heads (only 0..4013 used), entries pushed at their bucket's head.
struct ScrNameHash {
    struct Entry {
        int32_t next;        // next entry in the bucket, -1 none
        int32_t nameOffset;  // into the owner's data area
        int32_t nameLength;
        int32_t value;
    };
    std::vector<Entry> entries;
    size_t capacity = 0;
    std::array<int32_t, 4096> heads{};
    void reset(size_t cap);
};

// Bucket of the identifier at the start of name (letters without case).
uint32_t SCRhashName(std::string_view name);
// Length of the identifier at the start of s: letters, digits, '_' and double-byte pairs.
size_t SCRidentLength(std::string_view s);

struct ScrLabelSite {
    int32_t nameOffset;
    int32_t target;
};

struct ScriptSlot {
    std::string baseName;  // the requested name cut at its extension; empty when free
    std::string path;      // the name as requested
    std::vector<char> source;
    ScrImage image;
    ScrNameHash labelHash;
    // Targets of constant label strings already looked up, one per instruction that jumps
    // (nameOffset -1: none yet); they hold for this image only, so setting another clears them.
    std::vector<ScrLabelSite> labelSites;
    // The image's instructions decoded for the interpreter, one per token and the end.
    ScrDecoded decoded;
    // A hash of the whole image, taken when it is set: a save tells by it whether a module is
    // the one it was made with.
    uint32_t fingerprint = 0;
    gsx::Fnv128 imageId{};  // the same in 128 bits
    // Bytes of its source the compile that made the image scanned to number lines (0 when it
    // was loaded compiled).
    uint64_t compileLineBytes = 0;

    bool inUse() const { return !baseName.empty(); }
    std::span<const char> data() const { return {image.data.data(), image.data.size()}; }
    int32_t tokenCount() const { return int32_t(image.tokens.size()); }
    // The text at a data offset, bounded by the data area ("" outside it).
    std::string_view text(int32_t offset) const;
};

inline constexpr int32_t kFixedSlots = 31;
inline constexpr int32_t kCacheSlots = 63;
