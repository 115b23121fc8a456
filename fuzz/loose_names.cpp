// Loose names: the first line is a folder's names (one per line, host bytes), the rest a
// game's request (CP932). The folder is made, listed and asked; the key of every name that is
// UTF-8 is its own key's key. What is found is a name of the folder, of the kind asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/name_key.h"
#include "fuzz_temp_dir.h"
#include "platform/files/loose_files.h"

namespace {

// A name a folder can hold: not empty, no '/', no NUL, not "." or "..", at most 255 bytes.
bool holdable(std::string_view n) {
    return !n.empty() && n.size() <= 255 && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
           n.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t split = in.rfind('\n');
    const std::string_view names = split == std::string_view::npos ? std::string_view() : in.substr(0, split);
    const std::string_view request = split == std::string_view::npos ? in : in.substr(split + 1);
    const std::string dir = fuzztmp::folder("gsx-fuzz-names") + "/d";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directory(dir, ec);
    std::vector<std::string> made;
    for (size_t at = 0; at <= names.size() && made.size() < 16;) {
        const size_t end = std::min(names.find('\n', at), names.size());
        const std::string n(names.substr(at, end - at));
        at = end + 1;
        if (!holdable(n)) continue;
        if (gsx::isUtf8(n) && gsx::looseNameKey(gsx::looseNameKey(n)) != gsx::looseNameKey(n)) std::abort();
        const int fd = ::open((dir + "/" + n).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            made.push_back(n);
        }
    }
    FPKforgetAllFolders();
    if (request.empty() || request.size() > 259) return 0;
    for (const LooseKind kind : {LooseKind::File, LooseKind::Any, LooseKind::Folder}) {
        const std::string found = FPKfindInFolder(dir, request, kind);
        if (found.empty()) continue;
        bool listed = false;
        for (const std::string& n : made) listed = listed || n == found;
        if (!listed || kind == LooseKind::Folder) std::abort();  // only files were made
    }
    return 0;
}
