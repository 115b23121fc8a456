#include "game_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/cp932.h"
#include "common/path.h"
#include "common/regular_file.h"
#include "file_check.h"
#include "graphics/picture_file.h"
#include "platform/files/archive.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/mount.h"
#include "platform/files/resolver.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/script_files.h"
#include "script/slots.h"
#include "toolkit/tool_files.h"

namespace fs = std::filesystem;

namespace {

std::string folded(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool endsWithNoCase(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && gsx::equalsNoCase(std::string_view(s).substr(s.size() - tail.size()), tail);
}

// As the sound loader tries a name: under Sound\ unless it names a folder, then as given;
// each with its own extension, then as .ogg, .WAV and .MID (the stream check of a running
// game is a file check too).
bool soundHeld(const std::string& name, std::string* found = nullptr) {
    std::vector<std::string> candidates;
    if (gsx::fileNameStart(name) == 0) candidates.push_back("Sound\\" + name);
    candidates.push_back(name);
    auto take = [&](const std::string& path) {
        if (FPKexists(path, 1, 1) != 1) return false;
        if (found) *found = path;
        return true;
    };
    for (const std::string& c : candidates) {
        if (!gsx::extensionOf(c).empty() && take(c)) return true;
        const std::string base(gsx::withoutExtension(c));
        for (const char* ext : {".ogg", ".WAV", ".MID"})
            if (take(base + ext)) return true;
    }
    return false;
}

}  // namespace

std::string labelKey(const std::string& name) { return folded(name.substr(0, SCRidentLength(name))); }

std::string moduleOf(const std::string& file) {
    std::string s = file;
    STRpathSeparators(s.data());
    return s + ".gks";
}

std::set<std::string> labelsOfImage(const ScrImage& img) {
    std::set<std::string> out;
    for (const ScrLabel& l : img.labels) {
        if (l.nameOffset < 0 || size_t(l.nameOffset) >= img.data.size()) continue;
        out.insert(labelKey(std::string(img.data.data() + l.nameOffset)));
    }
    return out;
}

bool GameIndex::open(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    // Not the runtime's start-up: it would probe the folder for writing.
    std::string s = fs::path(folder).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    gPlatform.moduleDir = s;
    SYSclearSearchDirs();
    SYSsetupScramblerKeys();
    SYSmountArchives();
    return true;
}

bool GameIndex::holds(AskKind kind, const std::string& name) {
    const SYSquietMissing quiet;
    std::string path;
    uint32_t flags = 0;
    switch (kind) {
        case AskKind::Picture:
        case AskKind::Face: return DXGLresolvePicture(name, path) && FPKopen(path, 1, 1, 0);  // found and readable
        case AskKind::Palette: return FPKresolvePath(path, &flags, name, "Graph") != 0;
        case AskKind::Sound:
        case AskKind::Voice:
        case AskKind::Music: return soundHeld(name);
        case AskKind::Movie: return FPKresolvePath(path, &flags, name, "Movie") != 0;
        case AskKind::DataTable:
        case AskKind::LineTable: return FPKresolvePath(path, &flags, name, "Dat") != 0;
        case AskKind::Script: return labelsOf(name) != nullptr;
        case AskKind::Label: return false;
    }
    return false;
}

namespace {

// Runs gsxc-movie (installed in the helpers' folder, else beside this program, as in the build
// folder) on the file, its argument as it is, no shell between, and the name FFmpeg may guess
// its kind by when the file has none; its exit status, with what it printed in out; -1 when it
// cannot be run.
int runMovieProbe(const std::string& file, const std::string& name, std::string& out) {
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return -1;
    fs::path probe = (bin / GSX_HELPERS_FROM_BIN / "gsxc-movie").lexically_normal();
    if (!fs::is_regular_file(probe, ec)) probe = bin / "gsxc-movie";
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string program = probe.string();
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()),
                    name.empty() ? nullptr : const_cast<char*>(name.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return -1;
    }
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        if (out.size() < 4096) out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return WEXITSTATUS(status);
}

}  // namespace

