#pragma once
// Old-calendar astronomy: short series for the longitudes of the Sun and the Moon, the
// searches for solar terms and new moons, the Japanese lunisolar date and the rokuyo.
// Times are day values: local days (UTC+9) counted like Julian dates, with local midnight
// a whole number. Every result is plain double arithmetic (no contraction, no fast math),
// so it is the same on every machine.
#include <cstdint>

#include "simulation/cal_date.h"

struct LunarDate {
    int32_t year = 0;
    int32_t leap = 0;         // 1 in a leap month
    int32_t month = 0;        // 1-12
    int32_t day = 0;          // 1-30
    int32_t monthLength = 0;  // days to the next new moon; 0 when it was not computed
    int32_t rokuyo = 0;       // 0-5
};

struct SolarTerm {
    double moment = 0;     // day value
    double longitude = 0;  // degrees, a multiple of 30 (or of 90)
};

double CALdateToJd(const SystemTime& date);
// Fills every field but the weekday.
void CALjdToDate(SystemTime* out, double v);
void CALlunarDate(double v, LunarDate* out);
int32_t CALrokuyo(int32_t month, int32_t day);
// 1 when the Sun's longitude passes `longitude` during the local day of v.
int32_t CALsunCrossesOnDay(double v, double longitude);
void CALlastSolarTerm90(double v, SolarTerm* out);
void CALlastChuki(double v, SolarTerm* out);
double CALnewMoonBefore(double v);
double CALnormAngle(double a);
double CALsunLongitude(double t);
double CALmoonLongitude(double t);
