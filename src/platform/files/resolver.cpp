/*
 * Turns a resource name and kind into the path of something that exists. The name is split,
 * checked for leaving the game folder, and expanded into an ordered list of candidates from the
 * kind table; the first one FPKexists finds wins, and the flags tell how it was found. The
 * alternate folder is tried, when requested and set, after the whole list has failed.
 */
#include "platform/files/resolver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/cp932.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/platform_state.h"

// Each row gives a kind, a folder prefix and an extension; a null extension keeps the name's own.
// Row order within a kind is search order, so moving a row changes which of two existing files is
// picked. The row with a null kind ends the search loop and must stay last.
const std::array<ResourceKindRow, 47> gResourceKindTable = {{
    {"Script", "", nullptr},        {"Script", "Script\\", nullptr},
    {"Script", "Script\\", ".FBX"}, {"Script", "Script\\", ".GKS"},
    {"Script", "Script\\", ".GKH"}, {"Script", "Script\\", ".GKI"},
    {"ScrBin", "ScrBin\\", ".FBX"}, {"ScrBin", "ScrBin\\", ".GKX"},
    {"ScrBin", "ScrBin\\", ".IPT"}, {"Graph", "", nullptr},
    {"Graph", "Graph\\", nullptr},  {"Graph", "Graph\\", ".FBX"},
    {"Graph", "Graph\\", ".BMP"},   {"Graph", "Graph\\", ".PNG"},
    {"Graph", "Graph\\", ".DDS"},   {"Sound", "", nullptr},
    {"Sound", "Sound\\", nullptr},  {"Sound", "Sound\\", ".WAV"},
    {"Sound", "Sound\\", ".OGG"},   {"BGM", "", nullptr},
    {"BGM", "Sound\\", nullptr},    {"BGM", "Sound\\", ".WAV"},
    {"BGM", "Sound\\", ".OGG"},     {"SE", "", nullptr},
    {"SE", "Sound\\", nullptr},     {"SE", "Sound\\", ".WAV"},
    {"SE", "Sound\\", ".OGG"},      {"Voice", "", nullptr},
    {"Voice", "Sound\\", nullptr},  {"Voice", "Sound\\", ".WAV"},
    {"Voice", "Sound\\", ".OGG"},   {"Movie", "", nullptr},
    {"Movie", "Movie\\", nullptr},  {"Movie", "Movie\\", ".MPG"},
    {"Movie", "Movie\\", ".MPE"},   {"Movie", "Movie\\", ".MPA"},
    {"Movie", "Movie\\", ".MPEG"},  {"Movie", "Movie\\", ".AVI"},
    {"Movie", "Movie\\", ".WMV"},   {"Dat", "", nullptr},
    {"Dat", "Dat\\", nullptr},      {"Dat", "Dat\\", ".FBX"},
    {"Dat", "Dat\\", ".DAT"},       {"Dat", "Dat\\", ".TXT"},
    {"Dat", "Dat\\", ".CPD"},       {"", "", nullptr},
    {nullptr, nullptr, nullptr},
}};

