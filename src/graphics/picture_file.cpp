#include "graphics/picture_file.h"

#include "platform/files/files.h"
#include "platform/files/resolver.h"

bool DXGLresolvePicture(const std::string& name, std::string& resolved) {
    char out[260];
    uint32_t flags = 0;
    if (!FPKresolve(out, sizeof out, &flags, name, "Graph", kResolveStandard)) return false;
    resolved = out;
    return true;
}

bool DXGLreadPicture(const std::string& resolved, std::vector<uint8_t>& bytes) {
    uint32_t size = 0;
    // No box: a missing picture is reported by the loader, and the loader thread never shows one.
    uint8_t* block = FPKload(resolved, 1, 1, 0, &size);
    if (!block) return false;
    bytes.assign(block, block + size);
    FPKfree(block);
    return true;
}
