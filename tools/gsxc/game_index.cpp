#include "game_index.h"

#include <algorithm>
#include <filesystem>

#include "common/cp932.h"
#include "common/path.h"
#include "common/regular_file.h"
#include "graphics/picture_file.h"
#include "platform/files/archive.h"
#include "platform/files/files.h"
#include "platform/files/mount.h"
#include "platform/files/resolver.h"
#include "platform/system/environment.h"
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
bool soundHeld(const std::string& name) {
    std::vector<std::string> candidates;
    if (gsx::fileNameStart(name) == 0) candidates.push_back("Sound\\" + name);
    candidates.push_back(name);
    for (const std::string& c : candidates) {
        if (!gsx::extensionOf(c).empty() && FPKexists(c, 1, 1) == 1) return true;
        const std::string base(gsx::withoutExtension(c));
        for (const char* ext : {".ogg", ".WAV", ".MID"})
            if (FPKexists(base + ext, 1, 1) == 1) return true;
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

std::string GameIndex::lookedFor(AskKind kind, const std::string& name) {
    const std::string base(gsx::withoutExtension(name));
    switch (kind) {
        case AskKind::Picture:
        case AskKind::Face:
        case AskKind::Palette: return "Graph/" + base + " as .png, .bmp, .dds or .FBX";
        case AskKind::Sound:
        case AskKind::Voice:
        case AskKind::Music: return "Sound/" + base + " as .ogg or .wav";
        case AskKind::Movie: return "Movie/" + base + " as .mpg, .avi, .wmv and the like";
        case AskKind::DataTable:
        case AskKind::LineTable: return "Dat/" + name + " (or with .txt, .dat)";
        case AskKind::Script: return "Script/" + base + ".gks or ScrBin/" + base + ".gkx";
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
                   src && !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(src->data()), src->size()})) {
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
    // Sources in archives come first, as the loader finds them first.
    for (int32_t i = 0; i < gMountedSlots; ++i) {
        const ArchiveSlot& slot = gArchiveSlots[size_t(i)];
        if (!gsx::equalsNoCase(slot.prefix, "Script\\")) continue;
        for (const ArchiveEntry& e : slot.entries) {
            const std::string name(FPKentryName(e));
            if (!endsWithNoCase(name, ".gks")) continue;
            uint32_t size = 0;
            uint8_t* bytes = FPKload("Script\\" + name, 1, 0, 0, &size);
            GameScript s{name, slot.path + ":Script\\" + name, {}, {}};
            if (bytes) s.source.assign(reinterpret_cast<const char*>(bytes), size);
            FPKfree(bytes);
            add(std::move(s));
        }
    }
    std::error_code ec, k0;
    auto walk = [&](const fs::path& dir, bool deep) {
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
                               "the folder cannot be read: " + e.message()});
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            if (!endsWithNoCase(p.filename().string(), ".gks")) continue;
            std::string module = fs::relative(p, dir, ec).generic_string();
            for (auto& c : module)
                if (c == '/') c = '\\';
            const std::string shown = fs::relative(p, root, ec).generic_string();
            // Read as the runtime reads a source: a regular file only, within the same bound.
            std::vector<uint8_t> bytes;
            std::string why = toolkit::readInput(p.string(), gsx::kSourceFileMax, bytes, true);
            add({module, shown, std::string(bytes.begin(), bytes.end()), std::move(why)});
        }
    };
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && gsx::equalsNoCase(it->path().filename().string(), "Script")) walk(it->path(), true);
    walk(root, false);
    std::sort(out.begin(), out.end(), [](const GameScript& a, const GameScript& b) { return a.shown < b.shown; });
    return out;
}
