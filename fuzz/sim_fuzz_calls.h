#pragma once
// Calls a command handler with integer arguments, as the interpreter would, for the
// simulation fuzz targets; and a small reader of the fuzz input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz_temp_dir.h"
#include "platform/system/environment.h"
#include "script/args.h"
#include "script/script_types.h"
#include "script/script_state.h"

namespace simfuzz {

inline void call(ScrHandler h, const int32_t* args, int32_t n) {
    if (n > 100) n = 100;
    gScript.argStack.depth = 0;
    gScript.args = &gScript.argStack;
    for (int32_t i = 0; i < n; ++i) SCRpushInt(args[i]);
    gScript.argStack.depth -= n;
    ArgCursor c{0, int8_t(n), 0, 0};
    h(c);
    gScript.argStack.depth = 0;
}

struct Input {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool more() const { return at < n; }
    uint8_t byte() { return at < n ? p[at++] : 0; }
    int32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
    // Mostly small numbers, variable numbers near both ends of the table, and now and then
    // anything at all.
    int32_t value() {
        switch (byte() & 7) {
            case 0: return word();
            case 1: return 4990 + int32_t(byte() % 20);
            case 2: return -int32_t(byte() % 4);
            case 3: return int32_t(byte()) * 16;
            default: return int32_t(byte() % 32);
        }
    }
};

inline void setUpOnce(const char* name) {
    static bool done = false;
    if (done) return;
    done = true;
    SYSinitEnvironment(fuzztmp::folder(name));
}

}  // namespace simfuzz
