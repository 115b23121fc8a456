#pragma once
// Binds the handlers of KeyJump, KeyStsGet, KeyStsSet, KeyMouse, KeyReset, Mouse, MPos,
// MClip, MouseReset and CurCtrl in the command table (the script engine's start does it).
void INPbindCommands();
