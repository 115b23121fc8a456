#include "game_index.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <unistd.h>

#include "common/cp932.h"
#include "host/movies.h"
#include "common/path.h"
#include "file_check.h"
#include "graphics/picture_file.h"
#include "platform/files/archive.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/mount.h"
#include "platform/files/resolver.h"
#include "platform/system/environment.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/script_files.h"
#include "script/slots.h"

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

std::set<std::string> labelsOfSourceText(std::string_view text) {
    std::set<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // A label starts a statement: at the line's start or after a ";", past blanks.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ' || line[i] == '\t') continue;
            if (line[i] == ':') {
                const std::string_view rest = line.substr(i + 1);
                out.insert(folded(std::string(rest.substr(0, SCRidentLength(rest)))));
                break;
            }
            const size_t semi = line.find(';', i);
            if (semi == std::string_view::npos) break;
            i = semi;
        }
        pos = end + 1;
    }
    return out;
}

bool GameIndex::open(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    // Not the runtime's start-up: it would probe the folder for writing.
    std::string s = fs::path(folder).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    gModuleDir = s;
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
        case AskKind::Face: return DXGLresolvePicture(name, path);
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

// Why FFmpeg cannot open the movie the loader finds under path, or "": the file as it is
// (a packed one copied out first), opened by the movie service the runtime plays it with.
std::string GameIndex::movieWhy(const std::string& path) {
    std::vector<std::string_view> parts;
    std::string file;
    bool copied = false;
    if (!FPKsplitSafe(path, parts) || !FPKfindLoose(FPKgameRoot(), parts, LooseKind::File, file)) {
        uint32_t size = 0;
        uint8_t* bytes = FPKload(path, 1, 0, 0, &size);
        if (!bytes) return "it cannot be read";
        // A file of its own, made new (never one already there), with the extension FFmpeg
        // may go by.
        std::error_code ec;
        const std::string ext = "." + std::string(gsx::extensionOf(path));
        std::string name = (fs::temp_directory_path(ec) / "gsxc-movie-XXXXXX").string() + ext;
        const int fd = ::mkstemps(name.data(), int(ext.size()));
        if (fd < 0) {
            FPKfree(bytes);
            return "it cannot be copied out to be opened";
        }
        const bool written = ::write(fd, bytes, size) == ssize_t(size);
        ::close(fd);
        FPKfree(bytes);
        file = name;
        if (!written) {
            fs::remove(file, ec);
            return "it cannot be copied out to be opened";
        }
        copied = true;
    }
    if (!movieHost_) movieHost_ = host::makeHeadlessHost();
    std::string why;
    const bool opens = movieHost_->movies && movieHost_->movies->open(file, why) != nullptr;
    if (copied) {
        std::error_code ec;
        fs::remove(file, ec);
    }
    if (!movieHost_->movies) return {};
    return opens ? std::string() : "a movie FFmpeg cannot open (" + why + ")";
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
        if (!bytes) why = "it cannot be read";
        else why = whyUnusable(kind, path, {bytes, size});
        FPKfree(bytes);
        if (!why.empty()) why = path + " is " + why;
        for (auto& c : why)
            if (c == '\\') c = '/';
    }
    unusable_.emplace(key, why);
    return why;
}

std::vector<Shadowed> GameIndex::shadowed() {
    std::vector<Shadowed> out;
    const SYSquietMissing quiet;
    for (int32_t i = 0; i < gMountedSlots; ++i) {
        const ArchiveSlot& slot = gArchiveSlots[size_t(i)];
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
        case AskKind::Face: return "Graph/" + base + " as .png, .bmp, .dds or .FBX";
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

const std::set<std::string>* GameIndex::labelsOf(const std::string& file) {
    const std::string module = moduleOf(file);
    const std::string key = folded(module);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        std::optional<std::set<std::string>> found;
        const SYSquietMissing quiet;
        ScrImage img;
        std::string why;
        auto parsed = [&](const std::optional<std::vector<uint8_t>>& bytes) {
            return bytes && SCRparseImage(*bytes, gScrSignature, img, why) == ScrImageStatus::Ok;
        };
        // As the loader takes them: a shipped compiled file, the source, the compiled cache.
        if (parsed(SCRreadShippedImage(module))) {
            found = labelsOfImage(img);
        } else if (auto src = SCRreadSource(module);
                   src && !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(src->data()), src->size()}) && quick_) {
            found = labelsOfSourceText(std::string_view(src->data(), src->size()));
        } else if (src && !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(src->data()), src->size()})) {
            auto savedErr = std::move(gScrCompileErrorSink);
            auto savedWarn = std::move(gScrCompileWarningSink);
            auto savedUse = std::move(gScrCommandUseSink);
            gScrCompileErrorSink = [](int32_t, const std::string&) {};
            SCRcompile(0, std::string_view(src->data(), src->size()), img);
            gScrCompileErrorSink = std::move(savedErr);
            gScrCompileWarningSink = std::move(savedWarn);
            gScrCommandUseSink = std::move(savedUse);
            found = labelsOfImage(img);
        } else if (parsed(SCRreadCompiled(module))) {
            found = labelsOfImage(img);
        }
        it = labels_.emplace(key, std::move(found)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::vector<GameScript> GameIndex::scripts() {
    std::vector<GameScript> out;
    std::set<std::string> seen;  // folded module names
    const fs::path root(gModuleDir);
    auto add = [&](GameScript s) {
        if (seen.insert(folded(s.module)).second) out.push_back(std::move(s));
    };
    // The archives' scripts under a folder: sources (read first, as the loader finds them
    // first) or compiled ones.
    auto archived = [&](const std::string& folder, const std::string& ext, bool compiled) {
        for (int32_t i = 0; i < gMountedSlots; ++i) {
            const ArchiveSlot& slot = gArchiveSlots[size_t(i)];
            if (!gsx::equalsNoCase(slot.prefix, folder)) continue;
            for (const ArchiveEntry& e : slot.entries) {
                const std::string name(FPKentryName(e));
                if (!endsWithNoCase(name, ext)) continue;
                uint32_t size = 0;
                uint8_t* bytes = FPKload(folder + name, 1, 0, 0, &size);
                GameScript s{gsx::replaceExtension(name, ".gks"), slot.path + ":" + folder + name, {}, compiled, {}};
                if (bytes && compiled) s.image.assign(bytes, bytes + size);
                else if (bytes) s.source.assign(reinterpret_cast<const char*>(bytes), size);
                FPKfree(bytes);
                add(std::move(s));
            }
        }
    };
    archived("Script\\", ".gks", false);
    std::error_code ec;
    auto walk = [&](const fs::path& dir, bool deep, const std::string& ext) {
        std::vector<fs::path> files;
        if (deep) {
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
        } else {
            for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            if (!endsWithNoCase(p.filename().string(), ext)) continue;
            std::string module = fs::relative(p, dir, ec).generic_string();
            for (auto& c : module)
                if (c == '/') c = '\\';
            const std::string shown = fs::relative(p, root, ec).generic_string();
            std::ifstream in(p, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (ext == ".gks") add({module, shown, text, false, {}});
            else add({gsx::replaceExtension(module, ".gks"), shown, {}, true, {text.begin(), text.end()}});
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
