#pragma once
// The statements of a compiled image in order, as a load after an edit compares a module as
// it was saved with the module as it is now: each label, and each statement (its instructions
// up to its statement end), with a hash of its whole text. Commands are hashed without their
// source positions and strings by their text, so a statement reads the same wherever an edit
// moved it, and only the same.
#include <cstdint>
#include <vector>

struct ScriptSlot;

struct ScrStatement {
    uint64_t hash;
    int32_t start;   // its first instruction
    int32_t length;  // its instructions; 0 for a label
    bool opensPage;  // it holds an IPageStart
};

std::vector<ScrStatement> SCRstatements(const ScriptSlot& s);

// Whether a task or a return may stand at instruction ip: the module's start or end, a label,
// the start of a statement, or right after the last command of one (where a wait or a call
// leaves it). Anywhere else an operand run or an unfinished statement would be cut in two.
bool SCRisStatementBoundary(const ScriptSlot& s, int32_t ip);
