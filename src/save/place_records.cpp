/*
 * Keeps a record of each script image that saves refer to: its statements' hashes, lengths and
 * page marks, and the labels they name. Records are built from a loaded slot and shared through
 * gSave.kept, or decoded from files named after the image id. SAVkeepRecords writes the records a
 * snapshot needs, and these must already be in memory unless an older narrow file stands.
 * SAVdropUnusedRecords removes files that no snapshot, ring entry or slot save refers to, and
 * SAVpruneKeptRecords does the like for the records in memory.
 */
#include "save/place_records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/fnv.h"
#include "common/le.h"
#include "common/regular_file.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/save_folder.h"
#include "platform/system/environment.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/saved_places.h"
#include "save/slot_saves.h"
#include "script/slots.h"
#include "script/statements.h"

namespace {

constexpr uint8_t kMagic[4] = {'G', 'S', 'X', 'R'};
constexpr uint32_t kVersion = 3;
// The top bit of a stored length marks a statement that opens a page, which leaves 31 bits for the
// length.
constexpr uint32_t kOpensPage = 0x80000000u;


// Null means only that the record is not in memory; SAVfindRecord goes on to the file.
std::shared_ptr<const PlaceRecord> kept(const PlaceImage& image) {
    for (const auto& r : gSave.kept.records)
        if (r->image == image) return r;
    return nullptr;
}

uint32_t recordSum(const uint8_t* bytes, size_t size) { return gsx::fnv1a32(gsx::kFnv32Basis, bytes, size); }

// The labels named after a record's statements (from `at` to the end of b): false when they
// are not whole, in order and naming label statements.
bool decodeNamed(std::span<const uint8_t> b, size_t at, PlaceRecord& r) {
    const size_t n = r.hashes.size();
    r.shapes.resize(n);
    // The file gives a shape only for statements that name labels. A label, known by its length 0,
    // gets the common label shape, and any other statement uses its hash until a namer entry
    // replaces it.
    for (size_t i = 0; i < n; ++i) r.shapes[i] = r.lengths[i] == 0 ? SCRlabelShape() : r.hashes[i];
    r.refStart.assign(n + 1, 0);
    r.refs.clear();
    if (b.size() - at < 4) return false;
    const uint32_t namers = gsx::readLE32(&b[at]);
    at += 4;
    size_t from = 0;  // the first statement not yet passed
    for (uint32_t k = 0; k < namers; ++k) {
        if (b.size() - at < kPlaceRecordNamer) return false;
        const uint32_t i = gsx::readLE32(&b[at]), count = gsx::readLE32(&b[at + 4]);
        // Namers must come in rising order without repeats, and a label cannot be one. Dividing
        // the bytes left by 4 checks the count without a multiplication that could overflow.
        if (i < from || i >= n || r.lengths[i] == 0 || count == 0 || (b.size() - at - kPlaceRecordNamer) / 4 < count)
            return false;
        // Statements passed without labels get an empty range. With 4 statements, where statement
        // 1 names two labels and statement 3 names one, refStart becomes 0, 0, 2, 2, 3.
        for (; from <= i; ++from) r.refStart[from] = int32_t(r.refs.size());
        r.shapes[i] = uint64_t(gsx::readLE32(&b[at + 8])) | uint64_t(gsx::readLE32(&b[at + 12])) << 32;
        at += kPlaceRecordNamer;
        for (uint32_t j = 0; j < count; ++j, at += 4) {
            const uint32_t label = gsx::readLE32(&b[at]);
            // A reference must point to a statement of length 0, which is what a label is.
            if (label >= n || r.lengths[label] != 0) return false;
            r.refs.push_back(int32_t(label));
        }
    }
    for (; from <= n; ++from) r.refStart[from] = int32_t(r.refs.size());
    // Bytes left over after the last namer make the record invalid.
    return at == b.size();
}

// A wide id gives P and 32 digits, high half first; a narrow one gives P and 8 digits. The digit
// count is how imageOfName tells them apart.
std::string hexTag(const PlaceImage& image) {
    char tag[40];
    if (image.wide)
        std::snprintf(tag, sizeof tag, "P%016llX%016llX", static_cast<unsigned long long>(image.id.hi),
                      static_cast<unsigned long long>(image.id.lo));
    else std::snprintf(tag, sizeof tag, "P%08X", unsigned(uint32_t(image.id.lo)));
    return tag;
}

// The image a record file's name names, when it is one.
bool imageOfName(std::string_view file, PlaceImage& out) {
    // A sample name is built and cut up to get the prefix and extension, so the match follows
    // SAVplaceRecordName without repeating its format here.
    const std::string any = SAVrecordFileName(PlaceImage{});  // a tag of "P" and 8 digits
    const std::string leaf = any.substr(any.find_last_of('\\') + 1);
    const size_t dot = leaf.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : leaf.substr(dot);
    if (leaf.size() < ext.size() + 9) return false;
    const std::string head = leaf.substr(0, leaf.size() - ext.size() - 8);  // the prefix and "P"
    const auto same = [](std::string_view x, std::string_view y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char c, char d) {
                   return std::tolower(uint8_t(c)) == std::tolower(uint8_t(d));
               });
    };
    if (file.size() <= head.size() + ext.size() || !same(file.substr(0, head.size()), head) ||
        !same(file.substr(file.size() - ext.size()), ext))
        return false;
    const std::string hex(file.substr(head.size(), file.size() - head.size() - ext.size()));
    if (hex.size() != 8 && hex.size() != 32) return false;
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; })) return false;
    // Each call gets 8 or 16 digits already checked as hexadecimal, so stoull neither fails nor
    // overflows 64 bits.
    const auto word = [](const std::string& h) { return uint64_t(std::stoull(h, nullptr, 16)); };
    out = hex.size() == 8 ? PlaceImage{{word(hex), 0}, false}
                          : PlaceImage{{word(hex.substr(16)), word(hex.substr(0, 16))}, true};
    return true;
}

