#pragma once
// The command a task is running a handler for, so that what a handler asks for and does not
// get can be reported with the script line that asked.
#include <cstdint>
#include <string>
#include <string_view>

struct ScriptSlot;

struct ScrAsker {
    int32_t slot = 0;  // the script slot of the command, 0 while no handler runs
    int32_t ip = -1;   // its instruction index
};

// Where the command being handled was written: "NAME.gks:LINE" when the script's source text
// is at hand, else "NAME.gks, label L" (the label it lies under) or "NAME.gks, instruction N"
// before the first label; "" when no handler runs (the engine's own work).
std::string SCRaskedAt();
// The same for any instruction of a slot; statement, when given, gets the statement's source
// text from its line start to the end of its line ("" without a source).
std::string SCRplaceOf(int32_t slot, int32_t ip, std::string* statement = nullptr);
// The label an instruction lies under ("" before the first).
std::string_view SCRlabelAt(const ScriptSlot& s, int32_t ip);
// The 1-based line of the statement a command's source position (its line start) stands for.
int32_t SCRsourceLine(std::string_view source, int32_t pos);
