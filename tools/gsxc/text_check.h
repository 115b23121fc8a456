#pragma once
// The slips of a source's own text that its compile cannot name: an escape of the message
// text misspelled (taken for text, or for a shorter escape), an escape's arguments left
// open, and a lone backslash in a text argument where a folder separator was meant.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextSlip {
    int32_t line;
    std::string message;
    // What the compile says on that line is this slip seen from inside: the slip is told in
    // its place.
    bool replacesCompile = false;
    // A name the compile changes (a lone backslash dropped): what is missing under it is this slip.
    bool changesName = false;
};

std::vector<TextSlip> textSlips(std::string_view source);

// The escape of the table nearest to name ("\\Fase(" gives "\\Face("), or "" when none is
// near.
std::string nearestEscape(std::string_view name);
