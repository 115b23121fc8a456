#include "launcher/game_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/i18n.h"
#include "launcher/game_folder.h"
#include "platform/files/replace_file.h"
#include "platform/files/save_folder.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

// A list of a few thousand games is a few hundred kilobytes.
constexpr uintmax_t kMaxListBytes = uintmax_t(4) << 20;

}  // namespace

std::string defaultListFile() { return (fs::path(FPKuserDataFolder()) / "games.list").string(); }

std::string normalFolder(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

GameList::GameList(std::string listFile, std::string bundledFolder)
    : file_(std::move(listFile)), bundled_(std::move(bundledFolder)) {}

void GameList::load() {
    added_.clear();
    removed_.clear();
    // Only a regular file is read, and only so far: anything else there reads as no list yet.
    // What is there and cannot be read is never written over either.
    std::error_code ec;
    keep_ = fs::symlink_status(file_, ec).type() != fs::file_type::not_found &&
            (!fs::is_regular_file(file_, ec) || fs::file_size(file_, ec) > kMaxListBytes || ec);
    if (keep_ || !fs::exists(file_, ec)) {
        rebuild();
        return;
    }
    std::ifstream f(file_);
    if (!f) {
        keep_ = true;
        rebuild();
        return;
    }
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a list saved with CRLF ends
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '-') removed_.push_back(line.substr(1));
        else if (std::find(added_.begin(), added_.end(), line) == added_.end()) added_.push_back(line);
    }
    // A list read only in part is not written over: the rest of it would be lost.
    if (f.bad()) keep_ = true;
    rebuild();
}

void GameList::rebuild() {
    games_.clear();
    std::vector<std::string> bundled;
    std::error_code ec;
    if (!bundled_.empty())
        for (fs::directory_iterator it(bundled_, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) bundled.push_back(normalFolder(it->path().string()));
    std::sort(bundled.begin(), bundled.end());
    auto listed = [&](const std::string& p) {
        return std::any_of(games_.begin(), games_.end(), [&](const Game& g) { return g.path == p; });
    };
    auto put = [&](const std::string& p, bool isBundled) {
        if (listed(p)) return;
        const FolderCheck c = checkFolder(p);
        games_.push_back({p, c.title, isBundled, !c.isGame});
    };
    for (const std::string& b : bundled)
        if (std::find(removed_.begin(), removed_.end(), b) == removed_.end()) put(b, true);
    for (const std::string& a : added_) put(a, false);
}

bool GameList::add(const std::string& folder, std::string& reason) {
    const std::string p = normalFolder(folder);
    if (p.find('\n') != std::string::npos) {
        reason = gsx::tr("Its path holds a line break, which the list cannot keep.");
        return false;
    }
    const FolderCheck c = checkFolder(p);
    if (!c.isGame) {
        reason = c.reason;
        return false;
    }
    const auto r = std::find(removed_.begin(), removed_.end(), p);
    if (r != removed_.end()) removed_.erase(r);
    else if (std::find(added_.begin(), added_.end(), p) == added_.end()) added_.push_back(p);
    rebuild();
    save();
    return true;
}

void GameList::remove(size_t index) {
    if (index >= games_.size()) return;
    const Game& g = games_[index];
    if (g.bundled) removed_.push_back(g.path);
    else added_.erase(std::remove(added_.begin(), added_.end(), g.path), added_.end());
    rebuild();
    save();
}

void GameList::save() {
    if (keep_) {
        saved_ = false;
        return;
    }
    std::string text = "# gsx: the launcher's games, one folder a line (\"-FOLDER\": a bundled game removed)\n";
    for (const std::string& a : added_) text += a + "\n";
    for (const std::string& r : removed_) text += "-" + r + "\n";
    // A list that is a link is written where the link points, and stays a link.
    std::error_code ec;
    fs::path p(file_);
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        p = fs::canonical(p, ec);
        if (ec) {
            saved_ = false;
            return;
        }
    }
    fs::create_directories(p.parent_path(), ec);
    saved_ = bool(FPKreplaceFile(p.parent_path().string(), p.filename().string(), text.data(), text.size()));
}

}  // namespace launcher
