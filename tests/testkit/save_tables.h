#pragma once
// The save room's tables of listed surfaces and info files as the graphics room reads them
// through gGraphicsHooks, for tests that link no room above graphics. While one lives the
// hooks read it, as the engine's read the save room's own; its end puts the hooks back. One
// at a time.
#include <array>
#include <cstdint>

#include "graphics/graphics_hooks.h"
#include "graphics/rebuild_log.h"

namespace testkit {

struct SaveTables {
    SaveTables();
    ~SaveTables();
    SaveTables(const SaveTables&) = delete;
    SaveTables& operator=(const SaveTables&) = delete;

    // Listing i: 0 free, else a surface number + 1.
    std::array<int32_t, kSurfListings> iSurfSet{};
    // Entry k of the info-file table: its key (0 unused) and its 32-byte name.
    std::array<int32_t, kInfoFiles> iFileKeys{};
    std::array<std::array<char, 32>, kInfoFiles> iFileNames{};

private:
    GraphicsHooks saved_{};
};

}  // namespace testkit
