#pragma once
// A scratch folder for one fuzzing process, removed when the process exits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzztmp {

inline std::string& removeAtExit() {
    static std::string path;
    return path;
}

// Made once per process under the system's temporary folder, named after prefix.
inline const std::string& folder(const char* prefix) {
    static const std::string dir = [prefix] {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) std::abort();
        removeAtExit() = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit(), ec);
        });
        return tmpl;
    }();
    return dir;
}

}  // namespace fuzztmp
