/*
 * Builds the shell command for one run of a game, runs it and collects the dumps it leaves. play()
 * clears old dumps and writes the input before the command starts. It takes its paths from the
 * same scratch folder as playCommand(), so the names on the command line match the files read
 * back. A caller that runs playCommand() itself has to write the input file first.
 */
#include "testkit/game_run.h"

#include "common/le.h"

namespace fs = std::filesystem;

namespace testkit {

namespace {

std::string quoted(const fs::path& p) {
    // Within single quotes the shell takes every character literally except the quote itself, so
    // each quote closes the string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : p.string()) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

fs::path scratchOf(const fs::path& game, const PlayOptions& o) { return o.scratch.empty() ? game : o.scratch; }

}  // namespace

std::string playCommand(const fs::path& game, const PlayOptions& o) {
    const fs::path s = scratchOf(game, o);
    // The prefix is joined on as it stands, so it must bring its own trailing space.
    std::string cmd = o.prefix;
    if (!o.headless) {
        // A window's run takes the one-per-user lock: a folder of its own keeps other runs of
        // the tests on the same machine from holding it.
        fs::create_directories(s / "run");
        cmd += "GSX_LOCK_DIR=" + quoted(s / "run") + " ";
    }
    cmd += quoted(builtProgram(o.program)) + " " + quoted(game);
    if (o.headless) cmd += " --headless";
    if (o.frames > 0) cmd += " --frames " + std::to_string(o.frames);
    if (!o.input.empty()) cmd += " --input " + quoted(s / kInputFile);
    if (o.vars) cmd += " --dump-vars " + quoted(s / kVarsFile);
    if (o.frame) cmd += " --dump-frame " + quoted(s / kFrameFile);
    if (o.audio) cmd += " --dump-audio " + quoted(s / kAudioFile);
    if (!o.extra.empty()) cmd += " " + o.extra;
    return cmd;
}

std::vector<int32_t> readVars(const fs::path& dump, size_t* bytes) {
    std::vector<int32_t> v(5000, 0);
    if (bytes) *bytes = 0;
    if (!fs::exists(dump)) return v;
    const std::string b = readFile(dump);
    if (bytes) *bytes = b.size();
    // Only whole four-byte words are read: a 10-byte dump fills v[0] and v[1], and its last two
    // bytes are ignored.
    for (size_t i = 0; i < v.size() && i * 4 + 3 < b.size(); ++i)
        v[i] = gsx::readLE32s(reinterpret_cast<const uint8_t*>(b.data()) + 4 * i);
    return v;
}

GameRun play(const fs::path& game, const PlayOptions& o) {
    const fs::path s = scratchOf(game, o);
    std::error_code ec;
    for (const char* dump : {kVarsFile, kFrameFile, kAudioFile}) fs::remove(s / dump, ec);
    if (!o.input.empty()) writeFile(s / kInputFile, o.input);

    GameRun r;
    const RunResult res = run(playCommand(game, o), o.timeoutSeconds);
    r.status = res.status;
    r.output = res.output;
    if (o.vars) r.vars = readVars(s / kVarsFile, &r.varsBytes);
    if (o.frame && fs::exists(s / kFrameFile)) {
        r.png = readFile(s / kFrameFile);
        r.frame = decodeFrame(r.png);
    }
    if (o.audio && fs::exists(s / kAudioFile)) r.audio = readFile(s / kAudioFile);
    return r;
}

void Game::source(const std::string& text) const {
    fs::remove_all(dir / "ScrBin");
    writeFile(dir / "_system.gks", text);
}

}  // namespace testkit
