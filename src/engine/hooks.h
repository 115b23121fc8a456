#pragma once
// The engine fills every lower room's hooks with the rooms above it. The game's start does
// it; so does the main of the test programs over the engine, before their first test.
void ENGinstallHooks();
