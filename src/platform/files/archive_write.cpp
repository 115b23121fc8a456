/*
 * Builds the whole archive image in memory, or returns an empty vector and sets the message at the
 * first check that fails. Names and prefix are checked and the items sorted before a byte is laid
 * out. The header and a zeroed directory then go down at their final size, and a single pass
 * appends the items' data while filling in their entries.
 */
#include "platform/files/archive_write.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "platform/files/archive.h"
#include "platform/files/scrambler.h"

std::vector<uint8_t> FPKbuildArchive(std::vector<PackItem> items, std::string_view prefix, std::string* error) {
    const auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<uint8_t>{};
    };
    if (prefix.size() > kArchivePrefixMax || prefix.find('\0') != std::string_view::npos)
        return refuse("prefix too long");
    for (const PackItem& it : items)
        if (it.name.empty() || it.name.size() > 12 || it.name.find('\0') != std::string::npos)
            return refuse("entry name must be 1 to 12 bytes: '" + it.name + "'");
    // Equal names become neighbours here, so the loop below finds repeats by comparing adjacent
    // items; names differing only in case count as equal.
    std::stable_sort(items.begin(), items.end(),
                     [](const PackItem& a, const PackItem& b) { return FPKcompareNames(a.name, b.name) < 0; });
    for (size_t i = 1; i < items.size(); ++i)
        if (FPKcompareNames(items[i - 1].name, items[i].name) == 0)
            return refuse("entry name repeated: '" + items[i].name + "'");

    const uint32_t headerSize = uint32_t(20 + prefix.size() + 1);
    // With a 5-byte prefix and two items the header takes 26 bytes, and the first data lands at 26
    // + 48 = 74.
    uint64_t pos = headerSize + uint64_t(items.size()) * sizeof(ArchiveEntry);
    std::vector<uint8_t> out(size_t(pos), 0);
    std::memcpy(out.data(), kArchiveMagic, 4);
    std::memcpy(out.data() + 4, kArchiveVersion, 4);
    gsx::writeLE32(out.data() + 8, headerSize);
    gsx::writeLE32(out.data() + 12, uint32_t(items.size()));
    std::memcpy(out.data() + 20, prefix.data(), prefix.size());
    for (size_t i = 0; i < items.size(); ++i) {
        PackItem& it = items[i];
        // Scrambling comes first because the size and the next offset are taken from the stored
        // bytes.
        if (it.scramble && !FPKscramble(it.data)) return refuse("entry too large to scramble: '" + it.name + "'");
        if (pos + it.data.size() > UINT32_MAX) return refuse("archive larger than 4 GiB");
        // Taken afresh for each item, since the insert below may move the buffer.
        uint8_t* e = out.data() + headerSize + i * sizeof(ArchiveEntry);
        gsx::writeLE32(e, it.scramble ? 1 : 0);
        gsx::writeLE32(e + 4, uint32_t(pos));
        gsx::writeLE32(e + 8, uint32_t(it.data.size()));
        std::memcpy(e + 12, it.name.data(), it.name.size());
        out.insert(out.end(), it.data.begin(), it.data.end());
        pos += it.data.size();
    }
    return out;
}
