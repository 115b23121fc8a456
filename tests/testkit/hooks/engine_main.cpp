// The main of the test programs that run the rooms as the game does: the engine's hooks are
// filled before the first test, as the game's start fills them.
#include <gtest/gtest.h>

#include "engine/hooks.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ENGinstallHooks();
    return RUN_ALL_TESTS();
}
