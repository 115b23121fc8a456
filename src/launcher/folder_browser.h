#pragma once
// The launcher's folder browser: the folders inside one folder (hidden ones left out, by
// name), each marked when it holds a game; the parent, the home folder and a path typed in.
#include <string>
#include <vector>

namespace launcher {

struct BrowserEntry {
    std::string name;  // shown (UTF-8); ".." for the parent
    std::string path;
    bool parent = false;
    bool isGame = false;
};

class FolderBrowser {
public:
    // At most this many folders are listed from one folder.
    static constexpr size_t kMaxEntries = 2000;

    // Opens a folder; false (the browser stays where it was) with the reason when it cannot.
    bool open(const std::string& folder, std::string& reason);
    bool up();
    bool home(std::string& reason);
    // A path typed by the player: "~" stands for the home folder, a relative path is taken
    // from the folder shown.
    bool openTyped(const std::string& typed, std::string& reason);
    // The folder a typed path names, taken as openTyped takes it ("" for nothing typed).
    std::string typedFolder(const std::string& typed) const;
    const std::string& folder() const { return folder_; }
    const std::vector<BrowserEntry>& entries() const { return entries_; }
    // Whether the folder shown holds a game itself.
    bool folderIsGame() const { return folderIsGame_; }

private:
    std::string folder_;
    std::vector<BrowserEntry> entries_;
    bool folderIsGame_ = false;
};

// The home folder ($HOME, else the password database's, else "/").
std::string homeFolder();
// A path as the launcher shows it: under the home folder as "~/...".
std::string shownPath(const std::string& path);

}  // namespace launcher
