/*
 * Judges one listed file name at a time and, while debug output is shown, prints a note with a
 * ready convmv command when the name looks wrongly encoded. A name that is not UTF-8 but has a
 * CP932 reading is the raw case; a valid UTF-8 name is tested by undoing two one-byte readings.
 * Two process-wide flags limit each case to one note until FPKresetMisdecodedNotes clears them.
 */
#include "platform/files/misdecoded_names.h"

#include <atomic>
#include <cstdio>

#include "common/cp932.h"
#include "platform/files/loose_files.h"
#include "platform/system/environment.h"

namespace {

std::atomic<bool> gRawSaid{false}, gMisreadSaid{false};

// Single-quotes a path for the shell. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& path) {
    std::string q = "'";
    for (const char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The folder to convert: the game folder when dir lies in it, else dir itself.
std::string folderToConvert(const std::string& dir) {
    const std::string root = FPKgameRoot();
    // The '/' test keeps /games/ab from counting as a folder inside /games/a.
    if (dir == root || (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/'))
        return root;
    return dir;
}

size_t doubleByteCharacters(const std::string& s) {
    size_t n = 0;
    // Stepping by whole characters keeps a trail byte from being counted as the start of another
    // character.
    for (size_t i = 0; i < s.size(); i += gsx::charLen(s, i)) n += gsx::charLen(s, i) == 2;
    return n;
}

// CP932 read through a one-byte table gives UTF-8 that turns back into those bytes exactly;
// two double-byte characters among them keep ordinary European names out.
bool misread(const std::string& name, const char* table, std::string& reading) {
    std::string bytes;
    // Plain ASCII names drop out at the isUtf8 test. In Latin-1, "fête" gives 66 EA 74 65, where
    // EA 74 is a single double-byte pair, so the count of two rejects it.
    return gsx::convertExactly(table, "UTF-8", name, bytes) && !gsx::isUtf8(bytes) &&
           doubleByteCharacters(bytes) >= 2 && gsx::cp932ReadsAs(bytes, reading);
}

}  // namespace

void FPKnoteMisdecoded(const std::string& dir, const std::string& name, bool utf8, const std::string* cp932) {
    if (!SYSdebugShown()) return;
    // Each note is said once: once it has been, a name costs nothing more.
    const bool raw = !utf8 && cp932;
    if (raw ? gRawSaid.load() : (!utf8 || gMisreadSaid.load())) return;
    const std::string folder = folderToConvert(dir);
    const std::string where = dir.size() > folder.size() ? dir.substr(folder.size() + 1) + "/" : std::string();
    if (raw) {
        // Two threads can both pass the load above; the exchange lets just one of them print.
        if (gRawSaid.exchange(true)) return;
        SYSdebugOutHost(
            "Names under %s are raw CP932, not UTF-8 (such as '%s%s', read as '%s'): the game finds them, other "
            "programs show them garbled. To convert them: convmv -f cp932 -t utf8 -r --notest %s\n",
            folder.c_str(), where.c_str(), gsx::escapedHighBytes(name).c_str(), cp932->c_str(), quoted(folder).c_str());
        return;
    }
    static const struct {
        const char *table, *shown, *convmv;
    } kTables[] = {{"CP437", "CP437", "cp437"}, {"ISO-8859-1", "Latin-1", "iso-8859-1"}};
    for (const auto& t : kTables) {
        std::string reading;
        if (!misread(name, t.table, reading)) continue;
        if (gMisreadSaid.exchange(true)) return;
        // The order of the two commands matters: the first turns the UTF-8 names back into their
        // CP932 bytes, the second reads those bytes as CP932.
        SYSdebugOutHost(
            "Names under %s look like CP932 read as %s (such as '%s%s', which was '%s'): the game does not find them. "
            "To mend them: convmv -f utf8 -t %s -r --notest %s && convmv -f cp932 -t utf8 -r --notest %s\n",
            folder.c_str(), t.shown, where.c_str(), name.c_str(), reading.c_str(), t.convmv, quoted(folder).c_str(),
            quoted(folder).c_str());
        return;
    }
}

void FPKresetMisdecodedNotes() {
    gRawSaid = false;
    gMisreadSaid = false;
}
