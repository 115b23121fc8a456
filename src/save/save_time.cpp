#include "save/save_time.h"

#include <chrono>
#include <ctime>

namespace {
SaveClockSource gSource = nullptr;

SaveTime machineTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return SaveTime{uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_wday), uint16_t(tm.tm_mday),
                    uint16_t(tm.tm_hour),        uint16_t(tm.tm_min),     uint16_t(tm.tm_sec),  uint16_t(ms)};
}
}  // namespace

SaveTime SAVlocalTime() { return gSource ? gSource() : machineTime(); }
void SAVsetClockSource(SaveClockSource source) { gSource = source; }