// The record files in the folder saves are written to.
std::vector<PlaceImage> recordFiles() {
    std::vector<PlaceImage> out;
    const std::string name = SAVrecordFileName(PlaceImage{});
    std::vector<std::string_view> parts;
    if (!FPKsplitSafe(name, parts) || parts.empty()) return out;
    std::string dir = FPKsaveRoot();
    // Walks the folder parts of a sample record name down from the save root. A folder that is not
    // there means there are no record files.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string sub = FPKfindInFolder(dir, parts[i], LooseKind::Folder);
        if (sub.empty()) return out;
        dir += "/" + sub;
    }
    std::error_code ec;
    // An error ends the listing with what was found so far; a file not listed is just not
    // considered for removal.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        PlaceImage image;
        if (imageOfName(it->path().filename().string(), image)) out.push_back(image);
    }
    return out;
}

// Appends only images not yet present, so each image is handled once even when many places share
// it.
void addImages(std::vector<PlaceImage>& to, const std::vector<PlaceImage>& from) {
    for (const PlaceImage& i : from)
        if (std::find(to.begin(), to.end(), i) == to.end()) to.push_back(i);
}

// The file of a record as it stands: whole and that record, or not.
bool fileHolds(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> file(bytes.size());
    return FPKreadSave(name, file.data(), file.size()) == SaveRead::Ok && file == bytes;
}

}  // namespace

PlaceImage SAVimageOfSlot(const ScriptSlot& s) { return {s.imageId, true}; }

std::shared_ptr<const PlaceRecord> SAVrecordOfSlot(const ScriptSlot& s) {
    const PlaceImage image = SAVimageOfSlot(s);
    if (auto r = kept(image)) return r;
    auto r = std::make_shared<PlaceRecord>();
    r->image = image;
    // The statements and their label references are filled by the same call; firstRef of a
    // statement is an index into refs.
    const std::vector<ScrStatement> st = SCRstatements(s, &r->refs);
    r->hashes.reserve(st.size());
    r->lengths.reserve(st.size());
    r->pages.reserve(st.size());
    r->shapes.reserve(st.size());
    r->refStart.reserve(st.size() + 1);
    for (const ScrStatement& e : st) {
        r->hashes.push_back(e.hash);
        r->lengths.push_back(e.length);
        r->pages.push_back(e.opensPage ? 1 : 0);
        r->shapes.push_back(e.shape);
        r->refStart.push_back(e.firstRef);
    }
    // The closing entry lets the labels of statement i be read as refs from refStart[i] up to
    // refStart[i + 1], the last statement included.
    r->refStart.push_back(int32_t(r->refs.size()));
    // SAVkeepRecords looks for records here, so a wide image must have passed through this method
    // before a save that names it can be written.
    gSave.kept.records.push_back(r);
    return r;
}

