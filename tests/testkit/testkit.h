#pragma once
// Helpers shared by the tests: scratch folders, files, and running the built programs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

// A fresh folder under the system temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);
// The sample data of a WAV file (its "data" chunk); empty when it has none.
std::string wavSamples(const std::string& wav);
// The same read as 16-bit samples (the channels interleaved), with the file's rate and
// channels (0 and 1 when its header is short).
struct WavPcm16 {
    std::vector<int16_t> samples;
    int32_t rate = 0;
    int16_t channels = 1;
};
WavPcm16 wavPcm16(const std::string& wav);

// Path of a program built into the build folder (gsx, gsxc, gsxpack).
std::filesystem::path builtProgram(const std::string& name);
std::filesystem::path sourceDir();
// The bundled games (demo/): "story", the game `make run` plays, and "tour", the engine's
// features one page each. The folder a game is built into (build/demo/GAME).
std::filesystem::path builtGame(const std::string& game);
// The home of the game in a folder as a run started from here finds it: the folder of its
// saves and that of the compiled scripts the runtime makes.
std::filesystem::path saveHome(const std::filesystem::path& game);
std::filesystem::path cacheHome(const std::filesystem::path& game);
// A copy of a built bundled game under DIR/game, without the saves and the global save that a
// play of the built folder left there. The built folder is never played in place: a run
// compiles its scripts into it, which a test copying it at the same time would trip over.
std::filesystem::path demoCopy(const TempDir& dir, const std::string& game = "tour");

struct RunResult {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // stdout and stderr together
};
// Points fontconfig at tests/data/fonts/NAME.conf ("ipa": the two IPA faces only, "none": no
// face at all) for every font list made from now on in this process and its children.
void pinFonts(const std::string& name);

// Shell words that run a program under a locale: "C", or one the build made for the tests
// ("ja_JP.UTF-8", "ja_JP.eucJP"), whatever the machine has or the caller's environment says.
std::string localeWords(const std::string& locale);

// Runs a command line through /bin/sh, waiting at most timeoutSeconds.
RunResult run(const std::string& commandLine, int timeoutSeconds = 60);

// An Ogg Vorbis file of a quiet tone, 22,050 Hz mono, `seconds` long (sox and oggenc make it);
// empty, with their output in *error, when they could not.
std::string toneOgg(int seconds, std::string* error = nullptr);

// Lays a bundled game's own files into the game folder again as each build of it does
// (demo/refresh.cmake), keeping the saves that plays left there.
RunResult rebuildDemo(const std::filesystem::path& folder, const std::string& game = "tour");

// The lines "WORD numbers..." of a program's output, the numbers of each.
std::vector<std::vector<int>> wordLines(const std::string& out, const std::string& word);

}  // namespace testkit
