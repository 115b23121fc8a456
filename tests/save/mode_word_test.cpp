// The script mode word's one writer: the running skip and auto follow their requests, a
// request raises the no-wait bit, a direct change leaves it as it is, and the stop requests
// end a run with its no-wait.
#include <gtest/gtest.h>

#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "platform/shared_state.h"
#include "save/mode_flags.h"

namespace {

struct Change {
    uint32_t before;
    uint32_t bits;
    ModeOp op;
    ModeBy by;
    uint32_t after;
};

TEST(ModeWord, TheRunningBitsFollowTheirRequests) {
    const uint32_t skip = kModeSkipRequested | kModeSkipping, autoRun = kModeAutoRequested | kModeAuto;
    const Change cases[] = {
        {0, kModeSkipRequested, ModeOp::Set, ModeBy::Request, skip | kModeRunning},
        {0, kModeAutoRequested, ModeOp::Set, ModeBy::Request, autoRun | kModeRunning},
        {0, kModeSkipping | kModeAuto, ModeOp::Replace, ModeBy::Request, 0},
        {skip | kModeRunning, kModeSkipRequested, ModeOp::Clear, ModeBy::Request, kModeRunning},
        // A request while a run is on raises the no-wait again, even one that clears it.
        {skip, kModeRunning, ModeOp::Clear, ModeBy::Request, skip | kModeRunning},
        {autoRun, kModeHeldSkip, ModeOp::Set, ModeBy::Request, autoRun | kModeHeldSkip | kModeRunning},
        // The input polling's end of the no-wait, the replay and the message settings leave it.
        {skip | kModeRunning, kModeRunning, ModeOp::Clear, ModeBy::Direct, skip},
        {skip, kModeReplay, ModeOp::Set, ModeBy::Direct, skip | kModeReplay},
        {autoRun, kModeStopAtChoice, ModeOp::Set, ModeBy::Direct, autoRun | kModeStopAtChoice},
        {skip | autoRun, autoRun, ModeOp::Clear, ModeBy::Direct, skip},
        {kModeFlagsStart | skip, kModeFlagsStart, ModeOp::Replace, ModeBy::Direct, kModeFlagsStart},
    };
    for (const Change& c : cases) {
        gScriptModeFlags = c.before;
        SYSsetModeFlags(c.bits, c.op, c.by);
        EXPECT_EQ(gScriptModeFlags, c.after) << std::hex << c.before << " " << c.bits;
    }
    gScriptModeFlags = kModeFlagsStart;
}

TEST(ModeWord, StopRequestsEndTheirRunAndItsNoWait) {
    gPlatform.input = InputState{};
    const uint32_t skip = kModeSkipRequested | kModeSkipping, autoRun = kModeAutoRequested | kModeAuto;
    gScriptModeFlags = kModeStopAuto | autoRun | skip | kModeRunning;
    SAVapplyStopRequests();
    EXPECT_EQ(gScriptModeFlags, skip);  // the skip still on does not raise the no-wait again
    gScriptModeFlags = kModeStopSkip | autoRun | skip | kModeRunning;
    SAVapplyStopRequests();
    EXPECT_EQ(gScriptModeFlags, autoRun);
    gScriptModeFlags = kModeFlagsStart;
}

}  // namespace