std::string SAVrecordFileName(const PlaceImage& image) { return SAVplaceRecordName(hexTag(image)); }

std::vector<uint8_t> SAVencodeRecord(const PlaceRecord& r) {
    const size_t n = r.hashes.size();
    // A record decoded from version 1 or 2 has no shapes or label ranges. It is then written with
    // zero namers, and refStart is not touched.
    const bool named = r.shapes.size() == n && r.refStart.size() == n + 1;
    size_t namers = 0;
    for (size_t i = 0; named && i < n; ++i) namers += r.refStart[i + 1] > r.refStart[i] ? 1 : 0;
    // The size is exact: three statements of which one names two labels take the head, three
    // entries, 4 bytes for the namer count, one namer and 8 bytes of labels.
    std::vector<uint8_t> b(
        kPlaceRecordHead + n * kPlaceRecordEntry + 4 + namers * kPlaceRecordNamer + (named ? r.refs.size() * 4 : 0), 0);
    std::memcpy(b.data(), kMagic, 4);
    gsx::writeLE32(&b[4], kVersion);
    gsx::writeLE32(&b[8], uint32_t(n));
    gsx::writeLE32(&b[16], uint32_t(r.image.id.lo));
    gsx::writeLE32(&b[20], uint32_t(r.image.id.lo >> 32));
    gsx::writeLE32(&b[24], uint32_t(r.image.id.hi));
    gsx::writeLE32(&b[28], uint32_t(r.image.id.hi >> 32));
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = &b[kPlaceRecordHead + i * kPlaceRecordEntry];
        gsx::writeLE32(e, uint32_t(r.hashes[i]));
        gsx::writeLE32(e + 4, uint32_t(r.hashes[i] >> 32));
        // Records of narrow images have an empty page list, hence the size check.
        const bool page = i < r.pages.size() && r.pages[i];
        gsx::writeLE32(e + 8, uint32_t(r.lengths[i]) | (page ? kOpensPage : 0));
    }
    size_t at = kPlaceRecordHead + n * kPlaceRecordEntry;
    gsx::writeLE32(&b[at], uint32_t(namers));
    at += 4;
    for (size_t i = 0; i < n && namers > 0; ++i) {
        const auto from = size_t(r.refStart[i]), to = size_t(r.refStart[i + 1]);
        if (to <= from) continue;
        gsx::writeLE32(&b[at], uint32_t(i));
        gsx::writeLE32(&b[at + 4], uint32_t(to - from));
        gsx::writeLE32(&b[at + 8], uint32_t(r.shapes[i]));
        gsx::writeLE32(&b[at + 12], uint32_t(r.shapes[i] >> 32));
        at += kPlaceRecordNamer;
        for (size_t j = from; j < to; ++j, at += 4) gsx::writeLE32(&b[at], uint32_t(r.refs[j]));
    }
    // The sum comes last because it covers everything after the head, and so needs those bytes in
    // their final form.
    gsx::writeLE32(&b[12], recordSum(&b[kPlaceRecordHead], b.size() - kPlaceRecordHead));
    return b;
}