namespace {

// _splitpath over CP932: drive, folder (with its trailing separator), base name, extension
// (with its '.').
struct SplitName {
    // Views into the name that was split, valid only as long as its storage.
    std::string_view drive, folder, base, ext;
};

SplitName splitName(std::string_view name) {
    SplitName r;
    size_t start = 0;
    if (name.size() >= 2 && !gsx::isLeadByte(uint8_t(name[0])) && name[1] == ':') {
        r.drive = name.substr(0, 2);
        start = 2;
    }
    std::string_view rest = name.substr(start);
    size_t lastSep = std::string_view::npos, lastDot = std::string_view::npos;
    for (size_t i = 0; i < rest.size(); i += gsx::charLen(rest, i)) {
        // A separator forgets earlier dots, so a dot in a folder name starts no extension: "a.b\c"
        // gives folder "a.b\", base "c" and no extension.
        if (rest[i] == '\\' || rest[i] == '/') lastSep = i, lastDot = std::string_view::npos;
        else if (rest[i] == '.') lastDot = i;
    }
    const size_t fileStart = lastSep == std::string_view::npos ? 0 : lastSep + 1;
    r.folder = rest.substr(0, fileStart);
    const std::string_view file = rest.substr(fileStart);
    if (lastDot == std::string_view::npos) {
        r.base = file;
    } else {
        // lastDot counts from the start of rest, but file starts at fileStart. For "x\c.png" they
        // are 3 and 2, so the base is the one byte "c" and the extension ".png".
        r.base = file.substr(0, lastDot - fileStart);
        r.ext = file.substr(lastDot - fileStart);
    }
    return r;
}

struct Candidate {
    std::string path;
    uint32_t stepFlag;
};

// Order is priority: the name as given, then each row's extension without its folder, then the
// rows again with their folders. For "bg01" of kind "Graph", with six rows, that makes 1 + 6 + 6 =
// 13 candidates, from "bg01" through "bg01.FBX" to "Graph\bg01.DDS". Repeats are kept; the first
// carries flag 0, so a hit on the name as given is not marked as found by a row. The drive is not
// joined in, so names with one must not come here.
void addCandidates(std::vector<Candidate>& out, const SplitName& n, std::string_view kind) {
    const auto join = [](std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
        std::string s;
        s.reserve(a.size() + b.size() + c.size() + d.size());
        s.append(a).append(b).append(c).append(d);
        return s;
    };
    out.push_back({join({}, n.folder, n.base, n.ext), 0});
    for (int step = 0; step < 2; ++step) {
        for (const ResourceKindRow& row : gResourceKindTable) {
            if (!row.kind) break;
            if (!gsx::equalsNoCase(row.kind, kind)) continue;
            // A row's extension replaces the name's own: "bg01.bmp" is also tried as "bg01.PNG".
            const std::string_view ext = row.ext ? std::string_view(row.ext) : n.ext;
            const std::string_view folder = step == 0 ? std::string_view() : std::string_view(row.folder);
            out.push_back({join(folder, n.folder, n.base, ext), kResolvedByKindRow});
        }
    }
}

// Nothing outside the game folder: no rooted folder, no "..". A ':' (a drive, a stream) is
// taken as an ordinary byte here, since in an archive it is one more byte of an entry's name;
// the file layer opens no loose file by such a name. ':' is never a trail byte.
bool insideWithColons(std::string_view name) {
    std::string s(name);
    // The swap is made on a copy used for the check alone; the candidates keep their ':'.
    std::replace(s.begin(), s.end(), ':', '_');
    std::vector<std::string_view> parts;
    return FPKsplitSafe(s, parts);
}

}  // namespace

// Returns 1 with the path in out, or 0. An empty or refused name leaves out empty, and flags,
// which may be null, stay 0 unless something is found.
int32_t FPKresolvePath(std::string& out, uint32_t* flags, std::string_view name, std::string_view kind,
                       uint32_t request) {
    if (flags) *flags = 0;
    out.clear();
    if (name.empty()) return 0;
    const SplitName n = splitName(name);
    if (!insideWithColons(name)) return 0;

    std::vector<Candidate> candidates;
    candidates.reserve(16);
    // A name with a drive is tried as given only.
    if (!n.drive.empty()) candidates.push_back({std::string(name), 0});
    else addCandidates(candidates, n, kind);
    const int32_t useArchives = (request & kResolveSearchArchives) ? 1 : 0;
    // Must live across both loops, so that the many candidates sharing a folder cost one check of
    // its listing against the disk.
    const LooseScope scope;
    for (const Candidate& c : candidates) {
        FileOpenInfo info;
        // Set before the test, so after a failed search out holds the last candidate tried here,
        // not an empty string.
        out = c.path;
        if (!FPKexists(c.path, useArchives, 0, &info)) continue;
        if (flags)
            *flags = (info.inArchive ? kResolvedInArchive : 0) | (info.scrambled ? kResolvedScrambled : 0) | c.stepFlag;
        return 1;
    }
    // The alternate folder is empty in this system; when it is set, the same candidates there.
    if ((request & kResolveAllowAltFolder) && !gPlatform.altDir.empty()) {
        // Reached only when no candidate was found above, so a late candidate there still beats
        // the first one here. Here out is written on a hit only.
        for (const Candidate& c : candidates) {
            FileOpenInfo info;
            if (!FPKexists(c.path, useArchives, 1, &info) || info.altFolder != 0) continue;
            out = c.path;
            if (flags)
                *flags = kResolvedAltFolder | (info.inArchive ? kResolvedInArchive : 0) |
                         (info.scrambled ? kResolvedScrambled : 0) | c.stepFlag;
            return 1;
        }
    }
    return 0;
}

int32_t FPKresolve(char* out, size_t size, uint32_t* flags, std::string_view name, std::string_view kind,
                   uint32_t request) {
    // Cleared here as well, because the return for a missing buffer comes before FPKresolvePath
    // could do it.
    if (flags) *flags = 0;
    if (!out || size == 0) return 0;
    std::string path;
    const int32_t r = FPKresolvePath(path, flags, name, kind, request);
    // Copied whatever the result, so callers must go by the return value, not by whether out holds
    // text.
    gsx::copyText(out, size, path);
    return r;
}
