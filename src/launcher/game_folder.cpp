#include "launcher/game_folder.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/i18n.h"
#include "common/regular_file.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

// The packs start-up mounts (the add-ons and the system pack may hold the scripts).
constexpr std::array<std::string_view, 10> kPacks = {"ZN4P_AD1.fpk", "ZN4P_AD2.fpk", "ZN4P_AD3.fpk", "ZN4P_AD4.fpk",
                                                     "ZN4P_AD5.fpk", "ZN4P_AD6.fpk", "ZN4P_AD7.fpk", "ZN4P_AD8.fpk",
                                                     "ZN4P_AD9.fpk", "ZN4P_Sys.fpk"};
// A start script is text an author wrote; a larger file is read only this far for its title.
constexpr size_t kMaxTitleScan = size_t(1) << 20;

// The entry of folder named `name` in any ASCII case, or an empty path.
fs::path findEntry(const fs::path& folder, std::string_view name, bool wantFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!gsx::equalsNoCase(it->path().filename().string(), name)) continue;
        const bool isDir = it->is_directory(ec);
        if (wantFolder ? isDir : it->is_regular_file(ec)) return it->path();
    }
    return {};
}

fs::path findFile(const fs::path& folder, std::string_view sub, std::string_view name) {
    if (sub.empty()) return findEntry(folder, name, false);
    const fs::path d = findEntry(folder, sub, true);
    return d.empty() ? d : findEntry(d, name, false);
}

std::string folderName(const fs::path& p) {
    const fs::path n = p.lexically_normal();
    std::string name = (n.has_filename() ? n.filename() : n.parent_path().filename()).string();
    return name.empty() ? n.string() : name;
}

// Splits a source line into its words: commas and blanks part them, a quoted string is one
// word (quotes kept), a comment ends the line. Double-byte characters are stepped over whole.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += gsx::isLeadByte(uint8_t(line[j])) ? 2 : 1;
            out.push_back(std::string(line.substr(i, std::min(j + 1, line.size()) - i)));
            i = j;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
            if (gsx::isLeadByte(uint8_t(c)) && i + 1 < line.size()) cur += line[++i];
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool quoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

}  // namespace

std::string titleFromSource(const std::string& src) {
    std::map<std::string, std::string> texts;  // variable word -> the text RegSetStr stored there
    size_t at = 0;
    while (at < src.size()) {
        size_t end = src.find('\n', at);
        if (end == std::string::npos) end = src.size();
        const std::vector<std::string> w = words(std::string_view(src).substr(at, end - at));
        at = end + 1;
        if (w.size() == 4 && gsx::equalsNoCase(w[0], "RegSetStr") && quoted(w[3])) {
            texts[w[1]] = w[3].substr(1, w[3].size() - 2);
        } else if (w.size() == 3 && gsx::equalsNoCase(w[0], "SetAppInfo") && w[1] == "0") {
            const auto t = texts.find(w[2]);
            if (t != texts.end() && !t->second.empty()) return gsx::cp932ToUtf8(t->second);
        }
    }
    return {};
}

FolderCheck checkFolder(const std::string& path) {
    FolderCheck r;
    const fs::path p(path);
    r.title = folderName(p);
    std::error_code ec;
    if (!fs::exists(p, ec)) {
        r.reason = gsx::tr("The folder is not there.");
        return r;
    }
    if (!fs::is_directory(p, ec)) {
        r.reason = gsx::tr("It is a file, not a folder.");
        return r;
    }
    if (fs::directory_iterator(p, ec); ec) {
        r.reason = gsx::trFill("The folder cannot be read: %s.", {gsx::errorText(ec.value())});
        return r;
    }
    fs::path source = findFile(p, "Script", "_system.gks");
    if (source.empty()) source = findFile(p, "", "_system.gks");
    r.isGame = !source.empty() || !findFile(p, "ScrBin", "_system.gkx").empty();
    for (size_t i = 0; !r.isGame && i < kPacks.size(); ++i) r.isGame = !findFile(p, "", kPacks[i]).empty();
    if (!r.isGame) {
        r.reason = gsx::tr(
            "It holds no game: no start script _system.gks in Script/, no ScrBin/_system.gkx and no "
            "ZN4P_Sys.fpk.");
        return r;
    }
    if (!source.empty()) {
        // Opened as the runtime opens a script: a regular file only, so a pipe there cannot hold the list.
        if (gsx::RegularFile f = gsx::openRegularFile(source.string())) {
            std::string text(size_t(kMaxTitleScan), '\0');
            size_t got = 0;
            for (ssize_t n; got < text.size() && (n = ::read(f.fd, text.data() + got, text.size() - got)) != 0;) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                got += size_t(n);
            }
            ::close(f.fd);
            text.resize(got);
            if (std::string t = titleFromSource(text); !t.empty()) r.title = std::move(t);
        }
    }
    return r;
}

}  // namespace launcher
