/*
 * Reads the clock once and takes both the local calendar fields and the milliseconds from that
 * single instant, so they belong to the same second.
 */
#include "common/local_time.h"

#include <chrono>
#include <ctime>

namespace gsx {

SystemTime machineLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    SystemTime st;
    // tm counts years from 1900 and months from 0.
    st.year = uint16_t(tm.tm_year + 1900);
    st.month = uint16_t(tm.tm_mon + 1);
    st.weekday = uint16_t(tm.tm_wday);
    st.day = uint16_t(tm.tm_mday);
    st.hour = uint16_t(tm.tm_hour);
    st.minute = uint16_t(tm.tm_min);
    st.second = uint16_t(tm.tm_sec);
    st.millisecond = uint16_t(ms);
    return st;
}

}  // namespace gsx
