// Script sources from outside: compiling always ends, and what it writes passes the loader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScrImage img;
    SCRcompile(0, std::string_view(reinterpret_cast<const char*>(data), size), img);
    const auto bytes = SCRbuildImage(img, gScrSignature);
    ScrImage back;
    std::string why;
    if (SCRparseImage(bytes, gScrSignature, back, why) != ScrImageStatus::Ok) __builtin_trap();
    return 0;
}
