#pragma once
// How each command's handler reads its arguments, by position: 'n' a number, 's' text, '?'
// either or not known, '-' not read. Worked out by running every handler over probe
// arguments (a test keeps command_args.inc in step with the handlers); the compiler warns of
// a text literal where a number is read, which the handler would drop for its preset.
#include <cstdint>
#include <string_view>

std::string_view SCRargKinds(int32_t index);
