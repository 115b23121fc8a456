#pragma once
// Whether a file the game holds is one the runtime can play or show: its header read as the
// loader of its kind reads it.
#include <cstdint>
#include <span>
#include <string>

#include "asked_names.h"

// Why the runtime would refuse the bytes of a file of that kind found under path (its
// extension picks the format), or "" when it would take them.
std::string whyUnusable(AskKind kind, const std::string& path, std::span<const uint8_t> bytes);
