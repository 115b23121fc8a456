#pragma once
// Binds every room's command handlers into the command table; the script engine's start
// runs it, so a fresh engine always has the whole vocabulary.
void SCRbindRoomHandlers();
