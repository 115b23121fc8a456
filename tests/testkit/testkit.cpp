/*
 * Gives the tests scratch folders, whole-file reads and writes, WAV decoding, paths into the build
 * and source trees, and a shell runner. Helpers that need outside programs build a command line
 * and pass it to run, which hands back the exit status with the mixed output. The file helpers
 * throw when they fail, while run reports failure in its result.
 */
#include "testkit/testkit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testkit {

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto p = std::filesystem::temp_directory_path() /
                 ("gsx-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // A folder that already exists gives false, so a name clash draws another number; other
        // errors throw.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string wavSamples(const std::string& wav) {
    // Chunks follow the 12-byte RIFF header, each led by a 4-byte name and a little-endian length.
    // The walk ends when fewer than 8 bytes remain.
    for (size_t p = 12; p + 8 <= wav.size();) {
        const uint32_t len = uint32_t(uint8_t(wav[p + 4])) | uint32_t(uint8_t(wav[p + 5])) << 8 |
                             uint32_t(uint8_t(wav[p + 6])) << 16 | uint32_t(uint8_t(wav[p + 7])) << 24;
        // substr shortens a length that runs past the end to the bytes present.
        if (wav.compare(p, 4, "data") == 0) return wav.substr(p + 8, len);
        // Chunks are padded to an even size: a length of 5 advances 8 + 5 + 1 = 14 bytes.
        p += 8 + size_t(len) + (len & 1);
    }
    return {};
}

WavPcm16 wavPcm16(const std::string& wav) {
    WavPcm16 w;
    if (wav.size() >= 28) std::memcpy(&w.channels, wav.data() + 22, 2), std::memcpy(&w.rate, wav.data() + 24, 4);
    const std::string pcm = wavSamples(wav);
    // An odd last byte is dropped: 5 bytes give 2 samples.
    w.samples.resize(pcm.size() / 2);
    if (!w.samples.empty()) std::memcpy(w.samples.data(), pcm.data(), w.samples.size() * 2);
    return w;
}

// The override does not apply to demo, so builtGame stays in this build's own folder.
std::filesystem::path builtProgram(const std::string& name) {
    // Another build's programs, to see a test fail on the code before a mend.
    if (const char* other = std::getenv("GSX_TEST_PROGRAMS"); other && *other && name != "demo")
        return std::filesystem::path(other) / name;
    return std::filesystem::path(GSX_BINARY_DIR) / name;
}
std::filesystem::path sourceDir() { return std::filesystem::path(GSX_SOURCE_DIR); }

std::string localeWords(const std::string& locale) {
    const std::string path = (std::filesystem::path(GSX_BINARY_DIR) / "locales").string();
    // LC_ALL and the two categories would outrank LANG, and LANGUAGE would redirect messages, so
    // all four are unset. The trailing space lets the caller append the command directly.
    return "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LOCPATH='" + path + "' LANG=" + locale + " ";
}

std::filesystem::path builtGame(const std::string& game) { return builtProgram("demo") / game; }

// The source of a bundled game: the story is demo/game, every other one demo/NAME/game.
static std::filesystem::path gameSource(const std::string& game) {
    return game == "story" ? sourceDir() / "demo" / "game" : sourceDir() / "demo" / game / "game";
}

std::filesystem::path demoCopy(const TempDir& dir, const std::string& name) {
    const std::filesystem::path game = dir / "game";
    std::filesystem::copy(builtGame(name), game, std::filesystem::copy_options::recursive);
    // A build folder may still hold saves an earlier version wrote there; a test starts without them.
    std::filesystem::remove_all(game / "Save");
    std::filesystem::remove(game / "ZN4P_gbl.dat");
    return game;
}

std::string toneOgg(int seconds, std::string* error) {
    TempDir dir;
    // The && lets a failure of either tool reach the status. The files go with dir on return, so
    // the bytes are read out before that.
    const RunResult r = run("cd '" + dir.path().string() + "' && sox -D -n -r 22050 -b 16 -c 1 t.wav synth " +
                                std::to_string(seconds) + " sine 500 vol 0.3 && oggenc -Q -q 0 -o t.ogg t.wav",
                            300);
    if (r.status != 0) {
        if (error) *error = r.output;
        return {};
    }
    return readFile(dir / "t.ogg");
}

RunResult rebuildDemo(const std::filesystem::path& folder, const std::string& game) {
    // CMake needs the -D definitions ahead of -P for the script to see them.
    return run("'" GSX_CMAKE_COMMAND "' -DSOURCE='" + gameSource(game).string() + "' -DMEDIA='" +
               (builtProgram("demo-media") / game).string() + "' -DDEST='" + folder.string() + "' -P '" +
               (sourceDir() / "demo" / "refresh.cmake").string() + "'");
}

RunResult run(const std::string& commandLine, int timeoutSeconds) {
    RunResult r;
    // The whole command becomes one single-quoted argument of sh, so a quote inside it closes the
    // string, adds an escaped quote and reopens it. At the limit timeout sends TERM, then KILL 5
    // seconds later if the command still runs.
    const std::string cmd = "timeout -k 5 " + std::to_string(timeoutSeconds) + " /bin/sh -c '" + [&] {
        std::string q;
        for (char c : commandLine) {
            if (c == '\'') q += "'\\''";
            else q += c;
        }
        return q;
    }() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    // A command stopped by TERM at the limit normally shows timeout's own status, 124. The status
    // stays -1 when popen fails.
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) r.status = 128 + WTERMSIG(st);
    return r;
}

void pinFonts(const std::string& name) {
    const std::string conf = (sourceDir() / "tests" / "data" / "fonts" / (name + ".conf")).string();
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

std::vector<std::vector<int>> wordLines(const std::string& out, const std::string& word) {
    std::vector<std::vector<int>> all;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string w;
        // The first word must match whole, and the numbers end at the first token that is not one:
        // for the word "at", the line "at 3 4 x 5" gives {3, 4} and a bare "at" gives an empty
        // list.
        if (!(l >> w) || w != word) continue;
        std::vector<int> v;
        for (int n; l >> n;) v.push_back(n);
        all.push_back(v);
    }
    return all;
}

}  // namespace testkit
