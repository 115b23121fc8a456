#pragma once
// The places a snapshot keeps beside its call stacks and characters: for each return address
// and task position, the fingerprint of the module image it lies in, so that a load can tell
// a module edited since the save and carry the position through the edit by aligning the
// image's statements as saved (its place record) with the module's statements as they are.
//
// They are stored in the frames above each stack's depth, which nothing reads as frames (a
// push writes a frame before it is read), as one block: a 16-byte head and a record per place,
// laid out across those frames in stack order. Blocks written before places were aligned hold
// descriptions in the same records; their fingerprints still serve.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/place_records.h"
#include "save/snapshot.h"

struct ScriptSlot;

// Kinds of the block's records: 1-4 (descriptions) are read for their fingerprints only.
enum : uint8_t { kPlaceAligned = 5 };

struct SavedPlace {
    int16_t owner;   // a call stack 0-50, or kPlaceCharOwner + a character entry 0-79
    int16_t frame;   // the frame of that stack; 0 for a character
    int32_t offset;  // the saved byte offset
    uint32_t image;  // the module image's fingerprint when saved
    uint32_t key;    // aligned places: the module's name, hashed
    int32_t count;   // unused since places are aligned: 0
    uint32_t check;  // unused: 0
    uint8_t kind;
    uint8_t pad[3];
};
static_assert(sizeof(SavedPlace) == 28);
static_assert(offsetof(SavedPlace, offset) == 4 && offsetof(SavedPlace, image) == 8 && offsetof(SavedPlace, key) == 12);
static_assert(offsetof(SavedPlace, count) == 16 && offsetof(SavedPlace, check) == 20 &&
              offsetof(SavedPlace, kind) == 24);

inline constexpr int16_t kPlaceCharOwner = 100;

// Writes the places of the snapshot's frames and characters into its spare frames (the
// stacks and characters must be written first), and keeps the record of each image they lie
// in; modules not loaded get none.
void SAVwritePlaces(SaveSnapshot& snap);
// The places a snapshot keeps; empty when it keeps none (or the block is damaged).
std::vector<SavedPlace> SAVreadPlaces(const SaveSnapshot& snap);
// Whether the block of places is there and whole.
bool SAVhasPlaces(const SaveSnapshot& snap);

// Where byte offset `offset` of the image a record describes stands in module `now`: in the
// statement it lay in (a return address: the call before it, at the end of that statement),
// when the alignment keeps that statement, at the same instruction of it. -1 when the edit
// removed or changed that statement, or the offset is no statement boundary.
int32_t SAVmapOffset(const PlaceRecord& was, const ScriptSlot& now, int32_t offset);
// Forgets the alignments and records kept so far.
void SAVplacesInit();
