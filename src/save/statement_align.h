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

// One side of a match of statements that may differ only by the labels they name: each
// statement's shape, its length (0 a label), and the label statements it names
// (refs[refStart[i]] on up to refStart[i + 1]).
struct NamedStatements {
    std::span<const uint64_t> shapes;
    std::span<const int32_t> lengths;
    std::span<const int32_t> refStart;
    std::span<const int32_t> refs;
};
// Where match left statements of was unmatched between two it kept (or the ends), those of
// the same stretch of now are aligned by their shapes: a label so met was renamed where it
// stood, and a statement so met is kept when each label it names became the one its new self
// names. Nothing when no label of was went unmatched.
void SAVmatchRenamed(const NamedStatements& was, const NamedStatements& now, std::vector<int32_t>& match);
