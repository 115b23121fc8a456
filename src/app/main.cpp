// The runtime: picks the backend and the game folder, starts the system, and on the way out
// writes what the test flags ask for.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/exit_status.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "host/png_write.h"
#include "host/apart/window_apart.h"
#include "host/sdl/sdl_host.h"
#include "launcher/bundled.h"
#include "launcher/folder_browser.h"
#include "launcher/game_folder.h"
#include "launcher/game_list.h"
#include "launcher/launcher_run.h"
#include "engine/frame_driver.h"
#include "engine/main_loop.h"
#include "platform/files/replace_file.h"
#include "platform/system/instance_lock.h"
#include "save/global_save.h"
#include "script/pass_watch.h"
#include "script/runner.h"
#include "script/variables.h"
#include "common/cp932.h"

namespace {

// How long the not-answering box waits for the runner to say where it is.
constexpr int kWhereWaitMs = 200;

struct Args {
    std::string gameFolder;
    bool headless = false;
    int64_t frames = -1;
    std::string input, dumpFrame, dumpVars, dumpAudio;
};

void usage(FILE* to) {
    std::fputs(
        "usage: gsx [GAME_FOLDER] [--headless] [--frames N] [--input FILE]\n"
        "           [--dump-frame FILE.png] [--dump-vars FILE] [--dump-audio FILE.wav]\n"
        "       gsx --version\n"
        "Plays the game in GAME_FOLDER (default: the folder of this program); with no game there,\n"
        "opens the launcher, which lists the games added and plays the one chosen.\n",
        to);
}

bool parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (s == "--headless") a.headless = true;
        else if (s == "--frames") {
            if (!value(v)) return false;
            char* end = nullptr;
            a.frames = std::strtoll(v.c_str(), &end, 10);
            if (!end || *end || a.frames < 0) return false;
        } else if (s == "--input") {
            if (!value(a.input)) return false;
        } else if (s == "--dump-frame") {
            if (!value(a.dumpFrame)) return false;
        } else if (s == "--dump-vars") {
            if (!value(a.dumpVars)) return false;
        } else if (s == "--dump-audio") {
            if (!value(a.dumpAudio)) return false;
        } else if (s == "--help" || s == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (s == "--version") {
            std::puts("gsx " GSX_VERSION);
            std::exit(0);
        } else if (!s.empty() && s[0] == '-') {
            return false;
        } else if (a.gameFolder.empty()) {
            a.gameFolder = s;
        } else {
            return false;
        }
    }
    return true;
}

std::string programPath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string programFolder() {
    const std::string p = programPath();
    return p.empty() ? "." : std::filesystem::path(p).parent_path().string();
}

// The desktop went away under the game: nothing can be shown or asked any more, and its
// connection must not be touched. Saves are written as they change, so nothing is lost.
[[noreturn]] void displayLost() {
    SYSreleaseInstanceLock();
    _exit(kStatusWindowFailed);
}

// The player ended a game that does not answer (or a stop signal came that it did not take):
// only what its last whole frame left waiting is written, and the process ends at once.
[[noreturn]] void endAbruptly() {
    SAVwriteWaiting();
    SYSreleaseInstanceLock();
    std::fflush(stderr);
    _exit(kStatusNormal);
}

