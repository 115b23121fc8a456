// gsxpack: makes the game's .fpk archives and FBX files, and lists archives.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/regular_file.h"
#include "gsxpack/pack_names.h"
#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/system/environment.h"
#include "platform/files/fbx.h"
#include "platform/files/files.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"
#include "toolkit/tool_files.h"

namespace fs = std::filesystem;

namespace {

// Turns command-line arguments into archives, FBX files or listings. main catches exceptions
// around packMain, which hands the arguments after the command's name to create, fbx or list. Each
// of these returns 0 on success, 1 through fail once it has printed why, or 2 for wrong usage, and
// packMain answers a 2 by printing this text. create and fbx build their whole result in memory
// and write it as their last step, so an error before that leaves the output path untouched. The
// runtime's own mount code is used to list an archive, through the shared gPlatform and
// gFileError.
const char* kUsage =
    "usage:\n"
    "  gsxpack create OUT.fpk [--prefix P] [--scramble NAME]... [--scramble-all] FILE|DIR...\n"
    "      Packs the files (a DIR adds the files directly inside it, but for the\n"
    "      NAME.gkx.stamp files the game writes beside the scripts it compiles) into an\n"
    "      archive. Entry names are the file names (at most 12 bytes in CP932; a name in\n"
    "      UTF-8 is converted, composed first, one in CP932 kept as it is, any other\n"
    "      refused); a file whose name ends in .fpk (an archive made by gsxpack) becomes\n"
    "      a nested archive, stored unscrambled whatever the flags; one that is not an\n"
    "      archive is refused.\n"
    "      --prefix P       the archive's name prefix, e.g. 'Graph\\' (entries are then\n"
    "                       found as Graph\\NAME); a prefix that is not folder names\n"
    "                       each ending in '\\' packs with a warning\n"
    "      --scramble NAME  store the entry NAME scrambled with the product key (repeatable)\n"
    "      --scramble-all   store every entry scrambled (nested archives excepted)\n"
    "  gsxpack fbx IN OUT.FBX\n"
    "      Packs IN into an FBX file (the header keeps IN's extension).\n"
    "  gsxpack unfbx IN.FBX OUT\n"
    "      Unpacks an FBX file.\n"
    "  gsxpack --version\n"
    "      Prints the version.\n"
    "  gsxpack list X.fpk\n"
    "      Mounts the archive as the game would and lists every slot and entry:\n"
    "      slot, flags (S = scrambled), offset, size, name as looked up; exits 1 when\n"
    "      any of it cannot be mounted.\n"
    "Exit status: 0 success, 1 bad input, 2 usage.\n";

// Entries and FBX files hold 32-bit sizes; inputs are bounded well below that, as the runtime
// bounds a file it reads whole.
constexpr size_t kMaxInput = gsx::kWholeFileMax;

// NAME.gkx.stamp, in any case.
bool isCompileStamp(const fs::path& p) {
    // ".gkx.stamp" is 10 bytes long, so a file called just that, with no NAME before it, is not a
    // stamp and gets packed.
    const std::string n = p.filename().string();
    return n.size() > 10 && gsx::equalsNoCase(std::string_view(n).substr(n.size() - 10), ".gkx.stamp");
}

// Returns 1 so that a caller can print and leave in one statement, "return fail(...)".
int fail(const std::string& msg) {
    std::fprintf(stderr, "gsxpack: %s\n", msg.c_str());
    return 1;
}

// The packer scrambles with the key the game reads with; key 2 is fixed so output repeats.
void setPackKeys() {
    FPKsetKeyMode(0);
    FPKsetKey(FPKarchiveKey());
    FPKsetKeyMode2(0);
    FPKsetKey2(0);
}

// argv[0] is OUT.fpk, not the program. Names are checked before any file is read.
int create(int argc, char** argv) {
    if (argc < 1) return 2;
    const fs::path out = argv[0];
    std::string prefix;
    std::set<std::string> scrambleNames;
    bool scrambleAll = false;
    std::vector<fs::path> inputs;
    std::string bad;  // why a name cannot be stored
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, with no value after it, fails this test and falls to the "--"
        // branch below, which ends in the usage text. A value is taken as it stands, even one that
        // begins with "--".
        if ((a == "--prefix" || a == "--scramble") && i + 1 < argc) {
            std::string name;
            // The ++i happens in the call, so argv[i] in the message is already the option's
            // value.
            if (!pack::gameName(argv[++i], name, bad)) return fail(a + " '" + pack::shownName(argv[i]) + "' " + bad);
            // With several --prefix the last one wins, while --scramble names add up and a
            // repeated one counts once.
            if (a == "--prefix") prefix = name;
            else scrambleNames.insert(name);
        } else if (a == "--scramble-all") {
            scrambleAll = true;
        } else if (a.starts_with("--")) {
            // An input whose own name begins with "--" has to be given with a folder before it, as
            // ./--name.
            return 2;
        } else {
            inputs.emplace_back(a);
        }
    }
    // This counts arguments, not files: a folder with nothing to pack in it passes.
    if (inputs.empty()) return 2;
    // Lookups put the prefix before the entry's name as it is: anything but folder names each
    // ending in a backslash gives names that no game asks for.
    if (!pack::isFolderPrefix(prefix))
        std::fprintf(stderr,
                     "gsxpack: warning: prefix '%s' is not a folder name ending in '\\' (such as 'Graph\\'); "
                     "its entries are found only as '%sNAME'\n",
                     gsx::cp932ToUtf8(prefix).c_str(), gsx::cp932ToUtf8(prefix).c_str());
    std::vector<fs::path> files;
    for (const fs::path& p : inputs) {
        std::error_code ec;
        // The overload with an error_code returns false for a path it cannot look at instead of
        // throwing, so such a path ends in the message below.
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> inDir;
            // The game's own record of which source a compiled script came from is no game file.
            for (const auto& e : fs::directory_iterator(p, ec))
                if (e.is_regular_file() && !isCompileStamp(e.path())) inDir.push_back(e.path());
            // A directory is read in no set order; sorting gives the same entry order on every
            // run. Each folder is sorted by itself, and the inputs keep their command-line order.
            std::sort(inDir.begin(), inDir.end());
            files.insert(files.end(), inDir.begin(), inDir.end());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        } else {
            return fail("no such file: " + p.string());
        }
    }
    // FPKbuildArchive is handed no key, so the keys have to be in place before it runs.
    setPackKeys();
    std::vector<PackItem> items;
    for (const fs::path& f : files) {
        PackItem it;
        bool readAsCp932 = false;
        if (!pack::gameName(f.filename().string(), it.name, bad, &readAsCp932))
            return fail("file name " + bad + ": " + pack::shownName(f.string()));
        // Such a name is valid UTF-8 too, so the author may have meant other characters than the
        // ones stored: the bytes C3 BD are one accented letter in UTF-8 but two katakana in CP932.
        if (readAsCp932)
            std::fprintf(stderr, "gsxpack: warning: %s is stored as its CP932 reading '%s'\n", f.string().c_str(),
                         gsx::cp932ToUtf8(it.name).c_str());
        if (const std::string why = toolkit::readInput(f.string(), kMaxInput, it.data, true); !why.empty())
            return fail(why);
        // Erasing both asks whether the name was given and marks it as used, so what is left after
        // the loop matched no file. The comparison is byte for byte: --scramble a.gkx does not
        // match A.GKX. A nested archive's name is used up here as well, though its entry stays
        // unscrambled.
        const bool named = scrambleNames.erase(it.name) > 0;
        // A mount reads a nested archive's header as stored, so it is never scrambled.
        it.scramble = (scrambleAll || named) && !gsx::equalsNoCase(FPKext(it.name), "FPK");
        items.push_back(std::move(it));
    }
    if (!scrambleNames.empty()) return fail("--scramble names no entry: " + *scrambleNames.begin());
    std::string error;
    // items is moved from and must not be used after this; an empty image means failure, with the
    // reason in error.
    const std::vector<uint8_t> image = FPKbuildArchive(std::move(items), prefix, &error);
    if (image.empty()) return fail(error);
    std::string nested;
    // Checked before writing, so an archive that cannot be mounted never replaces an existing OUT.
    // nested holds the name of the entry at fault, or stays empty when the fault is the archive's
    // own.
    if (const int32_t code = FPKcheckArchive(image, &nested); code != kFileOk) {
        const std::string why = " (error " + std::to_string(code) + ")";
        if (nested.empty()) return fail("the archive could not be mounted" + why);
        return fail("entry '" + gsx::cp932ToUtf8(nested) + "' is not an archive the game can mount" + why);
    }
    if (const std::string why = toolkit::writeOutput(out.string(), image); !why.empty()) return fail(why);
    return 0;
}

