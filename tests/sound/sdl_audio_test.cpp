// The SDL backend's real callback path, written to a file by SDL's disk audio driver.
#include <cstdlib>
#include <thread>

#include "host/sdl/sdl_host.h"
#include "sound_fixture.h"
#include "platform/platform_state.h"

namespace soundtest {
namespace {

TEST(SdlAudio, CallbackMixesWhatPlays) {
    testkit::TempDir dir;
    const std::string raw = (dir / "out.raw").string();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::string error;
    auto h = host::makeSdlHost(error);
    if (!h) GTEST_SKIP() << "no SDL: " << error;
    host::install(std::move(h));
    gPlatform.moduleDir = dir.path().string();
    const auto s = noise(8820, 11, 30000);
    testkit::writeFile(dir / "a.wav", makeWav(16, 2, 44100, s));
    ASSERT_EQ(DSLcreate(&host::display(), 0x800), 1);
    ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
    ASSERT_EQ(DSLplay(0, 0), 1);
    // A one-shot of 0.2 s: wait on the real clock until the callback has played it out.
    for (int i = 0; i < 300 && DSLgetPosition(0) != -1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(DSLgetPosition(0), -1);
    DSLrelease();
    host::uninstall();
    gPlatform.moduleDir.clear();
    const std::string bytes = testkit::readFile(raw);
    const auto* o = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t n = bytes.size() / 2;
    size_t at = n;
    for (size_t i = 0; i + s.size() <= n; i += 2)
        if (o[i] == s[0] && o[i + 1] == s[1] && o[i + 2] == s[2]) {
            at = i;
            break;
        }
    ASSERT_LT(at, n) << "the sound is not in the device output (" << n << " samples)";
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(o[at + i], s[i]) << i;
    for (size_t i = 0; i < at; ++i) ASSERT_EQ(o[i], 0);
}

}  // namespace
}  // namespace soundtest
