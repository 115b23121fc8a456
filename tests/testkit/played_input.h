#pragma once
// Lines of scripted input (the runtime's --input) for the tests that play a game as a player
// would, and the checks of what such a play shows.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "testkit/frame.h"
#include "testkit/game_run.h"
#include "testkit/golden.h"

namespace testkit {

// A key pressed at PASS and released at the next; CODE as the Parts number keys ("0x1C").
std::string keyPress(int pass, const char* code);
// A mouse button ("left" or "right") pressed at PASS and released at the next.
std::string click(int pass, const char* button = "left");
// The pointer moved to (x, y) at PASS.
std::string pointer(int pass, int x, int y);

// The bundled games' progress as their README lists it: variables 1000 (the pages shown),
// 1001 (the last ending), 1002 (1 in the story) and, in the story, 342 (the page's window).
void expectProgress(const GameRun& r, int32_t pages, int32_t ending, int32_t inStory, int32_t window);

// Plays each input on a fresh copy of the bundled GAME for FRAMES passes with the debug output
// on, and expects it to end well, naming no file it lacks and no script error.
void expectNothingMissing(const std::string& game, std::initializer_list<std::string> inputs, int frames);

}  // namespace testkit
