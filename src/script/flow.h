#pragma once
// Labels, jumps, calls, forced jumps and reserved jumps.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct CharRec;

struct ForceJumpEntry {
    int32_t task;
    uint32_t mask;
    int32_t values[9];  // kept for the script, not used by the engine
    char file[260];
    char label[256];
};

struct ReserveJumpEntry {
    int32_t kind;  // 0 free, 1 jump, 2 call
    int32_t task;
    char file[32];
    char label[256];
};


// The instruction a label names in a slot, or -1. An empty name gives the first label (or
// the start of the instructions). With show, a missing label shows its message box.
int32_t SCRfindLabel(int32_t slot, std::string_view label, bool show);
// Loads file and finds the label there; -1 when either is missing. On success *outSlot
// receives the slot.
int32_t SCRfindExtLabel(int32_t* outSlot, int32_t slotArg, std::string_view file, std::string_view label, bool show);
// The first label of a slot, or 0 (the start) when it has none.
int32_t SCRfirstLabel(int32_t slot);
// Moves task n to (file, label): its record is cleared and it runs there. Nothing changes
// when the module or label is missing. Returns the new instruction or -1.
int32_t SCRjumpCharExt(int32_t n, std::string_view file, std::string_view label);
// Calls (file, label) for task n, pushing its current position. -1 (and nothing pushed)
// on a full stack or a missing target.
int32_t SCRcallCharExt(int32_t n, std::string_view file, std::string_view label);
// A jump of the executing task to instruction ip of its current module, as Jump makes it.
void SCRjumpInModule(int32_t ip);
// The executing task's own module, as it was requested; the module entered last when no
// module runs. The module entered last may be another task's, whose Return ran before.
std::string SCRrunningModule();
// Copies a module name into a record's 32-byte field (cut to 31 bytes).
void SCRsetModuleName(CharRec& c, std::string_view name);
// Performs the raised forced jumps (once per frame, before the main task).
void SCRrunForcedJumps();
