#pragma once
// The loop a test's script ends in: it waits a frame at a time for ever, so the game runs on
// with what the script set for the test to read.
#include <string>

namespace testkit {

inline const std::string kIdle = ":idle\nWait 1\nJump \"idle\"\n";
// The same counting its passes in @2300 (the load tests read how many ran).
inline const std::string kCountedIdle = ":idle\n@2300 = @2300 + 1\nWait 1\nJump \"idle\"\n";

}  // namespace testkit
