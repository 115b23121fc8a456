// Cursor files are outside input: any bytes parse or are refused, within their bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/cursor_file.h"

// Parses the input as a cursor file and traps if an accepted one breaks what its users may rely
// on; a refusal is a normal result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CursorFile f;
    std::string error;
    if (INPparseCursorFile({data, size}, f, error)) {
        for (const CursorImage& img : f.frames) {
            if (img.bgra.size() != size_t(img.width) * size_t(img.height) * 4) __builtin_trap();
            if (img.hotX < 0 || img.hotY < 0 || img.hotX >= img.width || img.hotY >= img.height) __builtin_trap();
        }
        // Each step pairs a frame index with a duration, so the lists match in length.
        if (f.sequence.empty() || f.sequence.size() != f.jiffies.size()) __builtin_trap();
        for (int32_t s : f.sequence)
            if (s < 0 || size_t(s) >= f.frames.size()) __builtin_trap();
    }
    return 0;
}
