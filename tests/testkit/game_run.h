#pragma once
// Runs the built runtime on a game folder through its test interface (--headless, --frames,
// --input, --dump-vars, --dump-frame, --dump-audio) and reads back what the run left behind.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/frame.h"
#include "testkit/testkit.h"

namespace testkit {

struct PlayOptions {
    int frames = 0;                   // --frames N; 0 leaves the flag out
    std::string input{};              // scripted input lines; --input only when there are some
    bool vars = true;                 // --dump-vars
    bool frame = false;               // --dump-frame
    bool audio = false;               // --dump-audio
    std::string prefix{};             // shell words before the program: environment, ulimit
    std::string extra{};              // more arguments, quoted by the caller
    std::filesystem::path scratch{};  // where the input and the dumps go; the game folder when empty
    int timeoutSeconds = 60;
    bool headless = true;         // --headless; without it the game opens its window
    std::string program = "gsx";  // or gsx_slowed, its handlers slowed as on a slower machine
};

struct GameRun {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // stdout and stderr together (the debug output under GSX_DEBUG_OUT=1)
    // The 5,000 variables: zero past the end of a short dump, all zero without one.
    std::vector<int32_t> vars = std::vector<int32_t>(5000, 0);
    size_t varsBytes = 0;  // the size of the variable dump as written
    std::string png;       // the dumped frame as written
    Frame frame;           // and decoded; empty when there is none
    std::string audio;     // the WAV dump as written

    uint32_t pixel(int32_t x, int32_t y) const { return frame.pixel(x, y); }
    int32_t count(uint32_t rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return frame.count(rgb, x0, y0, x1, y1);
    }
};

// The names of the files a run reads and writes in its scratch folder.
inline constexpr const char* kInputFile = "input.txt";
inline constexpr const char* kVarsFile = "vars.bin";
inline constexpr const char* kFrameFile = "frame.png";
inline constexpr const char* kAudioFile = "audio.wav";

// One run of the game folder. Dumps an earlier run left in the scratch folder are removed
// first, so a run that writes none reads none.
GameRun play(const std::filesystem::path& game, const PlayOptions& options);

// The command line play() runs, for tests that run it their own way (in the background, killed).
std::string playCommand(const std::filesystem::path& game, const PlayOptions& options);

// The 5,000 variables of a --dump-vars file (zero past its end, all zero when it is missing);
// the file's size in *bytes.
std::vector<int32_t> readVars(const std::filesystem::path& dump, size_t* bytes = nullptr);

// A game folder of its own, in a fresh scratch folder.
struct Game {
    TempDir dir;
    // Writes a file of the game (folders made as needed).
    void file(const std::string& name, const std::string& bytes) const { writeFile(dir / name, bytes); }
    // A new start script; the compiled copy of the last one goes, as a source written in the
    // same second would not be compiled again.
    void source(const std::string& text) const;
    GameRun play(const PlayOptions& options) const { return testkit::play(dir.path(), options); }
    // The game's home, where its runs keep their saves and the global save.
    std::filesystem::path home() const { return saveHome(dir.path()); }
};

}  // namespace testkit