// Empty when written, else why not.
std::string dumpVars(const std::string& path) {
    std::vector<uint8_t> bytes;
    bytes.reserve(4 * std::size(gVarTable));
    for (int32_t v : gVarTable) {
        const uint32_t u = uint32_t(v);
        bytes.insert(bytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    return FPKwriteOutput(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        usage(stderr);
        return kStatusUsage;
    }
    // No game named and none in the program's own folder: the launcher chooses one.
    const bool launcherMode = args.gameFolder.empty() && !launcher::checkFolder(programFolder()).isGame;
    if (args.gameFolder.empty() && !launcherMode) args.gameFolder = programFolder();

    LaunchOptions opt;
    opt.gameFolder = args.gameFolder;
    host::HeadlessHost* headless = nullptr;
    host::ApartWindow* window = nullptr;
    if (args.headless) {
        auto h = host::makeHeadlessHost();
        headless = h.get();
        // No one sees a box here: what it said and the answer it got go to standard error.
        h->answers->echoTo(stderr);
        if (!args.input.empty()) {
            std::string err;
            if (!host::loadInputScript(*h, args.input, err)) {
                std::fprintf(stderr, "gsx: --input %s: %s\n", args.input.c_str(), err.c_str());
                return kStatusUsage;
            }
        }
        if (!args.dumpAudio.empty() && !h->audioOut->captureToFile(args.dumpAudio)) {
            std::fprintf(stderr, "gsx: cannot write %s\n", args.dumpAudio.c_str());
            return kStatusDumpFailed;
        }
        host::install(std::move(h));
        // Automation runs are per game folder, so tests can run side by side.
        if (!launcherMode)
            opt.lockName += ".headless." + std::to_string(std::hash<std::string>{}(SYSresolvedFolder(args.gameFolder)));
        opt.drainEventsBeforePass = true;
        opt.rememberWindowPosition = false;
    } else {
        if (!args.input.empty() || !args.dumpAudio.empty()) {
            std::fputs(args.input.empty() ? "gsx: --dump-audio needs --headless\n" : "gsx: --input needs --headless\n",
                       stderr);
            return kStatusUsage;
        }
        std::string err;
        auto h = host::makeSdlHost(err, displayLost);
        if (!h) {
            std::fprintf(stderr, "gsx: cannot open the display: %s\n", err.c_str());
            return kStatusWindowFailed;
        }
        // A game's window is served apart from its passes, on this thread; the launcher's is
        // its own loop's.
        if (launcherMode) host::install(std::move(h));
        else host::install(host::splitWindow(std::move(h), window));
        opt.passBound = 0;
    }
    const int64_t maxPasses = args.frames;
    opt.beforePass = [&](int64_t pass) {
        if (maxPasses >= 0 && pass > maxPasses) return false;
        if (headless) headless->scripted->beginPass(pass);
        if (window) window->passBegins();
        return true;
    };
    if (window) {
        opt.afterPass = [window] {
            SAVtakeWaiting();
            window->passEnds();
        };
        window->setHooks(
            {.endNow = endAbruptly, .wherePass = [] { return gsx::cp932ToUtf8(SCRwherePass(kWhereWaitMs)); }});
    }

    int status = kStatusNormal;
    int32_t code = kExitNormal;
    if (window) {
        std::thread game([&] {
            code = WinMain(opt);
            window->gameEnded();
        });
        window->serve();
        game.join();
    } else if (!launcherMode) {
        code = WinMain(opt);
    }
    if (launcherMode) {
        launcher::RunOptions lo;
        lo.program = programPath();
        if (headless) lo.gameArgs = {"--headless"};
        lo.listFile = launcher::defaultListFile();
        lo.bundledFolder = launcher::bundledGamesFolder(programFolder());
        lo.browseFrom = launcher::homeFolder();
        lo.beforePass = opt.beforePass;
        lo.waitForEvents = !headless;
        if (headless) lo.echo = stderr;
        status = launcher::runLauncher(lo);
        if (status == kStatusWindowFailed) std::fputs("gsx: the launcher's window could not be made\n", stderr);
    } else {
        status = exitStatusFor(code);
    }
    // Said whether or not the debug output is on: a player would otherwise see nothing at all.
    if (code == kExitGameStartFailed)
        std::fprintf(stderr, "gsx: the game could not start: %s\n", SYSgameStartFailure());
    if (code == kExitAnotherInstance) std::fputs("gsx: another instance is running\n", stderr);
    if (code == kExitRunaway)
        std::fprintf(stderr, "gsx: %s: the script never waits: `%s` ran the work of %lld frames in one pass\n",
                     gScrRunaway.where.c_str(), gsx::cp932ToUtf8(gScrRunaway.statement).c_str(),
                     static_cast<long long>(kScrRunawayFrames));
    if (code == kExitEnvironmentFailed) {
        std::error_code ec;
        std::fprintf(stderr,
                     std::filesystem::exists(args.gameFolder, ec) ? "gsx: %s is not a folder\n"
                                                                  : "gsx: the game folder %s does not exist\n",
                     args.gameFolder.c_str());
    }

    if (const std::string why = args.dumpVars.empty() ? std::string() : dumpVars(args.dumpVars); !why.empty()) {
        std::fprintf(stderr, "gsx: %s\n", why.c_str());
        if (status == 0) status = kStatusDumpFailed;
    }
    if (!args.dumpFrame.empty()) {
        const host::Display& d = host::display();
        if (!host::writeScreenPng(d, args.dumpFrame)) {
            std::fprintf(stderr, "gsx: cannot write %s\n", args.dumpFrame.c_str());
            if (status == 0) status = kStatusDumpFailed;
        }
    }
    if (!args.dumpAudio.empty()) {
        if (!headless->audioOut->finishFileCapture()) {
            std::fprintf(stderr, "gsx: cannot write %s\n", args.dumpAudio.c_str());
            if (status == 0) status = kStatusDumpFailed;
        }
    }
    host::uninstall();
    return status;
}
