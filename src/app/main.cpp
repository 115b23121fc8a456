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
#include "common/cp932.h"
#include "common/i18n.h"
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
#include "platform/files/game_home.h"
#include "platform/files/replace_file.h"
#include "platform/system/instance_lock.h"
#include "save/global_save.h"
#include "script/pass_watch.h"
#include "script/runner.h"
#include "script/variables.h"
#include "common/cp932.h"
#include "script/script_state.h"

namespace {

// How long the not-answering box waits for the runner to say where it is.
constexpr int kWhereWaitMs = 200;

struct Args {
    std::string gameFolder;
    bool headless = false;
    bool where = false;
    int64_t frames = -1;
    std::string input, dumpFrame, dumpVars, dumpAudio;
};

// The program's own words, UTF-8, written in the terminal's character set.
void say(FILE* to, const std::string& utf8) { std::fputs(gsx::utf8ToLocale(utf8).c_str(), to); }

void usage(FILE* to) {
    say(to, gsx::tr("usage: gsx [GAME_FOLDER] [--headless] [--frames N] [--input FILE]\n"
                    "           [--dump-frame FILE.png] [--dump-vars FILE] [--dump-audio FILE.wav]\n"
                    "       gsx --where [GAME_FOLDER]\n"
                    "       gsx --version\n"
                    "Plays the game in GAME_FOLDER (default: the folder of this program); with no game there,\n"
                    "opens the launcher, which lists the games added and plays the one chosen. --where prints\n"
                    "the game's home: the folder of its saves, then that of its compiled scripts.\n"));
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
        else if (s == "--where") a.where = true;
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
    bytes.reserve(4 * std::size(gScript.vars));
    for (int32_t v : gScript.vars) {
        const uint32_t u = uint32_t(v);
        bytes.insert(bytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    return FPKwriteOutput(path, bytes.data(), bytes.size());
}

// Prints where the game in folder keeps what the runtime writes for it.
int printWhere(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        say(stderr, "gsx: " + gsx::trFill("the game folder %s does not exist", {gsx::localeToUtf8(folder)}) + "\n");
        return kStatusEnvironmentFailed;
    }
    const GameHome home = FPKgameHome(folder);
    if (!home.why.empty()) say(stderr, "gsx: " + home.why + "\n");
    if (home.data.empty()) return kStatusOther;
    std::printf("%s\n%s\n", home.data.c_str(), home.cache.c_str());
    return kStatusNormal;
}

}  // namespace

int main(int argc, char** argv) {
    // The catalogues lie beside the bundled games: PREFIX/share/locale, or the build folder's twin.
    gsx::startLocale({(std::filesystem::path(programFolder()) / GSX_LOCALE_FROM_BIN).lexically_normal().string(),
                      (std::filesystem::path(programFolder()) / GSX_LOCALE_DIR).lexically_normal().string()});
    Args args;
    if (!parseArgs(argc, argv, args)) {
        usage(stderr);
        return kStatusUsage;
    }
    if (args.where) return printWhere(args.gameFolder.empty() ? programFolder() : args.gameFolder);
    // A folder named that holds no game (a desktop may hand any folder over) opens the
    // launcher, which says why, as it does for a folder added to it.
    launcher::RunOptions lo;
    if (std::error_code ec; !args.gameFolder.empty() && std::filesystem::is_directory(args.gameFolder, ec)) {
        if (const launcher::FolderCheck c = launcher::checkFolder(args.gameFolder); !c.isGame) {
            lo.refusedFolder = args.gameFolder;
            lo.refusedReason = c.reason;
            args.gameFolder.clear();
        }
    }
    // No game named and none in the program's own folder: the launcher chooses one.
    const bool launcherMode =
        args.gameFolder.empty() && (!lo.refusedFolder.empty() || !launcher::checkFolder(programFolder()).isGame);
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
                say(stderr, gsx::trFill("gsx: --input %s: %s\n", {gsx::localeToUtf8(args.input), err}));
                return kStatusUsage;
            }
        }
        if (!args.dumpAudio.empty() && !h->audioOut->captureToFile(args.dumpAudio)) {
            say(stderr, gsx::trFill("gsx: cannot write %s\n", {gsx::localeToUtf8(args.dumpAudio)}));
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
            say(stderr, args.input.empty() ? gsx::tr("gsx: --dump-audio needs --headless\n")
                                           : gsx::tr("gsx: --input needs --headless\n"));
            return kStatusUsage;
        }
        std::string err;
        auto h = host::makeSdlHost(err, displayLost);
        if (!h) {
            say(stderr, gsx::trFill("gsx: cannot open the display: %s\n", {err}));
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
        lo.program = programPath();
        if (headless) lo.gameArgs = {"--headless"};
        lo.listFile = launcher::defaultListFile();
        lo.bundledFolder = launcher::bundledGamesFolder(programFolder());
        lo.browseFrom = launcher::homeFolder();
        lo.beforePass = opt.beforePass;
        lo.waitForEvents = !headless;
        if (headless) lo.echo = stderr;
        status = launcher::runLauncher(lo);
        if (status == kStatusWindowFailed) say(stderr, gsx::tr("gsx: the launcher's window could not be made\n"));
    } else {
        status = exitStatusFor(code);
    }
    // Said whether or not the debug output is on: a player would otherwise see nothing at all.
    if (code == kExitGameStartFailed)
        say(stderr, gsx::trFill("gsx: the game could not start: %s\n", {gsx::tr(SYSgameStartFailure())}));
    if (code == kExitAnotherInstance) say(stderr, gsx::tr("gsx: another instance is running\n"));
    if (code == kExitRunaway)
        say(stderr, gsx::trFill("gsx: %s: the script never waits: `%s` ran the work of %s frames in one pass\n",
                                {gScript.runaway.where, gsx::cp932ToUtf8(gScript.runaway.statement),
                                 std::to_string(kScrRunawayFrames)}));
    if (code == kExitEnvironmentFailed) {
        std::error_code ec;
        say(stderr,
            std::filesystem::exists(args.gameFolder, ec)
                ? gsx::trFill("gsx: %s is not a folder\n", {gsx::localeToUtf8(args.gameFolder)})
                : gsx::trFill("gsx: the game folder %s does not exist\n", {gsx::localeToUtf8(args.gameFolder)}));
    }

    if (const std::string why = args.dumpVars.empty() ? std::string() : dumpVars(args.dumpVars); !why.empty()) {
        say(stderr, gsx::trFill("gsx: %s\n", {gsx::localeToUtf8(why)}));
        if (status == 0) status = kStatusDumpFailed;
    }
    if (!args.dumpFrame.empty()) {
        std::vector<uint8_t> png;
        if (!host::encodeScreenPng(host::display(), png)) {
            say(stderr, gsx::trFill("gsx: cannot write %s\n", {gsx::localeToUtf8(args.dumpFrame)}));
            if (status == 0) status = kStatusDumpFailed;
        } else if (const std::string why = FPKwriteOutput(args.dumpFrame, png.data(), png.size()); !why.empty()) {
            say(stderr, gsx::trFill("gsx: %s\n", {gsx::localeToUtf8(why)}));
            if (status == 0) status = kStatusDumpFailed;
        }
    }
    if (!args.dumpAudio.empty()) {
        if (!headless->audioOut->finishFileCapture()) {
            say(stderr, gsx::trFill("gsx: cannot write %s\n", {gsx::localeToUtf8(args.dumpAudio)}));
            if (status == 0) status = kStatusDumpFailed;
        }
    }
    host::uninstall();
    return status;
}
