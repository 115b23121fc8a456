/*
 * Reads one folder into a fresh list and commits it to the browser only once the folder has
 * opened, so a refused folder leaves the old view in place. Going up, going home and opening a
 * typed path all end in open(), which normalises the path first; typed text has its "~" or
 * relative start resolved by typedFolder() before that.
 */
#include "launcher/folder_browser.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/i18n.h"
#include "launcher/game_folder.h"
#include "launcher/game_list.h"

namespace fs = std::filesystem;

namespace launcher {

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return "/";
}

std::string shownPath(const std::string& path) {
    const std::string home = homeFolder();
    if (home == "/" || path.compare(0, home.size(), home) != 0) return path;
    if (path.size() == home.size()) return "~";
    // The character after the prefix decides: with the home folder /home/ab, /home/ab/x shows as
    // ~/x, while /home/abc only shares the letters and stays whole.
    return path[home.size()] == '/' ? "~" + path.substr(home.size()) : path;
}

bool FolderBrowser::open(const std::string& folder, std::string& reason) {
    const std::string p = normalFolder(folder);
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        reason = fs::exists(p, ec) ? gsx::tr("It is a file, not a folder.") : gsx::tr("The folder is not there.");
        return false;
    }
    fs::directory_iterator it(p, ec);
    if (ec) {
        reason = gsx::trFill("The folder cannot be read: %s.", {gsx::errorText(ec.value())});
        return false;
    }
    std::vector<BrowserEntry> found;
    for (fs::directory_iterator end; it != end && found.size() < kMaxEntries; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec)) continue;
        found.push_back({name, it->path().string(), false, checkFolder(it->path().string()).isGame});
    }
    // Sorted by bytes, so ASCII capitals come before small letters. The cap was applied before
    // this, so a larger folder keeps the entries the directory gave first, not the first by name.
    std::sort(found.begin(), found.end(), [](const BrowserEntry& a, const BrowserEntry& b) { return a.name < b.name; });
    entries_.clear();
    if (p != "/") entries_.push_back({"..", fs::path(p).parent_path().string(), true, false});
    entries_.insert(entries_.end(), found.begin(), found.end());
    folder_ = p;
    folderIsGame_ = checkFolder(p).isGame;
    return true;
}

bool FolderBrowser::up() {
    std::string reason;
    return folder_ != "/" && open(fs::path(folder_).parent_path().string(), reason);
}

bool FolderBrowser::home(std::string& reason) { return open(homeFolder(), reason); }

std::string FolderBrowser::typedFolder(const std::string& typed) const {
    std::string p = typed;
    // substr(1) keeps the slash, so ~/games becomes /home/ab/games when home is /home/ab. A form
    // such as ~name is not expanded and counts as a relative path.
    if (p == "~" || p.rfind("~/", 0) == 0) p = homeFolder() + p.substr(1);
    if (!p.empty() && p[0] != '/') p = (fs::path(folder_.empty() ? homeFolder() : folder_) / p).string();
    return p;
}

bool FolderBrowser::openTyped(const std::string& typed, std::string& reason) {
    const std::string p = typedFolder(typed);
    if (p.empty()) {
        reason = gsx::tr("No folder was typed.");
        return false;
    }
    return open(p, reason);
}

}  // namespace launcher
