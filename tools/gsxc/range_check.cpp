/*
 * Checks the literal numbers of a script's commands against fixed bounds and against the palette
 * tables the script itself allocates. rangeSlips goes through the uses once, in order: each use is
 * held against the rows of kRanges, then a PalAlloc is remembered for the PalGet uses that follow
 * it. A computed argument has no value here, so it is passed over without a message. Each slip
 * carries the index of its use, by which the caller finds the line.
 */
#include "range_check.h"

#include <map>
#include <string_view>

#include "compositor/surface_record.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "sound/dsl.h"
#include "text/speakers.h"

namespace {

// One row bounds one argument, counted from 0; a command with two bounded arguments, such as
// \Name(, has two rows and can give two slips.
struct Range {
    std::string_view command;
    size_t arg;
    int32_t low, high;  // inclusive
    const char* what;   // "channel", with the range said after it
    const char* held;   // what the runtime holds, for the message
    const char* does;   // what the command then does
};

// The runtime's own tables give the bounds.
const int32_t kLastChannel = kDslChannels - 1;
const int32_t kLastChar = kCharCount - 1;
const int32_t kLastSurface = kSurfCount - 1;
// The slot count comes from the array's type, so the bound follows the save record when its size
// changes.
const int32_t kLastSlot = int32_t(std::tuple_size_v<decltype(gSave.slotDates)>) - 1;
const int32_t kLastSpeaker = kSpeakers - 1;
constexpr int32_t kLastSpeakerName = 7;  // each speaker holds eight names

const Range kRanges[] = {
    {"PcmPlay", 0, 0, kLastChannel, "channel", "the sound channels", "plays nothing"},
    {"PcmLoad", 0, 0, kLastChannel, "channel", "the sound channels", "loads nothing"},
    {"PcmLPlay", 0, 0, kLastChannel, "channel", "the sound channels", "plays nothing"},
    {"PcmStop", 0, -1, kLastChannel, "channel", "the sound channels (or -1, all)", "stops nothing"},
    {"PcmVol", 0, 0, kLastChannel, "channel", "the sound channels", "changes nothing"},
    {"CShow", 0, 0, kLastChar, "character", "the characters", "shows nothing"},
    {"CMake", 0, 0, kLastChar, "character", "the characters", "makes nothing"},
    {"CPos", 0, 0, kLastChar, "character", "the characters", "moves nothing"},
    {"CAnime", 0, 0, kLastChar, "character", "the characters", "starts no task"},
    {"CExtAnime", 0, 0, kLastChar, "character", "the characters", "starts no task"},
    {"SMake", 0, 0, kLastSurface, "surface", "the surfaces", "makes nothing"},
    {"LoadPic", 0, 0, kLastSurface, "surface", "the surfaces", "loads nothing"},
    {"ISave", 0, 0, kLastSlot, "save slot", "the save slots", "writes a slot of another number"},
    {"ILoad", 0, 0, kLastSlot, "save slot", "the save slots", "reads a slot of another number"},
    {"\\Name(", 0, 0, kLastSpeakerName, "name", "a speaker's names", "prints nothing"},
    {"\\Name(", 1, 0, kLastSpeaker, "speaker", "the speakers", "prints nothing"},
    {"\\NameR(", 0, 0, kLastSpeakerName, "name", "a speaker's names", "prints nothing"},
    {"\\NameR(", 1, 0, kLastSpeaker, "speaker", "the speakers", "prints nothing"},
};

// Sets v only when it returns true; a missing argument counts as not literal, so callers may ask
// for one past the end.
bool literal(const ScrCommandUse& u, size_t i, int32_t& v) {
    if (i >= u.args.size() || u.args[i].tag != kTagInt) return false;
    v = u.args[i].value;
    return true;
}

}  // namespace

std::vector<FlowSlip> rangeSlips(const std::vector<ScrCommandUse>& uses) {
    std::vector<FlowSlip> out;
    // Filled as the walk goes, so a PalGet is judged by the latest literal PalAlloc of its table
    // before it, and not at all when there is none.
    std::map<int32_t, int32_t> palettes;  // table, entries, as the script allocates them
    for (size_t i = 0; i < uses.size(); ++i) {
        const ScrCommandUse& u = uses[i];
        const std::string_view cmd = gScrCommands[size_t(u.index)].name;
        int32_t v = 0;
        for (const Range& r : kRanges) {
            // The order matters: v is this row's value only once literal has succeeded. With both
            // bounds inclusive, -1 passes for PcmStop, whose low is -1, but is a slip for PcmPlay.
            if (r.command != cmd || !literal(u, r.arg, v) || (v >= r.low && v <= r.high)) continue;
            // A save slot with the quick-save ring's bit names the ring.
            if ((cmd == "ISave" || cmd == "ILoad") && (uint32_t(v) & kRingSlotBit)) continue;
            out.push_back({i, std::string(cmd) + ": " + r.what + " " + std::to_string(v) + " is outside " +
                                  std::to_string(r.low) + " to " + std::to_string(r.high) + ", " + r.held +
                                  "; the command " + r.does + ": give a number in that range"});
        }
        int32_t table = 0, entries = 0, start = 0, count = 0;
        if (cmd == "PalAlloc" && literal(u, 0, table) && literal(u, 1, entries)) palettes[table] = entries;
        // The end is summed in 64 bits, since two large literals would overflow an int32_t. In a
        // table of 256 entries, start 250 with count 6 ends at 256 and passes; count 10 gives 260,
        // told as entries 250 to 259 against 0 to 255.
        if (cmd == "PalGet" && literal(u, 0, table) && literal(u, 1, start) && literal(u, 2, count)) {
            const auto it = palettes.find(table);
            if (it != palettes.end() && (start < 0 || count < 0 || int64_t(start) + count > it->second))
                out.push_back({i, "PalGet: entries " + std::to_string(start) + " to " +
                                      std::to_string(int64_t(start) + count - 1) + " of palette table " +
                                      std::to_string(table) + ", which PalAlloc made of " + std::to_string(it->second) +
                                      " entries (0 to " + std::to_string(it->second - 1) + "): read within the table"});
        }
    }
    return out;
}
