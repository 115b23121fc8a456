#pragma once
// Constant folding's half in the handlers: the pure operators and functions in a form that
// works on a stack the caller names, so the compiler folds on its own stack and touches no
// global the interpreter reads.
#include "script/args.h"
#include "script/script_types.h"

using ScrFoldFn = void (*)(ScrArgStack& s, ArgCursor& c);

// The fold form of handler h, or nullptr when h is not one of the engine's pure handlers
// (a command bound to anything else runs when the script does).
ScrFoldFn SCRfoldFor(ScrHandler h);
// The same for the handler bound to command index now, in constant time (the compiler's).
ScrFoldFn SCRfoldAt(int32_t index);