int fbx(int argc, char** argv, bool unpack) {
    if (argc != 2) return 2;
    std::vector<uint8_t> in;
    if (const std::string why = toolkit::readInput(argv[0], kMaxInput, in); !why.empty()) return fail(why);
    std::vector<uint8_t> out;
    if (unpack) {
        // The size comes from the file's header, so it is held to the limit before resize; a
        // damaged header could otherwise ask for almost 4 GB.
        const uint32_t u = FPKfbxSize(in);
        if (u > kMaxInput) return fail("the FBX file declares more than " + std::to_string(kMaxInput) + " bytes");
        out.resize(u);
        // A size of 0 is refused only when the file is shorter than a header; with a full header
        // the decode decides, so an empty file can be unpacked.
        if ((u == 0 && in.size() < kFbxHeaderSize) || !FPKfbxDecode(out, in)) return fail("not a valid FBX file");
    } else {
        // extension() keeps the dot: "pic.bmp" gives ".bmp", then "bmp", then "BMP". A name
        // without an extension passes an empty one.
        std::string ext = fs::path(argv[0]).extension().string();
        if (!ext.empty()) ext.erase(0, 1);
        for (char& c : ext) c = char(std::toupper(uint8_t(c)));
        out = FBXencode(in, ext);
    }
    if (const std::string why = toolkit::writeOutput(argv[1], out); !why.empty()) return fail(why);
    return 0;
}

