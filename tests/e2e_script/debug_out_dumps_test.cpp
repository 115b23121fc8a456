// The debug output only reports: with GSX_DEBUG_OUT on, a headless run gives the same variable,
// frame and audio dumps as with it off, whether the game holds its scripts' sources, the
// compiled files the runtime wrote from them, or both, on a first run and on a second. A loop
// asking for files that are not there (each ask reported with the line that asked, which a
// compiled script finds by reading its source) and a bundled game played with scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

struct Dumps {
    std::vector<int32_t> vars;
    std::string frame, audio, output;
};

Dumps playOnce(const fs::path& game, const fs::path& scratch, int frames, const std::string& input, bool debug) {
    const auto r = testkit::play(game, {.frames = frames,
                                        .input = input,
                                        .frame = true,
                                        .audio = true,
                                        .prefix = debug ? "GSX_DEBUG_OUT=1 " : "env -u GSX_DEBUG_OUT ",
                                        .scratch = scratch,
                                        .timeoutSeconds = 120});
    EXPECT_EQ(r.status, 0) << r.output;
    return {r.vars, r.png, r.audio, r.output};
}

// Every script source of the game folder (the compiled files stay).
void removeSources(const fs::path& game) {
    std::vector<fs::path> sources;
    for (const auto& e : fs::recursive_directory_iterator(game))
        if (e.is_regular_file() && e.path().extension() == ".gks") sources.push_back(e.path());
    for (const auto& p : sources) fs::remove(p);
}

bool holdsCompiled(const fs::path& game) {
    for (const auto& e : fs::recursive_directory_iterator(game))
        if (e.is_regular_file() && e.path().extension() == ".gkx") return true;
    return false;
}

// The game played four times in a copy of its own, with the debug output on or off: from its
// sources alone (the runtime writes their compiled files), from both, then, the sources
// removed, from the compiled files alone, twice.
std::vector<Dumps> playLayouts(const fs::path& original, int frames, const std::string& input, bool debug) {
    testkit::TempDir out;
    const fs::path game = out / "game";
    fs::copy(original, game, fs::copy_options::recursive);
    fs::remove_all(game / "ScrBin");
    std::vector<Dumps> d;
    d.push_back(playOnce(game, out.path(), frames, input, debug));
    EXPECT_TRUE(holdsCompiled(game)) << "the first run wrote no compiled script";
    d.push_back(playOnce(game, out.path(), frames, input, debug));
    removeSources(game);
    d.push_back(playOnce(game, out.path(), frames, input, debug));
    d.push_back(playOnce(game, out.path(), frames, input, debug));
    return d;
}

// The runs without the debug output, for more checks.
std::vector<Dumps> expectSameDumpsWithAndWithoutDebugOutput(const fs::path& game, int frames,
                                                            const std::string& input) {
    const std::vector<Dumps> off = playLayouts(game, frames, input, false);
    const std::vector<Dumps> on = playLayouts(game, frames, input, true);
    const char* const runs[] = {"sources, first run", "sources and compiled files, second run",
                                "compiled files, first run", "compiled files, second run"};
    if (off.size() != 4 || on.size() != 4) {
        ADD_FAILURE() << "runs missing";
        return off;
    }
    for (size_t i = 0; i < off.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        EXPECT_FALSE(off[i].frame.empty());
        EXPECT_EQ(on[i].vars, off[i].vars);
        EXPECT_TRUE(on[i].frame == off[i].frame) << "the frame dumps differ";
        EXPECT_TRUE(on[i].audio == off[i].audio) << "the audio dumps differ";
    }
    return off;
}

// A pass is never cut: each frame's pass asks for missing files two thousand times, and the
// debug output naming each does not change what the game does. (Where a never-waiting loop
// ends the run, with the debug output on or off, LongRun and E2eScript check.)
TEST(DebugOutput, ALoopAskingForMissingFilesGoesAsItDoesWithoutIt) {
    testkit::TempDir src;
    testkit::writeFile(src / "_system.gks",
                       ":start\n:l\n@1 = @1 + 1\nLoadPic 27, \"nothere\"\n"
                       "PcmPlay 3, \"SEnone\", -1, -1, 100, 100\nIf @1 % 2000 != 0 \"l\"\nWait 1\nJump \"l\"\n");
    const std::vector<Dumps> off = expectSameDumpsWithAndWithoutDebugOutput(src.path(), 3, "");
    // Nor does what the game ships: a module is counted as read whether compiled first or not.
    for (const Dumps& d : off) EXPECT_EQ(d.vars[1], off[0].vars[1]);
    // The reports are there to be compared: the debug output names the line that asked.
    testkit::TempDir out;
    fs::copy(src.path(), out / "game", fs::copy_options::recursive);
    const Dumps d = playOnce(out / "game", out.path(), 1, "", true);
    EXPECT_NE(d.output.find("nothere"), std::string::npos) << d.output;
    EXPECT_GT(d.vars[1], 0);
}

// Each bundled game, its pages and menus gone through with Return, clicks and the arrow keys.
TEST(DebugOutput, TheBundledGamePlayedWithScriptedInputGivesTheSameDumps) {
    std::string input;
    for (int pass = 2; pass < 400; pass += 6) {
        const char* key = pass % 60 == 50 ? "0xD0" : "0x1C";
        input += std::to_string(pass) + " key down " + key + "\n" + std::to_string(pass + 1) + " key up " + key + "\n";
        if (pass % 30 == 20)
            input += std::to_string(pass + 2) + " button left down\n" + std::to_string(pass + 3) + " button left up\n";
    }
    for (const char* name : {"story", "tour"}) {
        SCOPED_TRACE(name);
        testkit::TempDir copy;
        const fs::path game = testkit::demoCopy(copy, name);
        expectSameDumpsWithAndWithoutDebugOutput(game, 400, input);
    }
}

}  // namespace
