#include "graphics/picture_file.h"

#include <filesystem>
#include <fstream>

#include "common/cp932.h"
#include "platform/environment.h"

namespace fs = std::filesystem;

namespace {

// Finds a game-relative name ('\' separated) under the game folder, ignoring case, without
// ever leaving the folder.
bool findLoose(const std::string& rel, fs::path& out) {
    fs::path at = gModuleDir;
    std::string part;
    std::vector<std::string> parts;
    for (char ch : rel) {
        if (ch == '\\' || ch == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return false;
    std::error_code ec;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "." || parts[i] == "..") return false;
        bool found = false;
        for (const auto& e : fs::directory_iterator(at, ec)) {
            if (gsx::equalsNoCase(e.path().filename().string(), parts[i])) {
                at = e.path();
                found = true;
                break;
            }
        }
        if (!found || ec) return false;
    }
    if (!fs::is_regular_file(at, ec)) return false;
    out = at;
    return true;
}

}  // namespace

bool DXGLresolvePicture(const std::string& name, std::string& resolved) {
    if (name.empty()) return false;
    std::string stem = name;
    const size_t dot = stem.rfind('.');
    const size_t sep = stem.find_last_of("\\/");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) stem.resize(dot);
    std::vector<std::string> candidates{name};
    for (const char* ext : {".FBX", ".BMP", ".PNG", ".DDS"}) candidates.push_back(stem + ext);
    const size_t n = candidates.size();
    for (size_t i = 0; i < n; ++i) candidates.push_back("Graph\\" + candidates[i]);
    fs::path p;
    for (const auto& c : candidates) {
        if (findLoose(c, p)) {
            resolved = c;
            return true;
        }
    }
    return false;
}

bool DXGLreadPicture(const std::string& name, std::string& resolved, std::vector<uint8_t>& bytes) {
    if (!DXGLresolvePicture(name, resolved)) return false;
    fs::path p;
    if (!findLoose(resolved, p)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
