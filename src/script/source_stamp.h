#pragma once
// What a compiled file that the loader wrote was compiled from, kept beside it. File times
// alone miss edits made in the same clock tick as the compile and sources copied in with
// their old times kept; the stamp compares the source's size and content instead.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct ScrSourceStamp {
    char magic[4];  // "GSXS"
    uint32_t sourceSize;
    uint64_t sourceHash;
    // The compiled file the stamp speaks for: another tool may replace that file later.
    uint32_t compiledSize;
    uint32_t reserved;
    uint64_t compiledHash;
};
static_assert(sizeof(ScrSourceStamp) == 32);
static_assert(offsetof(ScrSourceStamp, sourceSize) == 4 && offsetof(ScrSourceStamp, sourceHash) == 8);
static_assert(offsetof(ScrSourceStamp, compiledSize) == 16 && offsetof(ScrSourceStamp, compiledHash) == 24);

// 64-bit FNV-1a over the bytes.
uint64_t SCRcontentHash(std::span<const uint8_t> bytes);
ScrSourceStamp SCRmakeStamp(std::span<const uint8_t> source, std::span<const uint8_t> compiled);
// The stamp read from its stored bytes; nothing when they are not one.
std::optional<ScrSourceStamp> SCRparseStamp(std::span<const uint8_t> bytes);
// Whether the stamp was written for exactly these compiled bytes.
bool SCRstampSpeaksFor(const ScrSourceStamp& stamp, std::span<const uint8_t> compiled);
bool SCRstampMatchesSource(const ScrSourceStamp& stamp, std::span<const uint8_t> source);
