#pragma once
// The product's own values and the application-info table that scripts read and change.
#include <cstdint>
#include <string>
#include <string_view>

// Per-product settings with their defaults.
namespace product {
inline constexpr const char* kTitle = "gsx";
inline constexpr const char* kShortName = "gsx";
inline constexpr const char* kVersionFormat = "Ver %d.%02d";
inline constexpr int32_t kMajorVersion = 1;
inline constexpr int32_t kMinorVersion = 0;
inline constexpr const char* kCopyrightFormat = "%s";
inline constexpr const char* kCopyrightLine = "";
inline constexpr const char* kWebFormat = "%s";
inline constexpr const char* kWebAddress = "";
}  // namespace product

// Fills the start-up defaults of every entry.
void SYSinitAppInfo();
// Entry kinds: 0 not in the table, 1 string, 2 integer.
int32_t SYSappInfoKind(int32_t id);
std::string SYSappInfoString(int32_t id);
int32_t SYSappInfoInt(int32_t id);
// Changes a string (or integer) entry; nothing for an id of the other kind or none.
void SYSsetAppInfoString(int32_t id, std::string_view s);
void SYSsetAppInfoInt(int32_t id, int32_t v);
// Shows entry 0 as the window caption.
void SYSapplyAppTitle();
