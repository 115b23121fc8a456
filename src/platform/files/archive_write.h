#pragma once
// The authoring side of .fpk archives, for the packer (gsxpack) and the tests: builds an
// archive image from named items. An item whose data is itself an archive image, under a
// name ending in ".FPK", becomes a nested archive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PackItem {
    std::string name;  // CP932, 1 to 12 bytes, unique within the archive (any case)
    std::vector<uint8_t> data;
    bool scramble = false;  // stored scrambled with the current key 1 (flag bit 0)
};

// The archive image: header with prefix, the directory sorted as lookups expect, the data.
// Empty with *error set when a name is empty, too long or repeated, or the prefix too long.
std::vector<uint8_t> FPKbuildArchive(std::vector<PackItem> items, std::string_view prefix,
                                     std::string* error = nullptr);
