// The loader's only door to files: the resolver and the file layer.
#include "script/script_files.h"

#include <algorithm>
#include <array>
#include <memory>

#include "common/cp932.h"
#include "common/path.h"
#include "common/regular_file.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "platform/files/save_folder.h"
#include "platform/system/environment.h"
#include "script/compiled_image.h"
#include "script/source_stamp.h"

namespace {

// Splits a game name at '\' and '/' into its parts; empty when it could leave the folder.
std::optional<std::vector<std::string>> safeParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < name.size();) {
        const size_t n = gsx::charLen(name, i);
        const char c = name[i];
        if (n == 1 && (c == '\\' || c == '/')) {
            if (cur.empty() && parts.empty()) return std::nullopt;  // absolute
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            if (n == 1 && c == ':') return std::nullopt;  // drive
            cur.append(name.substr(i, n));
        }
        i += n;
    }
    if (!cur.empty()) parts.push_back(cur);
    for (const auto& p : parts)
        if (p == "..") return std::nullopt;
    if (parts.empty()) return std::nullopt;
    return parts;
}

// Loads a resolved path through the archives and the game folder (archive entries
// unscrambled, FBX unpacked).
template <class Byte>
std::optional<std::vector<Byte>> loadPath(const std::string& path, bool needTime, uint64_t* timeOut) {
    // A compiled file whose time cannot be read is not used.
    uint64_t time = 0;
    if (needTime && !FPKfileTime(time, path)) return std::nullopt;
    if (timeOut) *timeOut = time;
    uint32_t size = 0;
    std::unique_ptr<uint8_t, FpkFree> block(FPKload(path, 1, 1, 0, &size));
    if (!block) return std::nullopt;
    return std::vector<Byte>(reinterpret_cast<const Byte*>(block.get()),
                             reinterpret_cast<const Byte*>(block.get()) + size);
}

// Loads the first candidate the resolver finds for a kind.
template <class Byte>
std::optional<std::vector<Byte>> loadResolved(std::string_view name, std::string_view kind, bool needTime,
                                              uint64_t* timeOut = nullptr) {
    std::string path;
    if (!FPKresolvePath(path, nullptr, name, kind)) return std::nullopt;
    return loadPath<Byte>(path, needTime, timeOut);
}

}  // namespace

std::optional<std::vector<uint8_t>> SCRreadShippedImage(std::string_view name, uint64_t* time) {
    std::string path;
    uint32_t flags = 0;
    // The name as given is the resolver's first candidate; any later one is a compiled name.
    if (!FPKresolvePath(path, &flags, name, "ScrBin") || (flags & kResolvedByKindRow)) return std::nullopt;
    auto bytes = loadPath<uint8_t>(path, true, time);
    if (!bytes || !SCRlooksCompiled(*bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> SCRreadCompiled(std::string_view name, uint64_t* time) {
    // The runtime's own compile of the source, in the game's cache home, speaks for the
    // source only while there is one (a game since shipped compiled goes by what it ships).
    if (const std::string rel = SCRcompiledPath(name); !rel.empty() && SCRsourceTime(name))
        if (uint64_t t = 0; auto cached = FPKreadCacheFile(rel, &t))
            if (SCRcompiledIsCurrent(name, *cached, t)) {
                if (time) *time = t;
                return cached;
            }
    // Asked for under the compiled extension, so a source lying beside it is not taken for it.
    return loadResolved<uint8_t>(gsx::replaceExtension(name, ".gkx"), "ScrBin", true, time);
}

std::optional<uint64_t> SCRsourceTime(std::string_view name) {
    std::string path;
    uint64_t time = 0;
    if (!FPKresolvePath(path, nullptr, name, "Script") || !FPKfileTime(time, path)) return std::nullopt;
    return time;
}

std::optional<std::vector<char>> SCRreadSource(std::string_view name) {
    // A source is text an author wrote: one past the bound the compiler keeps is not read.
    std::string path;
    FileOpenInfo info;
    if (!FPKresolvePath(path, nullptr, name, "Script")) return std::nullopt;
    if (FPKexists(path, 1, 1, &info) && info.size > gsx::kSourceFileMax) {
        SYSdebugOut("Script %s is too large (more than %llu bytes)\n", path.c_str(),
                    static_cast<unsigned long long>(gsx::kSourceFileMax));
        return std::nullopt;
    }
    return loadPath<char>(path, false, nullptr);
}

std::string SCRcompiledPath(std::string_view name) {
    if (gsx::withoutExtension(name).empty() || gsx::withoutExtension(name).back() == '\\') return {};
    auto parts = safeParts(gsx::replaceExtension(name, ".gkx"));
    if (!parts) return {};
    std::string s = "ScrBin";
    for (const auto& p : *parts) s += "\\" + p;
    return s;
}

int32_t SCRwriteCompiled(std::string_view name, const std::vector<uint8_t>& bytes) {
    const std::string rel = SCRcompiledPath(name);
    if (rel.empty()) return 0;
    WriteResult why;
    if (FPKwriteCacheFile(rel, bytes.data(), bytes.size(), &why)) return 1;
    SYSdebugOut("Compiled script %s not kept: %s\n", rel.c_str(), FPKwriteFailText(why).c_str());
    return 0;
}

std::string SCRstampPath(std::string_view name) {
    const std::string bin = SCRcompiledPath(name);
    return bin.empty() ? bin : bin + ".stamp";
}

int32_t SCRwriteStamp(std::string_view name, std::span<const uint8_t> source, std::span<const uint8_t> compiled) {
    const std::string rel = SCRstampPath(name);
    if (rel.empty()) return 0;
    const ScrSourceStamp stamp = SCRmakeStamp(source, compiled);
    return FPKwriteCacheFile(rel, &stamp, sizeof stamp) ? 1 : 0;
}

bool SCRcompiledIsCurrent(std::string_view name, std::span<const uint8_t> compiled, uint64_t compiledTime) {
    const auto srcTime = SCRsourceTime(name);
    if (!srcTime) return true;
    // Only the loader writes stamps, into the cache home; one a game folder brought along (a
    // copy of a folder the runtime once wrote into) speaks only for the bytes it was made for.
    if (const std::string rel = SCRstampPath(name); !rel.empty()) {
        std::array<uint8_t, sizeof(ScrSourceStamp)> buf{};
        uint32_t size = 0;
        if (const auto cached = FPKreadCacheFile(rel); cached && cached->size() <= buf.size()) {
            std::copy(cached->begin(), cached->end(), buf.begin());
            size = uint32_t(cached->size());
            gFileError = kFileOk;
        } else {
            FPKreadInto(rel, 0, 0, 0, buf.data(), buf.size(), &size);
        }
        const auto stamp = gFileError == kFileOk ? SCRparseStamp({buf.data(), size}) : std::nullopt;
        if (stamp && SCRstampSpeaksFor(*stamp, compiled)) {
            const auto source = SCRreadSource(name);
            if (!source) return true;
            return SCRstampMatchesSource(*stamp, {reinterpret_cast<const uint8_t*>(source->data()), source->size()});
        }
    }
    return *srcTime <= compiledTime;
}
