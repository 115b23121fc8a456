/*
 * Answers how a command's handler reads its arguments, from the generated list in
 * command_args.inc. The list is expanded three times, each time with one macro making rows and the
 * other two making nothing, which gives the general kinds, the selector positions and the
 * sub-command kinds. The general kinds are spread at compile time into an array for lookup by
 * index; the other two tables are searched row by row.
 */
#include "script/command_args.h"

#include <array>

#include "platform/files/file_asks.h"
#include "script/command_table.h"

namespace {

struct KindsRow {
    int32_t index;
    std::string_view kinds;
};
struct SelectorRow {
    int32_t index, position;
    std::string_view kinds;  // of a value that picks no sub-command of its own
};
struct SubRow {
    int32_t index, value;
    std::string_view kinds;
};

#define GSX_SELECT(i, position, kinds)
#define GSX_SUB(i, value, kinds)
constexpr KindsRow kRows[] = {
#define GSX_ARGS(i, kinds) {i, kinds},
#include "script/command_args.inc"
#undef GSX_ARGS
    {-1, ""},
};
#define GSX_ARGS(i, kinds)
#undef GSX_SELECT
// The closing -1 row keeps the array from being empty. Looking up index -1 finds it and yields
// position -1, the same answer as for a command without a selector.
constexpr SelectorRow kSelectors[] = {
#define GSX_SELECT(i, position, kinds) {i, position, kinds},
#include "script/command_args.inc"
#undef GSX_SELECT
    {-1, -1, ""},
};
#define GSX_SELECT(i, position, kinds)
#undef GSX_SUB
constexpr SubRow kSubs[] = {
#define GSX_SUB(i, value, kinds) {i, value, kinds},
#include "script/command_args.inc"
#undef GSX_SUB
    {-1, 0, ""},
};
#undef GSX_ARGS
#undef GSX_SELECT

// A command without a row keeps an empty view, so a caller looping over its kinds checks nothing.
constexpr std::array<std::string_view, kScrCommandCount> makeTable() {
    std::array<std::string_view, kScrCommandCount> t{};
    for (const KindsRow& r : kRows)
        if (r.index >= 0 && r.index < kScrCommandCount) t[size_t(r.index)] = r.kinds;
    return t;
}

constexpr std::array<std::string_view, kScrCommandCount> kTable = makeTable();

const SelectorRow* selectorOf(int32_t index) {
    for (const SelectorRow& r : kSelectors)
        if (r.index == index) return &r;
    return nullptr;
}

}  // namespace

std::string_view SCRargKinds(int32_t index) {
    return index >= 0 && index < kScrCommandCount ? kTable[size_t(index)] : std::string_view();
}

int32_t SCRargSelector(int32_t index) {
    const SelectorRow* r = selectorOf(index);
    return r ? r->position : -1;
}

// A sub-command value with no row of its own gets the selector row's kinds.
std::string_view SCRargKindsOf(int32_t index, int32_t sub) {
    const SelectorRow* r = selectorOf(index);
    if (!r) return SCRargKinds(index);
    for (const SubRow& s : kSubs)
        if (s.index == index && s.value == sub) return s.kinds;
    return r->kinds;
}

bool SCRisFileKind(char kind) {
    switch (FileAsk(SCRplainFileKind(kind))) {
        case FileAsk::Picture:
        case FileAsk::Sound:
        case FileAsk::Music:
        case FileAsk::Movie:
        case FileAsk::DataTable:
        case FileAsk::Palette:
        case FileAsk::LineTable: return true;
    }
    return false;
}
