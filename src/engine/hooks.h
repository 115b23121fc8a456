#pragma once
// Fills every lower room's hooks: each room's filler of the rooms below it, lowest first, then
// the command registry. The game's start does it; so does the main of the test programs over
// the engine, before their first test.
void ENGinstallHooks();
