#pragma once
// What a load after an edit aligns: for each compiled module image a save refers to, the
// sequence of its statements as they were (a hash and a length each, labels of length 0).
// One file per image beside the slot saves, named by the image's fingerprint, written once,
// atomically, before the first slot save that refers to it, and removed once no slot save,
// no quick save and the page's snapshot refer to it any more (quick saves, kept in memory,
// take the records kept in memory for the modules loaded). Its size grows with the module's
// statements only.
//
// The file: "GSXR", u32 version 1, u32 image fingerprint, u32 statement count, u32 FNV-1a of
// the records, u32 zero; then per statement u64 hash and u32 length (instructions).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "save/snapshot.h"

struct ScriptSlot;

struct PlaceRecord {
    uint32_t image = 0;
    std::vector<uint64_t> hashes;
    std::vector<int32_t> lengths;
};

inline constexpr size_t kPlaceRecordHead = 24, kPlaceRecordEntry = 12;

// The record of a loaded module's image as it is (kept in memory per image).
std::shared_ptr<const PlaceRecord> SAVrecordOfSlot(const ScriptSlot& s);
// The record of an image as a save was made with it: its file; when no file was ever written
// (a folder that cannot be written), the one kept in memory since. Null when missing or damaged.
std::shared_ptr<const PlaceRecord> SAVfindRecord(uint32_t image);

std::vector<uint8_t> SAVencodeRecord(const PlaceRecord& r);
// False when the bytes are no whole, undamaged record of that image.
bool SAVdecodeRecord(std::span<const uint8_t> bytes, uint32_t image, PlaceRecord& out);

// The images whose records a snapshot refers to.
std::vector<uint32_t> SAVrecordImages(const SaveSnapshot& s);
// The images the slot's file refers to now; empty when it has none or is not valid.
std::vector<uint32_t> SAVslotRecordImages(int32_t slot);
// Writes the record of each image the snapshot refers to that has no file yet.
void SAVkeepRecords(const SaveSnapshot& s);
// Removes the files of those images that no slot save, no quick save and the page's snapshot
// refer to.
void SAVdropUnusedRecords(const std::vector<uint32_t>& images);
// Forgets the records kept in memory.
void SAVrecordsInit();
