/*
 * Tries the two build-defined relative paths in turn against the program's folder and returns the
 * first that is a directory, normalised.
 */
#include "launcher/bundled.h"

#include <filesystem>

namespace launcher {

std::string bundledGamesFolder(const std::string& programFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* rel : {GSX_GAMES_FROM_BIN, GSX_GAMES_DIR}) {
        const fs::path p = (fs::path(programFolder) / rel).lexically_normal();
        if (fs::is_directory(p, ec)) return p.string();
    }
    return {};
}

}  // namespace launcher
