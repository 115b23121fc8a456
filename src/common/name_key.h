#pragma once
// File names as the Windows file systems the games were made on compare them, for names that
// reached another disk through other programs: a Mac stores them decomposed, converters with
// the JIS table spell six CP932 characters differently, and the Windows file systems fold the
// case of every letter pair, not only A-Z. Only what a CP932 name can hold is covered: no ICU.
#include <string>
#include <string_view>

namespace gsx {

// The key a UTF-8 name is looked up by: composed (NFC: kana with their voiced and semi-voiced
// marks, Cyrillic Ё Й, ≠, Å; the compatibility ideographs stay apart from their unified forms,
// as Windows keeps them), the JIS spellings as Microsoft's (〜‖−¢£¬— as ～∥－￠￡￢―, and ‾ as
// ~), letters lower-cased (ASCII, full-width Latin, Greek,
// Cyrillic, Roman numerals). Two names with one key are one name. Input must be valid UTF-8.
std::string looseNameKey(std::string_view utf8);

// A UTF-8 name with its decomposed characters composed, in the form CP932 converters take:
// what a Mac stored as base + mark is the one character again (Å becomes the Ångström sign,
// the only Å CP932 holds). Input must be valid UTF-8.
std::string composeForCp932(std::string_view utf8);

}  // namespace gsx
