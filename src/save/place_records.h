#pragma once
// What a load after an edit aligns: for each compiled module image a save refers to, the
// sequence of its statements as they were (a hash and a length each, labels of length 0,
// which open a page, and the labels each names with its shape). One file per image beside the slot saves, named by the
// image's 128-bit id, written (atomically) before any slot save that refers to it, written again by such a save when it
// is not whole, and removed only by a scan that read every slot save, the quick saves and the current page and found
// none referring to it. Records are kept in memory too for as long as the current page or a quick save refers to them.
// Its size grows with the module's statements only.
//
// The file: "GSXR", u32 version 3, u32 statement count, u32 FNV-1a of all that follows the
// head, the 16-byte image id (low 64 bits first); then per statement u64 hash and u32 length
// (instructions), bit 31 of the length set where the statement opens a page; then u32 the
// count of statements that name labels and for each, in order, u32 its index, u32 the labels
// it names, u64 its shape and a u32 label statement per label named. Version 2 ended after the
// statements (its sum over them) and keeps no labels named. Version 1, named by a 32-bit
// fingerprint, had a 24-byte head ("GSXR", 1, fingerprint, count, sum, 0) and no page bits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/fnv.h"
#include "platform/files/replace_file.h"
#include "save/snapshot.h"

struct ScriptSlot;

// A module image as a save names it: by its 128-bit id, or (saves of version 1 places) by its
// 32-bit fingerprint in id.lo.
struct PlaceImage {
    gsx::Fnv128 id{};
    bool wide = false;
    bool operator==(const PlaceImage&) const = default;
};

struct PlaceRecord {
    PlaceImage image;
    std::vector<uint64_t> hashes;
    std::vector<int32_t> lengths;
    std::vector<uint8_t> pages;  // 1 where the statement opens a page; empty when not known
    // Each statement's shape and the label statements it names (refs[refStart[i]] on up to
    // refStart[i + 1]); all empty when not known.
    std::vector<uint64_t> shapes;
    std::vector<int32_t> refStart;
    std::vector<int32_t> refs;
};

inline constexpr size_t kPlaceRecordHead = 32, kPlaceRecordHeadV1 = 24, kPlaceRecordEntry = 12;
inline constexpr size_t kPlaceRecordNamer = 16;  // a statement naming labels, before the labels

PlaceImage SAVimageOfSlot(const ScriptSlot& s);
// The record of a loaded module's image as it is (kept in memory per image).
std::shared_ptr<const PlaceRecord> SAVrecordOfSlot(const ScriptSlot& s);
// The record of an image as a save was made with it: the one kept in memory, else its file.
// Null when neither is there whole.
std::shared_ptr<const PlaceRecord> SAVfindRecord(const PlaceImage& image);
// The record file's name.
std::string SAVrecordFileName(const PlaceImage& image);

std::vector<uint8_t> SAVencodeRecord(const PlaceRecord& r);
// False when the bytes are no whole, undamaged record of that image.
bool SAVdecodeRecord(std::span<const uint8_t> bytes, const PlaceImage& image, PlaceRecord& out);

// The images whose records a snapshot refers to.
std::vector<PlaceImage> SAVrecordImages(const SaveSnapshot& s);
enum class SlotRefs { None, Some, Unreadable };
// The images the slot's file refers to: None when there is no file or it keeps no places,
// Unreadable when a file is there that could not be read and checked.
SlotRefs SAVslotRecordImages(int32_t slot, std::vector<PlaceImage>& out);
// Writes the record of each image the snapshot refers to whose file is not that record whole.
// False (why says how) when one could not be written or is not known: the save must not go on.
bool SAVkeepRecords(const SaveSnapshot& s, WriteResult* why);
// Removes the record files in the save folder that no slot save, no quick save and the page's
// snapshot refer to; none when a slot or the quick-save ring file could not be read.
void SAVdropUnusedRecords();
// Drops the records kept in memory that neither the page's snapshot nor a quick save (nor
// `also`) refers to, once they have grown past a bound that doubles with those kept.
void SAVpruneKeptRecords(const SaveSnapshot* also);
// Records kept in memory: every one the page's snapshot or a quick save may still need, and
// those of the modules loaded since, until they are pruned once more than pruneAt are kept.
struct KeptRecords {
    static constexpr size_t kPruneFloor = 32;
    std::vector<std::shared_ptr<const PlaceRecord>> records;
    size_t pruneAt = kPruneFloor;
};

// Forgets the records kept in memory.
void SAVrecordsInit();
