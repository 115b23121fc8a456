#pragma once
// The engine fills every lower room's hooks with the rooms above it. The game's start does
// it; so does every test program before its first test.
void ENGinstallHooks();
