#include "script/command_args.h"

#include <array>

#include "script/command_table.h"

namespace {

struct KindsRow {
    int32_t index;
    std::string_view kinds;
};

constexpr KindsRow kRows[] = {
#define GSX_ARGS(i, kinds) {i, kinds},
#include "script/command_args.inc"
#undef GSX_ARGS
    {-1, ""},
};

constexpr std::array<std::string_view, kScrCommandCount> makeTable() {
    std::array<std::string_view, kScrCommandCount> t{};
    for (const KindsRow& r : kRows)
        if (r.index >= 0 && r.index < kScrCommandCount) t[size_t(r.index)] = r.kinds;
    return t;
}

constexpr std::array<std::string_view, kScrCommandCount> kTable = makeTable();

}  // namespace

std::string_view SCRargKinds(int32_t index) {
    return index >= 0 && index < kScrCommandCount ? kTable[size_t(index)] : std::string_view();
}
