#pragma once
// The program's own words in the player's language: its launcher, its boxes' buttons, its own
// messages and questions. The texts are English in the source and looked up in the "gsx"
// message catalogue of the player's locale; where none fits, the English stays. The game's
// own texts never pass through here.
//
// Promises: every text given and returned is UTF-8 (whatever the locale's character set);
// tr() never returns null and its result lives as long as the process. Safe from any thread
// once startLocale() has run.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gsx {

// The locale the environment names, numbers kept as the C locale writes and reads them, and
// the catalogues from the first of these folders that exists (each holding LANG/LC_MESSAGES/gsx.mo).
void startLocale(const std::vector<std::string>& catalogueFolders);

// The player's text for an English one.
const char* tr(const char* english);
// Marks a text for the catalogue where it is written (a table); tr() is applied where it is shown.
constexpr const char* trMark(const char* english) { return english; }
// tr(english) with each "%s" replaced by the next of args, in order ("%N$s" takes the Nth, so a
// translation may put them in another order; "%%" is a "%").
std::string trFill(const char* english, std::initializer_list<std::string_view> args);
// The same filling of any text: a translation turned into CP932 first is filled with CP932 words
// (no CP932 character holds a '%' byte).
std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> args);
// tr(english) in CP932, for the paths where the engine's own text is CP932 (its boxes).
std::string trCp932(const char* english);
// The system's reason for an error number (strerror), in the player's language, UTF-8.
std::string errorText(int error);

}  // namespace gsx
