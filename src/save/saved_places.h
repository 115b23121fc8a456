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

#include "common/fnv.h"
#include "save/place_records.h"
#include "save/snapshot.h"
#include "script/statements.h"

struct ScriptSlot;

// An alignment made for a load: by the image saved and the image now.
struct PlaceAlignment {
    PlaceImage was;
    gsx::Fnv128 now;
    std::vector<uint64_t> wasHashes;  // the record aligned, kept to tell it from another of its image
    std::vector<int32_t> wasLengths;
    std::vector<uint64_t> wasShapes;
    std::vector<int32_t> wasRefs;
    std::vector<int32_t> match;
    std::vector<int32_t> wasStart;  // each saved statement's first instruction
    std::vector<int32_t> wasPages;  // pages opened up to and with each saved statement
    std::vector<int32_t> nowPages;  // the same in the module as it is
    std::vector<int32_t> nowNext;   // each statement's next with instructions, or the count
    std::vector<int32_t> wasNext;
    std::vector<ScrStatement> nowStatements;
};

// Kinds of the block's records: 1-4 (descriptions) are read for their fingerprints only; 5
// keeps the image's 32-bit fingerprint, 6 its 128-bit id.
enum : uint8_t { kPlaceAligned = 5, kPlaceAligned128 = 6 };

struct SavedPlace {
    int16_t owner;      // a call stack 0-50, or kPlaceCharOwner + a character entry 0-79
    int16_t frame;      // the frame of that stack; 0 for a character
    int32_t offset;     // the saved byte offset
    uint32_t image[4];  // kind 6: the image's 128-bit id, low word first; else [0] its 32-bit fingerprint
    uint8_t kind;
    uint8_t pad[3];
};
static_assert(sizeof(SavedPlace) == 28);
static_assert(offsetof(SavedPlace, offset) == 4 && offsetof(SavedPlace, image) == 8 &&
              offsetof(SavedPlace, kind) == 24);

inline constexpr int16_t kPlaceCharOwner = 100;

// The image a place names, and whether it names it by its 128-bit id.
PlaceImage SAVplaceImage(const SavedPlace& p);
// Whether the place lies in that very image of the module: by the 128-bit id; a place that
// keeps only the 32-bit fingerprint also needs the module's statements to be those of the
// image's record, when it has one.
bool SAVsameImage(const SavedPlace& p, const ScriptSlot& s);

// Writes the places of the snapshot's frames and characters into its spare frames (the
// stacks and characters must be written first), and keeps the record of each image they lie
// in; modules not loaded get none.
void SAVwritePlaces(SaveSnapshot& snap);
// The places a snapshot keeps; empty when it keeps none (or the block is damaged).
std::vector<SavedPlace> SAVreadPlaces(const SaveSnapshot& snap);
enum class PlacesBlock { Whole, None, Damaged };
// Whether the block of places is there and whole; None when nothing there reads as one (a
// save the original program wrote).
PlacesBlock SAVplacesBlock(const SaveSnapshot& snap);
bool SAVhasPlaces(const SaveSnapshot& snap);

// What a position does next, which its statements must still do: a task (or the page) runs
// the statement it stands in and then the next; a return runs the statement after the call.
enum class PlaceRole : uint8_t { Task, Return, Page };

struct CarriedPlace {
    int32_t offset = -1;  // the byte offset in the module as it is, -1 when not carried
    int32_t was = -1;     // the saved statement it lies in
    int32_t now = -1;     // the statement it lies in now
};
// Where byte offset `offset` of the image a record describes stands in module `now`: at the
// same instruction of the statement it lay in, when the alignment keeps, in one run of
// statements, that statement and the one it runs next (labels between them do not count).
// Not carried when the edit removed or changed either, put them apart, or the offset is no
// statement boundary.
CarriedPlace SAVcarryPlace(const PlaceRecord& was, const ScriptSlot& now, int32_t offset, PlaceRole role);
int32_t SAVmapOffset(const PlaceRecord& was, const ScriptSlot& now, int32_t offset);
// Whether statement `inner` lies in the page that statement `page` opens (no page opens after
// it up to inner): in the image as saved (nowSide false) or in the module as it is. Unknown
// (true) for a record that does not say which statements open a page.
bool SAVinPage(const PlaceRecord& was, const ScriptSlot& now, bool nowSide, int32_t page, int32_t inner);
// Forgets the alignments and records kept so far.
void SAVplacesInit();
