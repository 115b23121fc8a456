// Compiled into every test program: the player's data and cache folders are a scratch folder
// of the program's own, so that no test leaves homes in the real ones and the runs it starts
// (which inherit them) keep their saves apart from the player's.
#include <cstdlib>
#include <filesystem>

#include "testkit/testkit.h"

namespace {
struct PlayerHome {
    testkit::TempDir dir;
    PlayerHome() {
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "cache");
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }
};
const PlayerHome gPlayerHome;
}  // namespace
