#pragma once
// The product's own values and the application-info table that scripts read.
#include <string>

// Window caption and message-box caption (CP932).
extern std::string gAppTitle;

// Per-product settings with their defaults.
namespace product {
inline constexpr const char* kTitle = "gsx";
inline constexpr const char* kShortName = "gsx";
inline constexpr const char* kVersionFormat = "Ver %d.%02d";
inline constexpr const char* kCopyrightFormat = "%s";
inline constexpr const char* kCopyrightLine = "";
inline constexpr const char* kWebFormat = "%s";
inline constexpr const char* kWebAddress = "";
}  // namespace product
