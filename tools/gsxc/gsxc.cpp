// gsxc: compiles a script source (.gks) into its compiled form (.gkx).
//   gsxc SOURCE [-o OUTPUT]
// Errors are printed as SOURCE:LINE: message; nothing is written when there are any.
// Warnings (SOURCE:LINE: warning: message) stop nothing.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "toolkit/tool_files.h"

namespace {

int usage() {
    std::fputs("usage: gsxc SOURCE [-o OUTPUT]\n", stderr);
    return 2;
}

// A source is text an author wrote; anything larger is not one.
constexpr size_t kMaxSource = size_t(64) << 20;

std::string defaultOutput(const std::string& src) {
    const size_t slash = src.find_last_of('/');
    const size_t dot = src.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return src.substr(0, dot) + ".gkx";
    return src + ".gkx";
}

int compileMain(int argc, char** argv) {
    std::string src, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o") {
            if (++i >= argc) return usage();
            out = argv[i];
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (src.empty() && !a.empty() && a[0] != '-') {
            src = a;
        } else {
            return usage();
        }
    }
    if (src.empty()) return usage();
    if (out.empty()) out = defaultOutput(src);

    std::vector<uint8_t> raw;
    if (const std::string why = toolkit::readInput(src, kMaxSource, raw); !why.empty()) {
        std::fprintf(stderr, "gsxc: %s\n", why.c_str());
        return 1;
    }
    const std::string text(raw.begin(), raw.end());

    int32_t errors = 0;
    gScrCompileErrorSink = [&](int32_t line, const std::string& msg) {
        std::string m = msg;
        while (!m.empty() && m.back() == '\n') m.pop_back();
        for (auto& ch : m)
            if (ch == '\n') ch = ' ';
        std::fprintf(stderr, "%s:%d: %s\n", src.c_str(), line, m.c_str());
        ++errors;
    };
    gScrCompileWarningSink = [&](int32_t line, const std::string& msg) {
        std::fprintf(stderr, "%s:%d: warning: %s\n", src.c_str(), line, msg.c_str());
    };
    ScrImage img;
    SCRcompile(0, text, img);
    if (errors) {
        std::fprintf(stderr, "gsxc: %d error%s, nothing written\n", errors, errors == 1 ? "" : "s");
        return 1;
    }
    const std::vector<uint8_t> bytes = SCRbuildImage(img, gScrSignature);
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
