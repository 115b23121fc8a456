#pragma once
// Plan files: the calendar's text file of dated and recurring entries ("AS_PlanS").
// CP932 text; records of 14 fields separated by blanks, commas or line breaks; "//"
// comments; integers in C notation; titles and texts as bare words or quoted strings.
// The lexer works on a byte buffer and treats its end like a terminating zero, so it
// never reads past the data it was given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/cal_date.h"

// Kind word bits.
enum : uint32_t {
    kPlanKindMask = 0xFF,
    kPlanOffDay = 0x100,
    kPlanPreviousDay = 0x400,  // the time of day counts one day earlier when a day is ordered
    kPlanDayFlagMask = 0xF00000,
    kPlanHoliday = 0x800000,
    kPlanFromGameFile = 0x1000000,
    kPlanNotOffDay = 0x40000000,
};

struct PlanEntry {
    uint32_t kind = 0;
    SystemTime date;
    std::array<int32_t, 3> values{};
    std::array<char, 32> title{};  // zero-terminated, 31 bytes at most
    std::string text;              // empty: no text
};

struct CalendarState;


// A plan file's bytes; a zero byte or the end of the buffer ends the text.
struct PlanText {
    std::span<const uint8_t> bytes;
    uint8_t at(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
};

// Blanks and "//" comments, in any mix.
size_t CALskipBlanks(const PlanText& text, size_t pos);
// The lexer: each takes the position of a word or quoted string and returns the position
// after it and the blanks that follow.
size_t CALskipToken(const PlanText& text, size_t pos);
size_t CALreadToken(const PlanText& text, size_t pos, std::string& out);
// Copies at most size - 1 bytes, whole characters and escapes only, then a zero.
size_t CALreadTokenMax(const PlanText& text, size_t pos, char* out, size_t size);
// Bytes CALreadToken needs for the token, its terminating zero included.
size_t CALtokenSize(const PlanText& text, size_t pos);
// A C-notation integer as the plan file writes it, into 32 bits; npos when there are no
// digits, else the position after the last digit.
size_t CALreadInt(const PlanText& text, size_t pos, int32_t& value);

// Appends one entry for each good record of the text, with `tag` (bit 31 cleared) ORed
// into its kind word.
void CALparsePlans(CalendarState& state, std::span<const uint8_t> bytes, uint32_t tag);

// One name the file search tries, with the lookup flags of its pass.
struct PlanCandidate {
    std::string path;
    int32_t useArchives = 1;
    int32_t useAltFolder = 0;
};
// The candidates of the base-folder search (empty when gSim.planBaseFolder is empty) and of
// the plain search, in the order they are tried.
std::vector<PlanCandidate> CALplanCandidates(std::string_view base, std::string_view name);

// Finds, reads and parses a plan file; 1 when one was found and read.
int32_t CALloadPlans(CalendarState& state, std::string_view name, uint32_t tag);
// Appends an entry (an entry without text gets a copy of its title); 0 when memory ran out,
// with the table unchanged.
int32_t CALaddPlan(int32_t* index, CalendarState& state, const PlanEntry& entry);
int32_t CALfreePlans(CalendarState& state);
int32_t CALclearPlans(CalendarState& state);
