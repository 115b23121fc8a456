#pragma once
// Where the bundled games lie, found from the program's own folder so that an installed tree
// works under any prefix: PREFIX/share/gsx/games beside PREFIX/bin, or in a build folder the
// same path under the program's folder (where the build links each bundled game).
#include <string>

namespace launcher {

// The bundled games folder for a program in programFolder, or "" when there is none.
std::string bundledGamesFolder(const std::string& programFolder);

}  // namespace launcher