// On false, out may be partly filled, so a caller must discard it.
bool SAVdecodeRecord(std::span<const uint8_t> b, const PlaceImage& image, PlaceRecord& out) {
    if (b.size() < kPlaceRecordHeadV1 || std::memcmp(b.data(), kMagic, 4) != 0) return false;
    const uint32_t version = gsx::readLE32(&b[4]);
    size_t head = 0, n = 0;
    uint32_t sum = 0;
    if (version == 1 && !image.wide) {
        // The id inside the file must match the image asked for, so a file under another image's
        // name is refused. Version 1 goes only with narrow images, versions 2 and 3 only with wide
        // ones, and the fields stand in different places.
        if (gsx::readLE32(&b[8]) != uint32_t(image.id.lo) || gsx::readLE32(&b[20]) != 0) return false;
        head = kPlaceRecordHeadV1;
        n = gsx::readLE32(&b[12]);
        sum = gsx::readLE32(&b[16]);
    } else if ((version == 2 || version == kVersion) && image.wide && b.size() >= kPlaceRecordHead) {
        const uint64_t lo = gsx::readLE32(&b[16]) | uint64_t(gsx::readLE32(&b[20])) << 32;
        const uint64_t hi = gsx::readLE32(&b[24]) | uint64_t(gsx::readLE32(&b[28])) << 32;
        if (lo != image.id.lo || hi != image.id.hi) return false;
        head = kPlaceRecordHead;
        n = gsx::readLE32(&b[8]);
        sum = gsx::readLE32(&b[12]);
    } else {
        return false;
    }
    // Version 3 goes on after the statements with the labels they name.
    if (n > (b.size() - head) / kPlaceRecordEntry) return false;
    // Older versions must end right after the statements; for version 3, decodeNamed checks the
    // end.
    if (version != kVersion && b.size() != head + n * kPlaceRecordEntry) return false;
    // The sum is checked before any statement is taken over.
    if (sum != recordSum(&b[head], b.size() - head)) return false;
    out.image = image;
    out.hashes.resize(n);
    out.lengths.resize(n);
    // Narrow records have no page marks, and the empty list shows that they are unknown rather
    // than all false.
    out.pages.assign(image.wide ? n : 0, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = &b[head + i * kPlaceRecordEntry];
        out.hashes[i] = uint64_t(gsx::readLE32(e)) | uint64_t(gsx::readLE32(e + 4)) << 32;
        uint32_t length = gsx::readLE32(e + 8);
        if (image.wide) {
            out.pages[i] = (length & kOpensPage) ? 1 : 0;
            length &= ~kOpensPage;
        }
        // A narrow record's top bit is not masked off, so a length with that bit set is refused
        // here.
        if (length > uint32_t(INT32_MAX)) return false;
        out.lengths[i] = int32_t(length);
    }
    // Old versions leave these empty, which SAVencodeRecord takes as having no label data.
    out.shapes.clear();
    out.refStart.clear();
    out.refs.clear();
    return version != kVersion || decodeNamed(b, head + n * kPlaceRecordEntry, out);
}

