// Loose files under the game folder, found without regard to case. A name that is absolute
// or climbs out with ".." is never opened.
#include "sound/sound_files.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "common/cp932.h"
#include "platform/environment.h"

namespace fs = std::filesystem;

namespace {

bool findLoose(std::string_view name, fs::path& found) {
    if (name.empty() || gModuleDir.empty()) return false;
    fs::path at(gModuleDir);
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = i;
        while (j < name.size() && name[j] != '\\' && name[j] != '/') j += gsx::charLen(name, j);
        const std::string_view part = name.substr(i, j - i);
        if (part.empty()) {
            if (i == 0) return false;  // absolute
        } else if (part == "..") {
            return false;
        } else if (part != ".") {
            const std::string want = gsx::cp932ToUtf8(part);
            std::error_code ec;
            fs::path exact = at / want;
            if (fs::exists(exact, ec)) {
                at = exact;
            } else {
                bool hit = false;
                for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
                    const std::string have = it->path().filename().string();
                    if (gsx::equalsNoCase(have, want)) {
                        at = it->path();
                        hit = true;
                        break;
                    }
                }
                if (!hit) return false;
            }
        }
        i = j + 1;
    }
    std::error_code ec;
    if (!fs::is_regular_file(at, ec)) return false;
    found = at;
    return true;
}

}  // namespace

bool SNDreadFile(std::string_view name, std::vector<uint8_t>& out) {
    fs::path p;
    if (!findLoose(name, p)) return false;
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const std::streamoff n = f.tellg();
    if (n < 0) return false;
    f.seekg(0);
    out.resize(size_t(n));
    if (n > 0 && !f.read(reinterpret_cast<char*>(out.data()), n)) return false;
    return true;
}

bool SNDfileExists(std::string_view name) {
    fs::path p;
    return findLoose(name, p);
}
