#include "save/place_records.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "common/fnv.h"
#include "common/le.h"
#include "platform/files/save_folder.h"
#include "platform/system/environment.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/saved_places.h"
#include "save/slot_saves.h"
#include "script/slots.h"
#include "script/statements.h"

namespace {

constexpr uint8_t kMagic[4] = {'G', 'S', 'X', 'R'};
constexpr uint32_t kVersion = 1;
// Records kept in memory: those of the modules the last pages ran in.
constexpr size_t kKept = 16;

std::list<std::shared_ptr<const PlaceRecord>> gKept;

std::shared_ptr<const PlaceRecord> kept(uint32_t image) {
    for (auto it = gKept.begin(); it != gKept.end(); ++it)
        if ((*it)->image == image) {
            gKept.splice(gKept.begin(), gKept, it);
            return gKept.front();
        }
    return nullptr;
}

void keep(std::shared_ptr<const PlaceRecord> r) {
    gKept.push_front(std::move(r));
    if (gKept.size() > kKept) gKept.pop_back();
}

uint32_t recordSum(const uint8_t* entries, size_t count) {
    return gsx::fnv1a32(gsx::kFnv32Basis, entries, count * kPlaceRecordEntry);
}

}  // namespace

std::shared_ptr<const PlaceRecord> SAVrecordOfSlot(const ScriptSlot& s) {
    if (auto r = kept(s.fingerprint)) return r;
    auto r = std::make_shared<PlaceRecord>();
    r->image = s.fingerprint;
    const std::vector<ScrStatement> st = SCRstatements(s);
    r->hashes.reserve(st.size());
    r->lengths.reserve(st.size());
    for (const ScrStatement& e : st) {
        r->hashes.push_back(e.hash);
        r->lengths.push_back(e.length);
    }
    keep(r);
    return r;
}

std::vector<uint8_t> SAVencodeRecord(const PlaceRecord& r) {
    const size_t n = r.hashes.size();
    std::vector<uint8_t> b(kPlaceRecordHead + n * kPlaceRecordEntry, 0);
    std::memcpy(b.data(), kMagic, 4);
    gsx::writeLE32(&b[4], kVersion);
    gsx::writeLE32(&b[8], r.image);
    gsx::writeLE32(&b[12], uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = &b[kPlaceRecordHead + i * kPlaceRecordEntry];
        gsx::writeLE32(e, uint32_t(r.hashes[i]));
        gsx::writeLE32(e + 4, uint32_t(r.hashes[i] >> 32));
        gsx::writeLE32(e + 8, uint32_t(r.lengths[i]));
    }
    gsx::writeLE32(&b[16], recordSum(&b[kPlaceRecordHead], n));
    return b;
}

bool SAVdecodeRecord(std::span<const uint8_t> b, uint32_t image, PlaceRecord& out) {
    if (b.size() < kPlaceRecordHead || std::memcmp(b.data(), kMagic, 4) != 0) return false;
    if (gsx::readLE32(&b[4]) != kVersion || gsx::readLE32(&b[8]) != image || gsx::readLE32(&b[20]) != 0) return false;
    const size_t n = gsx::readLE32(&b[12]);
    if (n != (b.size() - kPlaceRecordHead) / kPlaceRecordEntry || b.size() != kPlaceRecordHead + n * kPlaceRecordEntry)
        return false;
    if (gsx::readLE32(&b[16]) != recordSum(&b[kPlaceRecordHead], n)) return false;
    out.image = image;
    out.hashes.resize(n);
    out.lengths.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = &b[kPlaceRecordHead + i * kPlaceRecordEntry];
        out.hashes[i] = uint64_t(gsx::readLE32(e)) | uint64_t(gsx::readLE32(e + 4)) << 32;
        out.lengths[i] = gsx::readLE32s(e + 8);
        if (out.lengths[i] < 0) return false;
    }
    return true;
}

std::shared_ptr<const PlaceRecord> SAVfindRecord(uint32_t image) {
    const std::string name = SAVplaceRecordName(image);
    uint64_t size = 0;
    uint8_t probe[1];
    const SaveRead r = FPKreadSave(name, probe, 0, &size);
    if (r == SaveRead::Missing) return kept(image);
    if (r == SaveRead::Refused || size > (uint64_t(1) << 31)) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (FPKreadSave(name, bytes.data(), bytes.size()) != SaveRead::Ok) return nullptr;
    auto rec = std::make_shared<PlaceRecord>();
    if (!SAVdecodeRecord(bytes, image, *rec)) {
        SYSdebugOut("Place record %s ignored: damaged\n", name.c_str());
        return nullptr;
    }
    return rec;
}

std::vector<uint32_t> SAVrecordImages(const SaveSnapshot& s) {
    std::vector<uint32_t> out;
    for (const SavedPlace& p : SAVreadPlaces(s))
        if (std::find(out.begin(), out.end(), p.image) == out.end()) out.push_back(p.image);
    return out;
}

std::vector<uint32_t> SAVslotRecordImages(int32_t slot) {
    std::array<uint8_t, 8> magic;
    const std::string name = SAVmakeFileName(slot & 0xFFFF, &magic);
    if (!FPKsaveExists(name)) return {};
    std::vector<uint8_t> file(kSlotFileSize);
    if (FPKreadSave(name, file.data(), file.size()) != SaveRead::Ok) return {};
    auto snapshot = std::make_unique<SaveSnapshot>();
    if (SAVcheckSlotImage(file.data(), file.size(), magic, snapshot.get(), nullptr)) return {};
    return SAVrecordImages(*snapshot);
}

void SAVkeepRecords(const SaveSnapshot& s) {
    for (const uint32_t image : SAVrecordImages(s)) {
        const std::string name = SAVplaceRecordName(image);
        if (FPKsaveExists(name)) continue;
        const std::shared_ptr<const PlaceRecord> r = kept(image);
        if (!r) {
            SYSdebugOut("Place record %s not written: the module image is no longer loaded\n", name.c_str());
            continue;
        }
        const std::vector<uint8_t> bytes = SAVencodeRecord(*r);
        if (!FPKwriteSave(name, bytes.data(), bytes.size(), true))
            SYSdebugOut("Place record %s not written\n", name.c_str());
    }
}

void SAVdropUnusedRecords(const std::vector<uint32_t>& images) {
    if (images.empty()) return;
    std::vector<uint32_t> used;
    const auto add = [&](const std::vector<uint32_t>& v) { used.insert(used.end(), v.begin(), v.end()); };
    for (int32_t slot = 0; slot < 256; ++slot) add(SAVslotRecordImages(slot));
    for (const SaveSnapshot& s : gQuickRing.snapshots) add(SAVrecordImages(s));
    // The page's own snapshot, which a save may still write.
    add(SAVrecordImages(gSnapshot));
    for (const uint32_t image : images)
        if (std::find(used.begin(), used.end(), image) == used.end()) FPKremoveSave(SAVplaceRecordName(image));
}

void SAVrecordsInit() { gKept.clear(); }
