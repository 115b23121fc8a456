#pragma once
// Where the running pass stands, asked from another thread (the window's, for its box of a
// game not answering). The runner answers at its next count of work or command run by a
// handler, on its own thread, so that only it reads the script slots.
#include <atomic>
#include <string>

extern std::atomic<bool> gScrWhereAsked;

// "NAME.gks:LINE: STATEMENT" (the statement in CP932), or "" when the runner did not answer
// within waitMs (it is inside one command that runs long).
std::string SCRwherePass(int waitMs);
// The runner's thread: names the command at ip of the slot for the one who asked.
void SCRanswerWhere(int32_t slot, int32_t ip);
