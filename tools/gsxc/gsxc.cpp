// gsxc: compiles a script source (.gks) into its compiled form (.gkx), or checks a game.
//   gsxc SOURCE [-o OUTPUT]
//   gsxc --check GAME_FOLDER
// A source in a game folder's Script/ goes where the runtime reads it, under the folder's ScrBin/;
// any other beside itself. The folders of the output are made as needed.
// Errors are printed as SOURCE:LINE: message, in the locale's character set (the source's CP932
// converted); nothing is written when there are any.
// Warnings (SOURCE:LINE: warning: message) stop nothing.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/regular_file.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "source_report.h"
#include "toolkit/tool_files.h"

namespace {

constexpr const char* kUsage =
    "usage: gsxc SOURCE.gks [-o OUTPUT.gkx]\n"
    "       gsxc --check GAME_FOLDER\n"
    "       gsxc --version\n"
    "Compiles a script. Without -o, GAME/Script/[FOLDER/]NAME.gks goes to GAME/ScrBin/[FOLDER/]NAME.gkx,\n"
    "where the runtime reads it, and any other source to NAME.gkx beside it.\n"
    "--check compiles every script of a game folder and its archives, writing nothing, and names\n"
    "each file, script and label the game asks for and does not hold; exit status 1 when one is missing.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}


std::string defaultOutput(const std::string& src) {
    const size_t slash = src.find_last_of('/');
    const size_t dot = src.find_last_of('.');
    std::string out = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                          ? src.substr(0, dot) + ".gkx"
                          : src + ".gkx";
    // The nearest folder above named Script (in any case, as a game made elsewhere may spell it)
    // is a game folder's: the runtime reads its compiled scripts from ScrBin beside it.
    namespace fs = std::filesystem;
    const fs::path p(out);
    std::vector<fs::path> parts(p.begin(), p.end());
    for (size_t i = parts.size() - 1; i-- > 0;) {
        if (!gsx::equalsNoCase(parts[i].string(), "Script")) continue;
        fs::path r;
        for (size_t j = 0; j < i; ++j) r /= parts[j];
        r /= "ScrBin";
        for (size_t j = i + 1; j < parts.size(); ++j) r /= parts[j];
        return r.string();
    }
    return out;
}

// The game folder a source lies in (the folder above the nearest one named Script), or "".
std::string gameFolderOf(const std::string& src) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(src), ec).lexically_normal();
    for (fs::path d = p.parent_path(); !d.empty() && d != d.parent_path(); d = d.parent_path())
        if (gsx::equalsNoCase(d.filename().string(), "Script")) return d.parent_path().string();
    return {};
}

// Makes the folders the output goes into; an empty string on success, else why not.
std::string makeFolders(const std::string& out) {
    const std::filesystem::path dir = std::filesystem::path(out).parent_path();
    if (dir.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot write " + out + ": " + ec.message();
    return {};
}

int compileMain(int argc, char** argv) {
    std::string src, out;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check" && !check && out.empty()) {
            check = true;
        } else if (a == "-o" && !check) {
            if (++i >= argc) return usage();
            out = argv[i];
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("gsxc " GSX_VERSION);
            return 0;
        } else if (src.empty() && !a.empty() && a[0] != '-') {
            src = a;
        } else {
            return usage();
        }
    }
    if (src.empty()) return usage();
    if (check) return checkGame(src);
    if (out.empty()) out = defaultOutput(src);

    std::vector<uint8_t> raw;
    if (const std::string why = toolkit::readInput(src, gsx::kSourceFileMax, raw); !why.empty()) {
        std::fprintf(stderr, "gsxc: %s\n", why.c_str());
        return 1;
    }
    const std::string text(raw.begin(), raw.end());

    // Inside a game folder, jumps to other scripts are checked against the game's.
    GameIndex game;
    const std::string folder = gameFolderOf(src);
    const bool inGame = !folder.empty() && game.open(folder);
    game.quickLabels(true);
    SourceReport report(src, inGame ? &game : nullptr, false);
    ScrImage img;
    report.compile(text, img);
    const int32_t errors = report.errors;
    if (errors) {
        std::fprintf(stderr, "gsxc: %d error%s, nothing written\n", errors, errors == 1 ? "" : "s");
        return 1;
    }
    const std::vector<uint8_t> bytes = SCRbuildImage(img, gScrSignature);
    if (const std::string why = makeFolders(out); !why.empty()) {
        std::fprintf(stderr, "gsxc: %s\n", why.c_str());
        return 1;
    }
    if (const std::string why = toolkit::writeOutput(out, bytes); !why.empty()) {
        std::fprintf(stderr, "gsxc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return compileMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gsxc: %s\n", e.what());
        return 1;
    }
}