// Why FFmpeg cannot open the movie the loader finds under path, or "": the file as it is (a
// packed one handed over in memory, never copied to a file), opened by the movie service the
// runtime plays it with.
std::string GameIndex::movieWhy(const std::string& path) {
    std::vector<std::string_view> parts;
    std::string file, why;
    if (FPKsplitSafe(path, parts) && FPKfindLoose(FPKgameRoot(), parts, LooseKind::File, file)) {
        const int status = runMovieProbe(file, "", why);
        return status == 1 ? "a movie FFmpeg cannot open (" + why + ")" : std::string();
    }
    uint32_t size = 0;
    uint8_t* bytes = FPKload(path, 1, 0, 0, &size);
    if (!bytes) return "it cannot be read";
    // A file in memory alone, which the probe inherits as a descriptor and opens by it: nothing
    // is written anywhere, so nothing is left behind whatever ends the check.
    const int fd = ::memfd_create("gsxc-movie", 0);
    size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    FPKfree(bytes);
    if (fd < 0 || done != size) {
        if (fd >= 0) ::close(fd);
        return "it cannot be handed over to be opened";
    }
    const int status = runMovieProbe("/dev/fd/" + std::to_string(fd), std::string(FPKfileName(path)), why);
    ::close(fd);
    return status == 1 ? "a movie FFmpeg cannot open (" + why + ")" : std::string();
}

std::string GameIndex::unusable(AskKind kind, const std::string& name) {
    const std::string key = std::to_string(int(kind)) + ":" + folded(name);
    if (auto it = unusable_.find(key); it != unusable_.end()) return it->second;
    const SYSquietMissing quiet;
    std::string path, why;
    if (kind == AskKind::Movie) {
        uint32_t flags = 0;
        if (FPKresolvePath(path, &flags, name, "Movie")) why = movieWhy(path);
        if (!why.empty()) why = path + " is " + why;
        for (auto& c : why)
            if (c == '\\') c = '/';
        unusable_.emplace(key, why);
        return why;
    }
    const bool found = kind == AskKind::Picture || kind == AskKind::Face ? DXGLresolvePicture(name, path)
                       : kind == AskKind::Sound || kind == AskKind::Voice || kind == AskKind::Music
                           ? soundHeld(name, &path)
                           : false;
    if (found) {
        uint32_t size = 0;
        uint8_t* bytes = FPKload(path, 1, 0, 0, &size);
        if (!bytes && gFileError == kFileFbxFailed) why = "not an FBX file the file layer unpacks";
        else if (!bytes) why = "it cannot be read";
        else why = whyUnusable(kind, path, {bytes, size});
        FPKfree(bytes);
        if (!why.empty()) why = path + " is " + why;
        for (auto& c : why)
            if (c == '\\') c = '/';
    }
    unusable_.emplace(key, why);
    return why;
}

std::pair<int32_t, int32_t> GameIndex::heldMedia() const {
    auto kindOf = [](std::string_view name) {
        const std::string_view ext = gsx::extensionOf(name);
        for (const char* e : {"png", "bmp", "fbx", "dds"})
            if (gsx::equalsNoCase(ext, e)) return 0;
        for (const char* e : {"wav", "ogg", "mid"})
            if (gsx::equalsNoCase(ext, e)) return 1;
        return -1;
    };
    std::set<std::string> seen[2];  // folded names, so that a loose file and its entry count once
    for (int32_t i = 0; i < gPlatform.mountedSlots; ++i) {
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(i)];
        for (const ArchiveEntry& e : slot.entries) {
            std::string name = slot.prefix + std::string(FPKentryName(e));
            if (const int k = kindOf(name); k >= 0) seen[k].insert(folded(name));
        }
    }
    const fs::path root(gPlatform.moduleDir);
    std::error_code ec;
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string top = it->path().filename().string();
        if (!it->is_directory(ec) || !(gsx::equalsNoCase(top, "Graph") || gsx::equalsNoCase(top, "Sound"))) continue;
        for (auto f = fs::recursive_directory_iterator(it->path(), ec); !ec && f != fs::recursive_directory_iterator();
             f.increment(ec)) {
            std::error_code k;
            if (!f->is_regular_file(k)) continue;
            std::string name = fs::relative(f->path(), root, k).generic_string();
            for (auto& c : name)
                if (c == '/') c = '\\';
            if (const int kind = kindOf(name); kind >= 0) seen[kind].insert(folded(name));
        }
    }
    return {int32_t(seen[0].size()), int32_t(seen[1].size())};
}

