/*
 * Finds, loads and evicts script modules, and readies each loaded one for running and label
 * lookup. SCRloadScript answers from a matching slot if there is one; otherwise a victim is freed,
 * a slot claimed, and the module taken from a shipped image, a stored compiled file or a compile
 * of its source, in that order. A successful load ends in SCRsetSlotImage, which derives hashes,
 * decoded instructions and label table from the image, so image and derived data must change
 * together. Records and use order are shared through gScript, where mru lists positive cache
 * indices, latest first, with 0 for an empty place.
 */
#include "script/slots.h"

#include <cctype>
#include <cstring>

#include "common/cp932.h"
#include "common/path.h"
#include "script/char_table.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/compiler.h"
#include "script/runner.h"
#include "script/script_files.h"
#include "script/script_state.h"


void ScrNameHash::reset(size_t cap) {
    entries.clear();
    entries.reserve(cap);
    capacity = cap;
    // 0 is a valid entry index, so an empty bucket has to hold -1 for the walk in SCRhashLookup to
    // stop.
    heads.fill(-1);
}

size_t SCRidentLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = uint8_t(s[i]);
        // A lead byte takes its second byte along unchecked, since that may be an ASCII value that
        // would end the name on its own. A lead byte with nothing after it ends the identifier.
        if (gsx::isLeadByte(c) && i + 1 < s.size()) {
            i += 2;
        } else if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_') {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

uint32_t SCRhashName(std::string_view name) {
    const size_t n = SCRidentLength(name);
    uint32_t h = 0;
    // Letters hash as lower case: labels are matched without case, so both spellings
    // must land in one bucket.
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // Bytes from 0x80 up count as negative numbers (0x83 as -125) and wrap in 32 bits. "ab"
        // gives 97 * 137 + 98 = 13387, so bucket 1345.
        h = h * 137u + uint32_t(int32_t(int8_t(c)));
    }
    return h % 4014u;
}

std::string_view ScriptSlot::text(int32_t offset) const {
    if (offset < 0 || size_t(offset) >= image.data.size()) return {};
    const char* p = image.data.data() + offset;
    const size_t room = image.data.size() - size_t(offset);
    // The view points into image.data, so it holds only until the slot's image is replaced or the
    // slot is freed.
    const void* nul = std::memchr(p, 0, room);
    return {p, nul ? size_t(static_cast<const char*>(nul) - p) : room};
}