int list(int argc, char** argv) {
    if (argc != 1) return 2;
    // Made absolute so that a bare "X.fpk" still has a parent folder for moduleDir; the mount
    // below is given the file name alone.
    const fs::path p = fs::absolute(argv[0]);
    gPlatform.moduleDir = p.parent_path().string();
    const int32_t slots = FPKmount(gsx::utf8ToCp932(p.filename().string()), 0, 0);
    // Copied at once, since it is needed again after the listing and a later call could change it.
    const int32_t error = gFileError;
    if (slots == 0) return fail("cannot mount " + p.string() + ": error " + std::to_string(error));
    for (int32_t s = 0; s < slots; ++s) {
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(s)];
        std::printf("slot %d: %u entries, prefix '%s'\n", s, slot.entryCount, gsx::cp932ToUtf8(slot.prefix).c_str());
        for (const ArchiveEntry& e : slot.entries) {
            const std::string name = slot.prefix + std::string(FPKentryName(e));
            std::printf("  %c %10u %10u %s\n", (e.flags & 1) ? 'S' : '-', e.offset, e.size,
                        gsx::cp932ToUtf8(name).c_str());
        }
    }
    // What the game would find is listed; a nested archive it could not mount is still a fault.
    if (error != kFileOk) return fail("cannot mount all of " + p.string() + ": error " + std::to_string(error));
    return 0;
}

int packMain(int argc, char** argv) {
    // argc is tested first, so argv[1] is not read when there is none. Asked-for help goes to
    // stdout with 0, a missing command to stderr with 2.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::puts("gsxpack " GSX_VERSION);
        return 0;
    }
    const std::string cmd = argv[1];
    // Stays 2 when no command matches, so an unknown one gets the usage text.
    int r = 2;
    // Drops the program and the command: "gsxpack create OUT.fpk a" reaches create as argc 2 with
    // argv[0] "OUT.fpk".
    if (cmd == "create") r = create(argc - 2, argv + 2);
    else if (cmd == "fbx") r = fbx(argc - 2, argv + 2, false);
    else if (cmd == "unfbx") r = fbx(argc - 2, argv + 2, true);
    else if (cmd == "list") r = list(argc - 2, argv + 2);
    if (r == 2) std::fputs(kUsage, stderr);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // Filesystem calls without an error_code and large allocations can throw; caught here, they
    // end as a message and status 1 instead of an abort.
    try {
        return packMain(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
