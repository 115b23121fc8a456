#pragma once
// A fresh script engine and save room over a scratch game folder on the headless host,
// running short scripts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/le.h"
#include "graphics/rebuild_log.h"
#include "platform/files/scrambler.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/snapshot.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/save_time.h"
#include "testkit/rooms/save_room_vm.h"

// The save room's start and end inside a script engine with the save room's commands (or,
// for the simulation's tests, one with more rooms').
template <class Vm>
class SaveVmOver : public Vm {
protected:
    void startRooms() override {
        SAVinit();
        DXGLresetRebuildLog();
    }
    // A clock a test pinned goes with it.
    void stopRooms() override {
        SAVsetClockSource(nullptr);
        SAVinit();
    }
};
using SaveVm = SaveVmOver<testkit::SaveRoomVm>;

// A ring file image as the layout gives it, scrambled.
inline std::vector<uint8_t> ringFileImage(int32_t count, int32_t position, int32_t state) {
    std::vector<uint8_t> f(kRingFileSize, 0);
    for (int32_t e = 0; e < kRingEntries; ++e) {
        gsx::writeLE32(&f[kRingFileSnaps + size_t(e) * snap::kSize + snap::kVariables], uint32_t(100 + e));
        gsx::writeLE16(&f[kRingFileTimes + size_t(e) * 16], uint16_t(2000 + e));
    }
    gsx::writeLE32(&f[kRingFileCount], uint32_t(count));
    gsx::writeLE32(&f[kRingFileCount + 4], uint32_t(position));
    gsx::writeLE32(&f[kRingFileCount + 8], uint32_t(state));
    std::array<uint8_t, 8> magic;
    SAVmakeFileName(kSaveKindRing, &magic);
    std::memcpy(&f[4], magic.data(), 8);
    uint32_t sum = 0;
    for (size_t at = 12; at < kRingFilePlainSize; at += 4) sum += gsx::readLE32(&f[at]);
    gsx::writeLE32(&f[0], sum);
    uint32_t len = uint32_t(kRingFilePlainSize);
    EXPECT_EQ(FPKscramble(f.data(), f.size(), len), 1);
    EXPECT_EQ(len, kRingFileSize);
    return f;
}