std::string SCRbaseName(std::string_view name) {
    // Up to the first '.' of the file-name part, so "a.b.gks" names module "a".
    const size_t dot = gsx::findByte(name, '.', gsx::fileNameStart(name));
    return std::string(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
}

namespace {

// Extensions play no part here: "a.gks" and "a" are the same module.
bool holds(const ScriptSlot& s, std::string_view name) {
    return s.inUse() && gsx::equalsNoCase(s.baseName, SCRbaseName(name));
}

// Closes the gap and puts 0 in the last place: {5, 3, 7, 0} less 3 becomes {5, 7, 0, 0}. An index
// that is not listed changes nothing.
void mruRemove(int32_t index) {
    for (size_t i = 0; i < gScript.mru.size(); ++i) {
        if (gScript.mru[i] != index) continue;
        for (size_t j = i; j + 1 < gScript.mru.size(); ++j) gScript.mru[j] = gScript.mru[j + 1];
        gScript.mru.back() = 0;
        return;
    }
}

// Removing first keeps the index from standing twice; if it was listed, it also leaves a 0 at the
// end, so the shift pushes no other slot out.
void mruFront(int32_t index) {
    mruRemove(index);
    for (size_t j = gScript.mru.size() - 1; j > 0; --j) gScript.mru[j] = gScript.mru[j - 1];
    gScript.mru[0] = index;
}

// Takes the signed slot number, negative for the cache. Freeing a slot that a task stands in would
// take the instructions away from under it.
bool usedByTask(int32_t slot) {
    if (slot == gScript.curModuleSlot) return true;
    if (const CharRec* m = SCRcharAt(kMainTask); m && m->moduleSlot == slot) return true;
    for (int32_t i = 0; i < gScript.taskCount; ++i)
        if (const CharRec* c = SCRcharAt(gScript.taskList[size_t(i)]); c && c->moduleSlot == slot) return true;
    return false;
}

}  // namespace

// A positive slot is checked alone, even if the module is loaded elsewhere. A negative one stands
// for the whole cache, whatever its number, and the answer is then the slot that really holds the
// module.
int32_t SCRfindLoadedScript(int32_t slot, std::string_view name) {
    if (slot > 0) {
        const ScriptSlot* s = SCRslot(slot);
        return (s && holds(*s, name)) ? slot : 0;
    }
    if (slot == 0) return 0;
    for (int32_t idx : gScript.mru)
        if (idx > 0 && holds(gScript.cache[size_t(idx)], name)) return -idx;
    return 0;
}

// Slot 0 asks for the first free cache slot and gets 0 back when there is none. Any other valid
// number is claimed whatever it holds, and only the names are set: an image already there stays,
// so a caller bringing in another module frees the slot first.
int32_t SCRassignSlot(int32_t slot, std::string_view name) {
    if (slot == 0) {
        for (int32_t i = 1; i <= kCacheSlots; ++i)
            if (!gScript.cache[size_t(i)].inUse()) {
                slot = -i;
                break;
            }
        if (slot == 0) return 0;
    }
    ScriptSlot* s = SCRslot(slot);
    if (!s) return 0;
    const std::string base = SCRbaseName(name);
    // Unlike holds(), this compares with case, so asking for "A" where "a" is loaded renames the
    // record and keeps its image.
    if (s->baseName != base) {
        s->baseName = base;
        s->path = std::string(name);
    }
    if (slot < 0) mruFront(-slot);
    return slot;
}

// 0 means that nothing has to be freed or that nothing may be; SCRassignSlot then tells the two
// apart by finding a free slot or failing. A fixed slot is its own victim when it holds another
// module.
int32_t SCRpickVictim(int32_t slot, std::string_view name) {
    if (slot > 0) {
        const ScriptSlot* s = SCRslot(slot);
        return (s && s->inUse() && !holds(*s, name)) ? slot : 0;
    }
    for (int32_t i = 1; i <= kCacheSlots; ++i)
        if (!gScript.cache[size_t(i)].inUse()) return 0;
    // From the least recently used end, passing over empty places and modules that tasks still
    // run.
    for (size_t i = gScript.mru.size(); i-- > 0;) {
        const int32_t idx = gScript.mru[i];
        if (idx > 0 && !usedByTask(-idx)) return -idx;
    }
    return 0;
}

void SCRfreeSlot(int32_t slot) {
    ScriptSlot* s = SCRslot(slot);
    if (!s) return;
    *s = ScriptSlot{};
    if (slot < 0) mruRemove(-slot);
}

// The image moves in first because all that follows reads it from the slot, label names included.
void SCRsetSlotImage(ScriptSlot& s, ScrImage img) {
    s.image = std::move(img);
    s.fingerprint = SCRimageFingerprint(s.image);
    s.imageId = SCRimageId(s.image);
    s.labelSites.assign(s.image.tokens.size(), ScrLabelSite{-1, -1});
    SCRdecode(s.image, s.decoded);
    s.labelHash.reset(s.image.labels.size());
    for (const ScrLabel& l : s.image.labels) {
        if (s.labelHash.entries.size() >= s.labelHash.capacity) break;
        const std::string_view nm = s.text(l.nameOffset);
        const uint32_t b = SCRhashName(nm);
        // Each entry goes in front of its bucket: the first gets next -1, a second in the same
        // bucket points back to it. Of two labels with the same name, the later in the image is
        // therefore found.
        s.labelHash.entries.push_back({s.labelHash.heads[b], l.nameOffset, int32_t(SCRidentLength(nm)), l.target});
        s.labelHash.heads[b] = int32_t(s.labelHash.entries.size() - 1);
    }
}

// Only the leading identifier counts, so "foo,1" looks up "foo". Different names can share a
// bucket, hence the comparison of length and then text.
int32_t SCRhashLookup(const ScriptSlot& s, std::string_view label) {
    const size_t n = SCRidentLength(label);
    const std::string_view key = label.substr(0, n);
    for (int32_t e = s.labelHash.heads[SCRhashName(label)]; e >= 0; e = s.labelHash.entries[size_t(e)].next) {
        const auto& en = s.labelHash.entries[size_t(e)];
        if (size_t(en.nameLength) != n) continue;
        if (gsx::equalsNoCase(s.text(en.nameOffset).substr(0, n), key)) return en.value;
    }
    return -2;
}

namespace {
int32_t loadScript(int32_t slot, std::string_view name);
}  // namespace

int32_t SCRloadScript(int32_t slot, std::string_view name) {
    SCRprobeName(name, 'm');
    work::charge(work::kModuleSwitch);
    // Assigning a found slot again moves a cached module to the front of the use order, which
    // keeps it from being the next victim.
    if (const int32_t found = SCRfindLoadedScript(slot, name)) return SCRassignSlot(found, name);
    // A module read counts the same whether it was compiled now or before.
    const work::Fixed counted(work::kModuleLoad);
    return loadScript(slot, name);
}

namespace {

int32_t loadScript(int32_t slot, std::string_view name) {
    // With a full cache, the victim's number is reused. With room left there is no victim, and a
    // negative request becomes 0 so that SCRassignSlot searches: asked for -1 with 1 to 3 taken,
    // it gives -4. Passing -1 on would claim a slot in use.
    if (const int32_t v = SCRpickVictim(slot, name)) {
        SCRfreeSlot(v);
        slot = v;
    } else if (slot < 0) {
        slot = 0;
    }
    const int32_t s = SCRassignSlot(slot, name);
    ScriptSlot* rec = SCRslot(s);
    if (!rec) return 0;
    const std::string nameStr(name);

    // The slot is touched only after the bytes parse, so a rejected file leaves it ready for the
    // next candidate.
    auto useImage = [&](const std::vector<uint8_t>& bytes) {
        ScrImage img;
        std::string why;
        if (SCRparseImage(bytes, gScrSignature, img, why) == ScrImageStatus::Ok) {
            SCRsetSlotImage(*rec, std::move(img));
            return true;
        }
        SYSdebugOut("Script Load Error:%s.\n[%s]\n", why.c_str(), nameStr.c_str());
        return false;
    };
    // A compiled file under the source name is what the name stands for: no source hides it.
    if (const auto shipped = SCRreadShippedImage(name); shipped && useImage(*shipped)) return s;
    uint64_t compiledTime = 0;
    auto stored = SCRreadCompiled(name, &compiledTime);
    // An author's edit after the last compile must not be silently ignored.
    if (stored && !SCRcompiledIsCurrent(name, *stored, compiledTime)) stored.reset();
    if (stored && useImage(*stored)) return s;
    auto source = SCRreadSource(name);
    // A compiled file that could not be used is no source either.
    if (!source || SCRlooksCompiled({reinterpret_cast<const uint8_t*>(source->data()), source->size()})) {
        // The slot already bears the module's name; left so, the next request would find it as
        // loaded, without an image.
        SCRfreeSlot(s);
        return 0;
    }
    // Moved into the slot before compiling, because the compiler and the stamp below read it from
    // there.
    rec->source = std::move(*source);
    ScrImage img;
    {
        // Errors name the file and line the way gsxc prints them, so an author can jump there;
        // its warnings too: what compiles but is likely a slip.
        ScrCompileContext ctx;
        ctx.errorSink = [&](int32_t line, const std::string& msg) {
            std::string m = msg;
            while (!m.empty() && m.back() == '\n') m.pop_back();
            // Inner line breaks become spaces, so that the whole message stays behind its file and
            // line.
            for (auto& ch : m)
                if (ch == '\n') ch = ' ';
            SYSdebugOut("%s:%d: %s\n", nameStr.c_str(), int(line), m.c_str());
        };
        ctx.warningSink = [&](int32_t line, const std::string& msg) {
            SYSdebugOut("%s:%d: warning: %s\n", nameStr.c_str(), int(line), msg.c_str());
        };
        SCRcompile(s, std::string_view(rec->source.data(), rec->source.size()), img, ctx);
        rec->compileLineBytes = ctx.lineCountBytes;
    }
    // The same bytes go to the compiled file, to its stamp, which is written only if that file
    // was, and to the parse below.
    const std::vector<uint8_t> bytes = SCRbuildImage(img, gScrSignature);
    // Where ScrBin cannot be written the result is still used, from memory.
    if (SCRwriteCompiled(name, bytes))
        SCRwriteStamp(name, {reinterpret_cast<const uint8_t*>(rec->source.data()), rec->source.size()}, bytes);
    // Read back what was written, so a compiled script always passes the same checks.
    std::string why;
    if (SCRparseImage(bytes, gScrSignature, img, why) != ScrImageStatus::Ok) {
        SYSdebugOut("Script Load Error:%s.\n[%s]\n", why.c_str(), nameStr.c_str());
        SCRfreeSlot(s);
        return 0;
    }
    SCRsetSlotImage(*rec, std::move(img));
    return s;
}

}  // namespace
