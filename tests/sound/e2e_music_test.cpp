// Music through the runtime binary: MPlay of an Ogg piece sounds as oggdec decodes it, and a
// second MPlay of the playing piece does not restart it.
#include "sound_fixture.h"
#include "testkit/game_run.h"

namespace soundtest {
namespace {

TEST(E2eMusic, MPlayPlaysTheDecodedPieceOnceThrough) {
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "Sound");
    const auto sh = testkit::run("cd '" + dir.path().string() +
                                 "' && sox -D -n -r 44100 -b 16 -c 2 t.wav synth 0.6 sine 300:900 vol 0.3 && "
                                 "oggenc -Q -q 2 -o Sound/bgm01.ogg t.wav && oggdec -Q -o ref.wav Sound/bgm01.ogg");
    ASSERT_EQ(sh.status, 0) << sh.output;
    const auto ref = readWav16(testkit::readFile(dir / "ref.wav"));
    ASSERT_GT(ref.size(), 8u);
    testkit::writeFile(dir / "_system.gks",
                       ":start\n"
                       "IFileSet 6, \"Sound\\\\bgm01\"\n"
                       "MPlay 3, \"bgm01\", -1, -1, 100, 100\n"
                       "@5 = -7\nMGetPos 3, 5\n"
                       "Wait 10\n"
                       "MPlay 3, \"bgm01\", -1, -1, 100, 100\n"
                       "MGetPos 3, 6\n"
                       "MGetPos 40, 7\n"
                       ":idle\nWait 1\nJump \"idle\"\n");
    const auto r = testkit::play(dir.path(), {.frames = 90, .audio = true});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto got = readWav16(r.audio);
    // The first non-silent frame starts the piece; from there it plays through unbroken.
    size_t at = 0;
    while (at * 2 + 1 < got.size() && got[at * 2] == 0 && got[at * 2 + 1] == 0) ++at;
    size_t lead = 0;
    while (lead * 2 + 1 < ref.size() && ref[lead * 2] == 0 && ref[lead * 2 + 1] == 0) ++lead;
    ASSERT_GE(at, lead);
    at -= lead;
    ASSERT_LE((at * 2) + ref.size(), got.size());
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(got[at * 2 + i], ref[i]) << "sample " << i;
    // Then silence: the piece does not loop and was not started again.
    for (size_t i = at * 2 + ref.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
    ASSERT_EQ(r.varsBytes, 20000u);  // the dump is there
    auto var = [&](size_t i) { return r.vars[i]; };
    EXPECT_GE(var(5), 0);
    EXPECT_GE(var(6), 0);
    EXPECT_EQ(var(7), 0);  // channel outside 0-31: nothing written
}

}  // namespace
}  // namespace soundtest