std::shared_ptr<const PlaceRecord> SAVfindRecord(const PlaceImage& image) {
    if (auto r = kept(image)) return r;
    const std::string name = SAVrecordFileName(image);
    uint64_t size = 0;
    uint8_t probe[1];
    // Asking for zero bytes serves only to learn the size. Any result but Missing or Refused goes
    // on to the real read, which then has to be Ok.
    const SaveRead r = FPKreadSave(name, probe, 0, &size);
    if (r == SaveRead::Missing || r == SaveRead::Refused) return nullptr;
    // Read whole, as any file is, only within the one bound.
    if (size > gsx::kWholeFileMax) {
        SYSdebugOut("Place record %s ignored: larger than any file read whole\n", name.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (FPKreadSave(name, bytes.data(), bytes.size()) != SaveRead::Ok) return nullptr;
    auto rec = std::make_shared<PlaceRecord>();
    if (!SAVdecodeRecord(bytes, image, *rec)) {
        SYSdebugOut("Place record %s ignored: damaged\n", name.c_str());
        return nullptr;
    }
    // The record is not added to gSave.kept, so another call reads the file again.
    return rec;
}

std::vector<PlaceImage> SAVrecordImages(const SaveSnapshot& s) {
    std::vector<PlaceImage> out;
    for (const SavedPlace& p : SAVreadPlaces(s)) addImages(out, {SAVplaceImage(p)});
    return out;
}

// None means no references, Some that out lists them, and Unreadable that the references are
// unknown. SAVdropUnusedRecords has to tell the first from the last, since unknown references must
// block removal.
SlotRefs SAVslotRecordImages(int32_t slot, std::vector<PlaceImage>& out) {
    out.clear();
    std::array<uint8_t, 8> magic;
    const std::string name = SAVmakeFileName(slot & 0xFFFF, &magic);
    std::vector<uint8_t> file(kSlotFileSize);
    const SaveRead r = FPKreadSave(name, file.data(), file.size());
    if (r == SaveRead::Missing) return SlotRefs::None;
    if (r != SaveRead::Ok) return SlotRefs::Unreadable;
    auto snapshot = std::make_unique<SaveSnapshot>();
    if (SAVcheckSlotImage(file.data(), file.size(), magic, snapshot.get(), nullptr)) return SlotRefs::Unreadable;
    out = SAVrecordImages(*snapshot);
    return out.empty() ? SlotRefs::None : SlotRefs::Some;
}

// Stops at the first record that fails and gives the reason in why; records written before it stay
// on disk.
bool SAVkeepRecords(const SaveSnapshot& s, WriteResult* why) {
    for (const PlaceImage& image : SAVrecordImages(s)) {
        const std::string name = SAVrecordFileName(image);
        const std::shared_ptr<const PlaceRecord> r = kept(image);
        if (!r) {
            // A narrow image is one a quick save from before 128-bit ids names: its file stands.
            if (!image.wide && SAVfindRecord(image)) continue;
            SYSdebugOut("Place record %s not written: the module image is not known\n", name.c_str());
            if (why) *why = {false, WriteStep::Create, ENOENT};
            return false;
        }
        const std::vector<uint8_t> bytes = SAVencodeRecord(*r);
        // A file that already holds these exact bytes is not written again.
        if (fileHolds(name, bytes)) continue;
        WriteResult w;
        if (!FPKwriteSave(name, bytes.data(), bytes.size(), true, &w)) {
            SYSdebugOut("Place record %s not written: %s\n", name.c_str(), FPKwriteFailText(w).c_str());
            if (why) *why = w;
            return false;
        }
    }
    return true;
}

void SAVdropUnusedRecords() {
    // Candidates are first reduced by the snapshot and ring in memory. The slot files are read
    // only when something still looks unused.
    const std::vector<PlaceImage> files = recordFiles();
    std::vector<PlaceImage> used = SAVrecordImages(gSave.snapshot);
    for (int32_t e = 0; e < std::clamp(gSave.quickRing.count, 0, kRingEntries); ++e)
        addImages(used, SAVrecordImages(gSave.quickRing.snapshots[size_t(e)]));
    std::vector<PlaceImage> unused;
    for (const PlaceImage& f : files)
        if (std::find(used.begin(), used.end(), f) == used.end()) unused.push_back(f);
    if (unused.empty()) return;
    // A ring file not read yet holds quick saves too.
    if (FPKsaveExists(SAVmakeFileName(kSaveKindRing))) return;
    std::vector<PlaceImage> refs;
    for (int32_t slot = 0; slot < 256; ++slot) {
        if (!SAVslotFileExists(slot)) continue;
        const SlotRefs r = SAVslotRecordImages(slot, refs);
        // One unreadable save stops the whole removal, because any of the candidates could be a
        // record it needs.
        if (r == SlotRefs::Unreadable) {
            SYSdebugOut("Place records kept: the save of slot %d could not be read\n", slot);
            return;
        }
        addImages(used, refs);
    }
    // The candidates are compared again, since the slots have added to the used images after the
    // first comparison.
    for (const PlaceImage& f : unused)
        if (std::find(used.begin(), used.end(), f) == used.end()) FPKremoveSave(SAVrecordFileName(f));
}

// The extra snapshot is one whose records must survive although gSave does not hold it. Records
// dropped here stay alive for callers that still share them.
void SAVpruneKeptRecords(const SaveSnapshot* also) {
    if (gSave.kept.records.size() <= gSave.kept.pruneAt) return;
    std::vector<PlaceImage> used = SAVrecordImages(gSave.snapshot);
    if (also) addImages(used, SAVrecordImages(*also));
    for (int32_t e = 0; e < std::clamp(gSave.quickRing.count, 0, kRingEntries); ++e)
        addImages(used, SAVrecordImages(gSave.quickRing.snapshots[size_t(e)]));
    std::erase_if(gSave.kept.records, [&](const std::shared_ptr<const PlaceRecord>& r) {
        return std::find(used.begin(), used.end(), r->image) == used.end();
    });
    // The next run waits until the list outgrows twice the survivors, or the floor if that is
    // larger, so the snapshots are not searched on each call. With 100 survivors and a floor below
    // 200, it runs again at 201 records.
    gSave.kept.pruneAt = std::max(KeptRecords::kPruneFloor, 2 * gSave.kept.records.size());
}

// Assigning a fresh value also puts the prune threshold back to its default, together with the
// emptied list.
void SAVrecordsInit() { gSave.kept = {}; }
