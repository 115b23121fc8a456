#pragma once
// Cursor files: icon and cursor directories (.cur, .ico: BMP or PNG images) and animated
// cursors (RIFF "ACON" .ani). Files come from the game folder and are outside input: every
// size and offset is checked, images are at most 256 x 256, animations at most 256 frames
// and 1,024 steps.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CursorImage {
    int32_t width = 0, height = 0;
    int32_t hotX = 0, hotY = 0;
    std::vector<uint8_t> bgra;  // width * height pixels, B G R A, top row first
};

struct CursorFile {
    std::vector<CursorImage> frames;
    // The steps shown in turn (indices into frames) and each step's time in 1/60 s.
    // A still cursor has one step.
    std::vector<int32_t> sequence;
    std::vector<int32_t> jiffies;
};

// Parses a whole file (an ANI by its RIFF signature, else an icon or cursor directory).
// False with a reason when the data is not a cursor this system can show.
bool INPparseCursorFile(std::span<const uint8_t> data, CursorFile& out, std::string& error);
// One icon or cursor directory: the image nearest 32 x 32, deepest colours first.
bool INPparseCursorDirectory(std::span<const uint8_t> data, CursorImage& out, std::string& error);
