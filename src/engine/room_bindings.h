#pragma once
// The command registry: binds every room's command handlers into the command table. The
// script engine's start (SCRvmInit) runs it through gScriptHooks, so a fresh engine always
// has the whole vocabulary.
void ENGbindRoomHandlers();
