#pragma once
// Carries positions through an edit as text tools do: the statements of a module as saved
// are aligned with its statements as they are now by a patience diff (runs the two share at
// their start and end, then statements that occur once on each side as anchors, in the
// longest order both keep, and the same again between each pair of anchors). A statement
// only maps when the alignment keeps it, so an inserted copy is never taken for the original.
// Blocks moved out of that order are matched after, by the statements in them that occur once.
#include <cstdint>
#include <span>
#include <vector>

// For each statement of was, the one of now it became, or -1 when the edit removed or changed it.
std::vector<int32_t> SAValignStatements(std::span<const uint64_t> was, std::span<const uint64_t> now);
