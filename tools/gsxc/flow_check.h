#pragma once
// The slips of a script's flow a compile can see without running it: structured blocks
// opened and not closed (or closed with none open), pages started and not ended (or ended
// with none started), and a character task that comes to a Return with no call. Uses and
// labels are placed alike: by line in a source, by instruction in a compiled script.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "script/compiler.h"

struct FlowSlip {
    size_t use;  // the use it is reported at
    std::string message;
};

// Labels (folded) by their place, in order of it.
using FlowLabels = std::vector<std::pair<int32_t, std::string>>;
// placeOf(i): where use i is, for a message that names it ("line 12", "start+3").
using PlaceOf = std::function<std::string(size_t)>;

// If2, Else and EndIf; Switch, Case and EndSwitch: each closer has its opener, and each
// opener is closed by the end of the script.
std::vector<FlowSlip> blockSlips(const std::vector<ScrCommandUse>& uses, const PlaceOf& placeOf);

// Going down the script, a page is started and then ended before the next starts, before a
// the game ends, or a routine that started it returns; an IPageEnd ends a page started. A
// label is reached in the states of this script's jumps and calls to it and of the way down
// into it; one reached only from another script holds no page. The ways of a block each
// count; where the ways differ the state is not known until the next page command.
std::vector<FlowSlip> pageSlips(const std::vector<ScrCommandUse>& uses, const FlowLabels& labels,
                                const PlaceOf& placeOf);

// From each label this script's CAnime starts a character task at, down the script: a
// Return or CallPop met before a jump, an end or a label something names has no call to go
// back to (the runtime shows "Call stack under.").
std::vector<FlowSlip> taskReturnSlips(const std::vector<ScrCommandUse>& uses, const FlowLabels& labels,
                                      const PlaceOf& placeOf);
