// gsxc: compiles a script source (.gks) into its compiled form (.gkx).
//   gsxc SOURCE [-o OUTPUT]
// Errors are printed as SOURCE:LINE: message; nothing is written when there are any.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"

namespace {

int usage() {
    std::fputs("usage: gsxc SOURCE [-o OUTPUT]\n", stderr);
    return 2;
}

std::string defaultOutput(const std::string& src) {
    const size_t slash = src.find_last_of('/');
    const size_t dot = src.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return src.substr(0, dot) + ".gkx";
    return src + ".gkx";
}

}  // namespace

int main(int argc, char** argv) {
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

    std::ifstream f(src, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "gsxc: cannot read %s\n", src.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    int32_t errors = 0;
    gScrCompileErrorSink = [&](int32_t line, const std::string& msg) {
        std::string m = msg;
        while (!m.empty() && m.back() == '\n') m.pop_back();
        for (auto& ch : m)
            if (ch == '\n') ch = ' ';
        std::fprintf(stderr, "%s:%d: %s\n", src.c_str(), line, m.c_str());
        ++errors;
    };
    ScrImage img;
    SCRcompile(0, text, img);
    if (errors) {
        std::fprintf(stderr, "gsxc: %d error%s, nothing written\n", errors, errors == 1 ? "" : "s");
        return 1;
    }
    const std::vector<uint8_t> bytes = SCRbuildImage(img, gScrSignature);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!o) {
        std::fprintf(stderr, "gsxc: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