namespace {

std::string baseOf(std::string_view name) {
    size_t slash = name.find_last_of("\\/");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return folded(std::string(gsx::withoutExtension(file)));
}

std::string slashed(std::string s) {
    for (auto& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

std::string GameIndex::heldElsewhere(AskKind kind, const std::string& name) {
    if (!held_) {
        held_.emplace();
        for (int32_t i = 0; i < gPlatform.mountedSlots; ++i) {
            const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(i)];
            for (const ArchiveEntry& e : slot.entries) {
                const std::string entry(FPKentryName(e));
                const std::string archive = fs::path(slot.path).filename().string();
                held_->push_back({archive + ":" + slashed(slot.prefix + entry), baseOf(entry), slot.prefix, {}});
            }
        }
        const fs::path root(gPlatform.moduleDir);
        std::error_code ec;
        size_t seen = 0;
        for (auto f = fs::recursive_directory_iterator(root, ec);
             !ec && f != fs::recursive_directory_iterator() && seen < 200000; f.increment(ec), ++seen) {
            std::error_code k;
            if (!f->is_regular_file(k)) continue;
            const std::string rel = fs::relative(f->path(), root, k).generic_string();
            held_->push_back({rel, baseOf(rel), {}, rel});
        }
    }
    const std::string base = baseOf(name);
    for (const Held& h : *held_) {
        if (h.base != base) continue;
        if (!h.prefix.empty() && h.prefix.find('/') != std::string::npos) {
            std::string fixed = h.prefix;
            while (!fixed.empty() && fixed.back() == '/') fixed.pop_back();
            for (auto& c : fixed)
                if (c == '/') c = '\\';
            return "; " + h.shown + " is there, but its archive's prefix \"" + h.prefix +
                   "\" is written with '/', which the file layer does not take for a folder: make the archive "
                   "again with --prefix '" +
                   fixed + "\\'";
        }
        if (!h.prefix.empty()) return "; the game holds " + h.shown + " (write its name as it is packed)";
        if (kind == AskKind::Palette && !gsx::extensionOf(h.asLoaded).empty() && gsx::extensionOf(name).empty()) {
            std::string rel = h.asLoaded;
            if (rel.size() > 6 && gsx::equalsNoCase(std::string_view(rel).substr(0, 6), "Graph/")) rel = rel.substr(6);
            return "; a palette is looked for by its name with its extension: write \"" + rel + "\"";
        }
        return "; the game holds " + h.shown;
    }
    return {};
}

std::vector<Shadowed> GameIndex::shadowed() {
    std::vector<Shadowed> out;
    const SYSquietMissing quiet;
    for (int32_t i = 0; i < gPlatform.mountedSlots; ++i) {
        const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(i)];
        for (const ArchiveEntry& e : slot.entries) {
            const std::string name = slot.prefix + std::string(FPKentryName(e));
            if (FPKexists(name, 0, 0) != 1) continue;
            uint32_t packedSize = 0, looseSize = 0;
            uint8_t* packed = FPKload(name, 1, 0, 0, &packedSize);
            uint8_t* loose = FPKload(name, 0, 0, 0, &looseSize);
            const bool same =
                packed && loose && packedSize == looseSize && std::equal(packed, packed + packedSize, loose);
            FPKfree(packed);
            FPKfree(loose);
            if (same) continue;
            std::string shown = name;
            for (auto& c : shown)
                if (c == '\\') c = '/';
            out.push_back({shown, slot.path + ":" + name});
        }
    }
    return out;
}

std::string GameIndex::lookedFor(AskKind kind, const std::string& name) {
    const std::string base(gsx::withoutExtension(name));
    switch (kind) {
        case AskKind::Picture:
        case AskKind::Face: {
            // A name with a folder is looked for as it is first, then inside Graph/.
            std::string shown = base;
            for (auto& c : shown)
                if (c == '\\') c = '/';
            const std::string where = gsx::fileNameStart(name) ? shown + " or Graph/" + shown : "Graph/" + shown;
            return where + " as .png, .bmp, .dds or .FBX";
        }
        // A palette is looked for under its name as written; one without an extension as a picture.
        case AskKind::Palette:
            return gsx::extensionOf(name).empty() ? "Graph/" + name + " as .png, .bmp, .dds or .FBX" : "Graph/" + name;
        case AskKind::Sound:
        case AskKind::Voice:
        case AskKind::Music: return "Sound/" + base + " as .ogg or .wav";
        case AskKind::Movie: return "Movie/" + base + " as .mpg, .avi, .wmv and the like";
        case AskKind::DataTable:
        case AskKind::LineTable: return "Dat/" + name + " (or with .txt, .dat)";
        // The runtime puts .gks after the name as written, whatever it ends with.
        case AskKind::Script: {
            const std::string module = moduleOf(name);
            return "Script/" + module + " or ScrBin/" + std::string(gsx::withoutExtension(module)) + ".gkx";
        }
        case AskKind::Label: return "";
    }
    return "";
}

namespace {

ScriptLabels imageLabels(const ScrImage& img) {
    ScriptLabels out;
    for (const std::string& key : labelsOfImage(img)) out.keys.add(key);
    return out;
}

// Every line of a source that starts with a label (or has one after a ";"), inside a message
// block too, so that no label is missed: their names, folded. Only a ":" can start one, so the
// scan goes from one to the next and looks back for the start of its statement (a line's
// start or a ";", which no CP932 byte pair holds).
ScriptLabels labelNamesOfText(std::string_view t) {
    ScriptLabels out;
    // A label line is rarely shorter than a label and one statement.
    out.keys.reserve(t.size() / 64, t.size() / 8);
    size_t from = 0;
    for (const void* hit; from < t.size() && (hit = std::memchr(t.data() + from, ':', t.size() - from));) {
        const size_t at = size_t(static_cast<const char*>(hit) - t.data());
        size_t back = at;
        while (back > 0 && (t[back - 1] == ' ' || t[back - 1] == '\t')) --back;
        from = at + 1;
        if (back > 0 && t[back - 1] != '\n' && t[back - 1] != ';') continue;
        const std::string_view rest = t.substr(at + 1);
        // The name's plain letters in a tight loop; a name with CP932 in it measured whole.
        auto plain = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        };
        size_t n = 0;
        while (n < rest.size() && plain(rest[n])) ++n;
        if (n < rest.size() && uint8_t(rest[n]) >= 0x80) n = SCRidentLength(rest);
        out.keys.add(rest.substr(0, n));
        from += n;
    }
    return out;
}

}  // namespace

