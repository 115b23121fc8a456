#pragma once
// Names that look mis-decoded on their way from Windows: raw CP932 bytes, or CP932 read as
// CP437 or Latin-1 and stored as UTF-8 (what some unpackers make of an old zip). Under the
// debug output each kind is said once a run, with the command that converts the game folder.
#include <string>

// For a name listed in the host folder dir: utf8 tells whether it is valid UTF-8, cp932 is its
// CP932 reading when every byte of it belongs to a CP932 character (else null).
void FPKnoteMisdecoded(const std::string& dir, const std::string& name, bool utf8, const std::string* cp932);
// Each kind may be said again (the file layer's start state).
void FPKresetMisdecodedNotes();
