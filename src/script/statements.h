#pragma once
// The statements of a compiled image in order, as a load after an edit compares a module as
// it was saved with the module as it is now: each label, and each statement (its instructions
// up to its statement end), with a hash of its whole text. Commands are hashed without their
// source positions and strings by their text, so a statement reads the same wherever an edit
// moved it, and only the same. Its shape is the same hash with each text that names a label
// of the module (the whole text, as a jump or a call names one) left out, and every label of
// one shape; beside it the labels those texts name, so that a statement that differs only by
// the name of a label renamed with it can be told from one that goes elsewhere.
#include <cstdint>
#include <vector>

struct ScriptSlot;

struct ScrStatement {
    uint64_t hash;
    uint64_t shape;
    int32_t start;     // its first instruction
    int32_t length;    // its instructions; 0 for a label
    int32_t firstRef;  // its labels named, in the list of them: from here up to the next
                       // statement's firstRef (the last's: up to the list's end)
    bool opensPage;    // it holds an IPageStart
};

// With refs, the labels each statement names, in order, as the index of the first label
// statement standing where that label does.
std::vector<ScrStatement> SCRstatements(const ScriptSlot& s, std::vector<int32_t>* refs = nullptr);
// The shape every label has.
uint64_t SCRlabelShape();

// Whether a task or a return may stand at instruction ip: the module's start or end, a label,
// the start of a statement, or right after the last command of one (where a wait or a call
// leaves it). Anywhere else an operand run or an unfinished statement would be cut in two.
bool SCRisStatementBoundary(const ScriptSlot& s, int32_t ip);
