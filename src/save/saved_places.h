#pragma once
// The places a snapshot keeps beside its call stacks and characters, so that a load can find
// each return address and task position again in a module edited since the save: a call by
// the label it calls and its ordinal, a page start by its page, a label by its name, any other
// statement by the label before it, the statements from there and the statement itself.
//
// They are stored in the frames above each stack's depth, which nothing reads as frames (a
// push writes a frame before it is read), as one block: a 16-byte head and a record per place,
// laid out across those frames in stack order. A snapshot without the block (written before
// places were kept, or with too little room) has no places; its offsets are then only checked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "save/snapshot.h"

struct ScriptSlot;

enum : uint8_t {
    kPlaceNone = 0,
    kPlaceAfterCall = 1,  // key: the called label's name; count: its ordinal among such calls
    kPlacePage = 2,       // key: the page; count: 0 at its IPageStart, 1 after it
    kPlaceLabel = 3,      // key: the label's name
    kPlaceStatement = 4,  // key: the label before it (0 none); count: statements from it; check: the statement
};

struct SavedPlace {
    int16_t owner;   // a call stack 0-50, or kPlaceCharOwner + a character entry 0-79
    int16_t frame;   // the frame of that stack; 0 for a character
    int32_t offset;  // the saved byte offset this describes
    uint32_t image;  // the module image's fingerprint when saved
    uint32_t key;
    int32_t count;
    uint32_t check;
    uint8_t kind;
    uint8_t pad[3];
};
static_assert(sizeof(SavedPlace) == 28);
static_assert(offsetof(SavedPlace, offset) == 4 && offsetof(SavedPlace, image) == 8 && offsetof(SavedPlace, key) == 12);
static_assert(offsetof(SavedPlace, count) == 16 && offsetof(SavedPlace, check) == 20 &&
              offsetof(SavedPlace, kind) == 24);

inline constexpr int16_t kPlaceCharOwner = 100;

// Describes instruction ip of a module: kind, key, count and check (owner, frame, offset and
// image are the caller's).
SavedPlace SAVdescribePlace(const ScriptSlot& s, int32_t ip);
// The instruction a described place stands at in the module as it is now, or -1; savedIp
// chooses between two starts of one page.
int32_t SAVfindPlace(const ScriptSlot& s, const SavedPlace& p, int32_t savedIp);
// Whether ip may be a saved position of a snapshot that keeps no places: the start, a label,
// or just after a command.
bool SAVplausiblePlace(const ScriptSlot& s, int32_t ip);

// Writes the places of the snapshot's frames and characters into its spare frames (the
// stacks and characters must be written first); modules not loaded get none.
void SAVwritePlaces(SaveSnapshot& snap);
// The places a snapshot keeps; empty when it keeps none.
std::vector<SavedPlace> SAVreadPlaces(const SaveSnapshot& snap);
// Forgets the places described so far (they are kept per module image and offset).
void SAVplacesInit();
