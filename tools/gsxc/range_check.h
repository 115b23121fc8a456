#pragma once
// Numbers a command is given as literals that lie outside what the runtime holds: a sound
// channel, a character, a surface, a save slot, a speaker's name, the entries of a palette
// table the script allocates. The runtime does nothing with them, or something else.
#include <string>
#include <vector>

#include "flow_check.h"
#include "script/compiler.h"

std::vector<FlowSlip> rangeSlips(const std::vector<ScrCommandUse>& uses);
