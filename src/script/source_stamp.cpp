/*
 * Makes, reads and compares the stamp that ties a compiled file to its source, holding each side
 * as a size and a content hash. A match with the source tells something about a compiled file only
 * if SCRstampSpeaksFor accepts that file too.
 */
#include "script/source_stamp.h"

#include <cstring>

#include "common/le_record.h"

namespace {
constexpr char kStampMagic[4] = {'G', 'S', 'X', 'S'};
}

uint64_t SCRcontentHash(std::span<const uint8_t> bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const uint8_t c : bytes) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

ScrSourceStamp SCRmakeStamp(std::span<const uint8_t> source, std::span<const uint8_t> compiled) {
    // Zeroed first, so reserved has a fixed value.
    ScrSourceStamp s{};
    std::memcpy(s.magic, kStampMagic, 4);
    s.sourceSize = uint32_t(source.size());
    s.sourceHash = SCRcontentHash(source);
    s.compiledSize = uint32_t(compiled.size());
    s.compiledHash = SCRcontentHash(compiled);
    return s;
}

std::optional<ScrSourceStamp> SCRparseStamp(std::span<const uint8_t> bytes) {
    // The exact size is checked before the record is read from the bytes.
    if (bytes.size() != sizeof(ScrSourceStamp)) return std::nullopt;
    ScrSourceStamp s{};
    gsx::loadRecordLE(s, bytes.data());
    if (std::memcmp(s.magic, kStampMagic, 4) != 0) return std::nullopt;
    return s;
}

bool SCRstampSpeaksFor(const ScrSourceStamp& stamp, std::span<const uint8_t> compiled) {
    // Sizes first: a difference there saves hashing the content.
    return stamp.compiledSize == compiled.size() && stamp.compiledHash == SCRcontentHash(compiled);
}

bool SCRstampMatchesSource(const ScrSourceStamp& stamp, std::span<const uint8_t> source) {
    return stamp.sourceSize == source.size() && stamp.sourceHash == SCRcontentHash(source);
}
