// The game's home as the runtime finds it, apart from the rest of the kit: it needs the
// platform room, which the lowest rooms' tests do not link.
#include "platform/files/game_home.h"
#include "testkit/testkit.h"

namespace testkit {

std::filesystem::path saveHome(const std::filesystem::path& game) { return FPKgameHome(game.string()).data; }
std::filesystem::path cacheHome(const std::filesystem::path& game) { return FPKgameHome(game.string()).cache; }

}  // namespace testkit