const ScriptLabels* GameIndex::labelsOf(const std::string& file) {
    const std::string module = moduleOf(file);
    const std::string key = folded(module);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        std::optional<ScriptLabels> found;
        const SYSquietMissing quiet;
        ScrImage img;
        std::string why;
        auto parsed = [&](const std::optional<std::vector<uint8_t>>& bytes) {
            return bytes && SCRparseImage(*bytes, gScrSignature, img, why) == ScrImageStatus::Ok;
        };
        // As the loader takes them: a shipped compiled file, the source, the compiled cache.
        if (parsed(SCRreadShippedImage(module))) {
            found = imageLabels(img);
        } else if (auto src = SCRreadSource(module);
                   src && !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(src->data()), src->size()}) && quick_) {
            found = labelNamesOfText(std::string_view(src->data(), src->size()));
        } else if (src && !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(src->data()), src->size()})) {
            // Only its labels are wanted: the script's own check tells its errors.
            ScrCompileContext silent;
            silent.errorSink = [](int32_t, const std::string&) {};
            SCRcompile(0, std::string_view(src->data(), src->size()), img, silent);
            found = imageLabels(img);
        } else if (parsed(SCRreadCompiled(module))) {
            found = imageLabels(img);
        }
        it = labels_.emplace(key, std::move(found)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::vector<GameScript> GameIndex::scripts() {
    std::vector<GameScript> out;
    std::set<std::string> seen;  // folded module names
    const fs::path root(gPlatform.moduleDir);
    auto add = [&](GameScript s) {
        if (seen.insert(folded(s.module)).second) out.push_back(std::move(s));
    };
    // The archives' scripts under a folder: sources (read first, as the loader finds them
    // first) or compiled ones.
    auto archived = [&](const std::string& folder, const std::string& ext, bool compiled) {
        for (int32_t i = 0; i < gPlatform.mountedSlots; ++i) {
            const ArchiveSlot& slot = gPlatform.archiveSlots[size_t(i)];
            if (!gsx::equalsNoCase(slot.prefix, folder)) continue;
            for (const ArchiveEntry& e : slot.entries) {
                const std::string name(FPKentryName(e));
                if (!endsWithNoCase(name, ext)) continue;
                uint32_t size = 0;
                uint8_t* bytes = FPKload(folder + name, 1, 0, 0, &size);
                GameScript s{
                    gsx::replaceExtension(name, ".gks"), slot.path + ":" + folder + name, {}, compiled, {}, {}};
                if (bytes && compiled) s.image.assign(bytes, bytes + size);
                else if (bytes) s.source.assign(reinterpret_cast<const char*>(bytes), size);
                FPKfree(bytes);
                add(std::move(s));
            }
        }
    };
    archived("Script\\", ".gks", false);
    std::error_code ec, k0;
    auto walk = [&](const fs::path& dir, bool deep, const std::string& ext) {
        std::vector<fs::path> files, folders{dir};
        while (!folders.empty()) {
            const fs::path d = folders.back();
            folders.pop_back();
            std::error_code e;
            fs::directory_iterator it(d, e);
            for (; !e && it != fs::directory_iterator(); it.increment(e)) {
                std::error_code k;
                if (deep && fs::is_directory(it->symlink_status(k))) folders.push_back(it->path());
                else if (it->is_regular_file(k)) files.push_back(it->path());
            }
            // A folder that cannot be listed is said to be one, not taken for a folder without scripts.
            if (e)
                out.push_back({"",
                               fs::relative(d, root, k0).generic_string() + "/",
                               {},
                               false,
                               {},
                               "the folder cannot be read: " + e.message()});
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            if (!endsWithNoCase(p.filename().string(), ext)) continue;
            std::string module = fs::relative(p, dir, ec).generic_string();
            for (auto& c : module)
                if (c == '/') c = '\\';
            const std::string shown = fs::relative(p, root, ec).generic_string();
            // Read as the runtime reads a script: a regular file only, within the same bound.
            std::vector<uint8_t> bytes;
            std::string why = toolkit::readInput(p.string(), gsx::kSourceFileMax, bytes, true);
            if (ext == ".gks") add({module, shown, std::string(bytes.begin(), bytes.end()), false, {}, std::move(why)});
            else add({gsx::replaceExtension(module, ".gks"), shown, {}, true, std::move(bytes), std::move(why)});
        }
    };
    auto folder = [&](const char* name, const std::string& ext) {
        for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && gsx::equalsNoCase(it->path().filename().string(), name))
                walk(it->path(), true, ext);
    };
    folder("Script", ".gks");
    walk(root, false, ".gks");
    archived("ScrBin\\", ".gkx", true);
    folder("ScrBin", ".gkx");
    std::sort(out.begin(), out.end(), [](const GameScript& a, const GameScript& b) { return a.shown < b.shown; });
    return out;
}
