// Text tables and line tables from any bytes: the parsers never read outside their input,
// and what they return has whole records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "graphics/palette_tables.h"
#include "script/data_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first line is the format; the rest is the text.
    size_t split = 0;
    while (split < size && data[split] != '\n' && split < 64) ++split;
    const std::string format(reinterpret_cast<const char*>(data), split);
    const std::span<const uint8_t> text(data + (split < size ? split + 1 : size),
                                        size - (split < size ? split + 1 : size));
    const TableText t = TBLparseText(text, format);
    if (t.recordBytes > 0 && t.words.size() % size_t(t.recordBytes / 4) != 0) std::abort();
    const auto rows = TBLparseLTbl(std::span<const uint8_t>(data, size));
    if (rows.size() % 8 != 0) std::abort();
    return 0;
}
