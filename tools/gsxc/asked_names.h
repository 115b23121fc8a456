#pragma once
// The names a compiled command asks for when its arguments are literals: the pictures,
// sounds, music, voices, faces, movies, tables, palettes, scripts and labels a game must hold.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler.h"

enum class AskKind { Picture, Sound, Music, Voice, Face, Movie, DataTable, Palette, LineTable, Script, Label };

struct Asked {
    AskKind kind;
    std::string name;    // as the loader is given it (a label: its name)
    std::string module;  // a label in another script: that script's name as written, else ""
    bool otherModule = false;
    std::string command;  // the command or escape that asks, as written in the table
    // A name's argument written as a number: the command takes the text stored in the
    // variables from that one on (name holds the number).
    bool numeric = false;
    int32_t arg = -1;
    std::string written;    // the name as the script writes it, when the handler changes it
    bool optional = false;  // one of the engine's own files, which a game may leave out
    const std::string& shown() const { return written.empty() ? name : written; }
};

// How the use's handler reads its arguments (script/command_args.h), for the sub-command it
// is given when that is written out.
std::string_view argKindsOf(const ScrCommandUse& use);
// What the use asks for; names computed at run time are not known and not listed.
std::vector<Asked> askedNames(const ScrCommandUse& use);
// "picture", "sound", ...
const char* askKindName(AskKind k);
