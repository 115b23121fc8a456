#pragma once
// Binds the handlers of KeyJump, KeyStsGet, KeyStsSet, KeyMouse, KeyReset, Mouse, MPos,
// MClip, MouseReset and CurCtrl in the command table (INPinit does it).
void INPbindCommands();
