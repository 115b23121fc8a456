#pragma once
// How each command's handler reads its arguments, by position: 'n' a number, 's' text, '?'
// either or not known, '-' not read; a label or script looked up by its text ('l', 'm', 'L');
// a file name asked of a loader, by the loader's letter (platform/files/file_asks.h; in
// capitals when the handler reads '/' and ':' in it as '\'). Worked out by running every
// handler over probe arguments (the build's command_args target writes command_args.inc from
// the handlers, and a test fails while it is stale);
// the compiler warns of a text literal where a number is read, which the handler would drop
// for its preset, and the author's check looks for the files named.
#include <cstdint>
#include <string_view>

// Every sub-command's kinds together.
std::string_view SCRargKinds(int32_t index);
// The argument that picks the command's sub-command, or -1 when it has none.
int32_t SCRargSelector(int32_t index);
// The kinds sub-command `sub` reads (for a command with no sub-commands, SCRargKinds).
std::string_view SCRargKindsOf(int32_t index, int32_t sub);
// Whether a kind is a file name, and the same kind with '/' and ':' left as written.
bool SCRisFileKind(char kind);
inline char SCRplainFileKind(char kind) { return kind >= 'A' && kind <= 'Z' ? char(kind - 'A' + 'a') : kind; }
