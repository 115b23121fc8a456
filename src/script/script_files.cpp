// The loader's only door to files. Until the archive layer is in, names are looked up as
// loose files under the game folder, case-insensitively, through the "ScrBin" and
// "Script" rows of the resolver's kind table.
#include "script/script_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/cp932.h"
#include "platform/environment.h"

namespace fs = std::filesystem;

namespace {

// Splits a game name at '\' and '/' into its parts; empty when it could leave the folder.
std::optional<std::vector<std::string>> safeParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < name.size();) {
        const size_t n = gsx::charLen(name, i);
        const char c = name[i];
        if (n == 1 && (c == '\\' || c == '/')) {
            if (cur.empty() && parts.empty()) return std::nullopt;  // absolute
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            if (n == 1 && c == ':') return std::nullopt;  // drive
            cur.append(name.substr(i, n));
        }
        i += n;
    }
    if (!cur.empty()) parts.push_back(cur);
    for (const auto& p : parts)
        if (p == "..") return std::nullopt;
    if (parts.empty()) return std::nullopt;
    return parts;
}

// The loose file a game name names, found case-insensitively, or nothing.
std::optional<fs::path> findLoose(std::string_view name) {
    auto parts = safeParts(name);
    if (!parts || gModuleDir.empty()) return std::nullopt;
    fs::path cur = gModuleDir;
    std::error_code ec;
    for (size_t i = 0; i < parts->size(); ++i) {
        const std::string want = gsx::cp932ToUtf8((*parts)[i]);
        fs::path exact = cur / want;
        if (fs::exists(exact, ec)) {
            cur = exact;
            continue;
        }
        bool found = false;
        for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
            if (gsx::equalsNoCase(it->path().filename().string(), want)) {
                cur = it->path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    if (!fs::is_regular_file(cur, ec)) return std::nullopt;
    return cur;
}

template <class Byte>
std::optional<std::vector<Byte>> readWhole(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<Byte> v((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return v;
}

std::string replaceExt(std::string_view name, std::string_view ext) {
    const size_t sep = gsx::findLastSeparator(name);
    const size_t dot = gsx::findLastByte(name, '.');
    std::string s(name);
    if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) s.resize(dot);
    return s + std::string(ext);
}

std::string folderOf(std::string_view name) {
    const size_t sep = gsx::findLastSeparator(name);
    return sep == std::string_view::npos ? std::string() : std::string(name.substr(0, sep + 1));
}

std::string fileOf(std::string_view name) {
    const size_t sep = gsx::findLastSeparator(name);
    return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

// First candidate of the kind's rows that exists: the name, then changed extensions, then
// inside the kind's folder.
std::optional<fs::path> resolve(std::string_view name, std::string_view kindFolder, std::initializer_list<const char*> exts,
                                bool withBareRows) {
    std::vector<std::string> cands{std::string(name)};
    if (withBareRows) cands.push_back(std::string(name));
    for (const char* e : exts) cands.push_back(replaceExt(name, e));
    const std::string inFolder = std::string(kindFolder) + folderOf(name) + fileOf(name);
    if (withBareRows) cands.push_back(inFolder);
    for (const char* e : exts) cands.push_back(replaceExt(inFolder, e));
    for (const auto& c : cands)
        if (auto p = findLoose(c)) return p;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> SCRreadCompiled(std::string_view name) {
    // Asked for under the compiled extension, so a source lying beside it is not taken for it.
    const std::string bin = replaceExt(name, ".gkx");
    auto p = resolve(bin, "ScrBin\\", {".GKX"}, false);
    if (!p) return std::nullopt;
    return readWhole<uint8_t>(*p);
}

std::optional<std::vector<char>> SCRreadSource(std::string_view name) {
    auto p = resolve(name, "Script\\", {".GKS"}, true);
    if (!p) return std::nullopt;
    return readWhole<char>(*p);
}

std::string SCRcompiledPath(std::string_view name) {
    auto parts = safeParts(replaceExt(name, ".gkx"));
    if (!parts) return {};
    std::string s = "ScrBin";
    for (const auto& p : *parts) s += "\\" + p;
    return s;
}

int32_t SCRwriteCompiled(std::string_view name, const std::vector<uint8_t>& bytes) {
    const std::string rel = SCRcompiledPath(name);
    if (rel.empty() || gModuleDir.empty()) return 0;
    auto parts = safeParts(rel);
    fs::path p = gModuleDir;
    for (const auto& part : *parts) p /= gsx::cp932ToUtf8(part);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (ec) return 0;
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return 0;
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            fs::remove(tmp, ec);
            return 0;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return 0;
    }
    return 1;
}
