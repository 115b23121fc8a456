/*
 * Gives the display steps one way to read and write their target, whether it is a character record
 * or a plain block of script words. get and set choose by whether a record is present: a block is
 * indexed directly by the CharWord value, a record goes through a switch to the matching field.
 * Floats travel as their bit patterns, so both forms hold the same 32-bit words. A target must be
 * tested with operator bool before use, since an empty one has no words to index.
 */
#pragma once
// The target of an automatic-display slot: a character record, or a block of words (script
// variables or task-local variables) read and written word for word as if it were one.
#include <bit>
#include <cstdint>
#include <span>

#include "common/char_record.h"

// The record words the steps use.
enum class CharWord : int32_t {
    // The values are indexes into a block target, so they must match the word layout scripts use
    // and cannot be renumbered freely.
    sourceSurface = 3,
    x = 6,
    y = 7,
    z = 8,
    orderKey = 9,
    srcX = 11,
    srcY = 12,
    srcW = 13,
    srcH = 14,
    hotX = 15,
    hotY = 16,
    scaleX = 17,
    scaleY = 18,
    shown = 23,
    changed = 24,
    work0 = 33,
    work1 = 34,
};
// One past work1, the highest word used. A new CharWord above 34 must raise this, because the size
// checks rest on it.
inline constexpr int32_t kCharWordsUsed = 35;

class AdbTarget {
public:
    AdbTarget() = default;
    explicit AdbTarget(CharRec* rec) : rec_(rec) {}
    // The block must hold at least kCharWordsUsed words.
    explicit AdbTarget(std::span<int32_t> block) : words_(block) {}
    // A block that is too short counts as no target, which keeps every CharWord index inside the
    // span.
    explicit operator bool() const { return rec_ != nullptr || words_.size() >= size_t(kCharWordsUsed); }

    int32_t get(CharWord w) const {
        // There is no bounds check here; the caller has tested the target already.
        if (!rec_) return words_[size_t(w)];
        switch (w) {
            case CharWord::sourceSurface: return rec_->sourceSurface;
            case CharWord::x: return rec_->x;
            case CharWord::y: return rec_->y;
            case CharWord::z: return rec_->z;
            case CharWord::orderKey: return rec_->orderKey;
            case CharWord::srcX: return rec_->srcX;
            case CharWord::srcY: return rec_->srcY;
            case CharWord::srcW: return rec_->srcW;
            case CharWord::srcH: return rec_->srcH;
            case CharWord::hotX: return rec_->hotX;
            case CharWord::hotY: return rec_->hotY;
            // Returns the bits of the float, not its rounded value: 1.0f reads as 0x3F800000, the
            // same word a block would hold.
            case CharWord::scaleX: return std::bit_cast<int32_t>(rec_->scaleX);
            case CharWord::scaleY: return std::bit_cast<int32_t>(rec_->scaleY);
            case CharWord::shown: return rec_->shown;
            case CharWord::changed: return rec_->changed;
            case CharWord::work0: return rec_->work[0];
            case CharWord::work1: return rec_->work[1];
        }
        // Reached only for a value that is not one of the enumerators.
        return 0;
    }
    void set(CharWord w, int32_t v) {
        if (!rec_) {
            words_[size_t(w)] = v;
            return;
        }
        switch (w) {
            case CharWord::sourceSurface: rec_->sourceSurface = v; break;
            case CharWord::x: rec_->x = v; break;
            case CharWord::y: rec_->y = v; break;
            case CharWord::z: rec_->z = v; break;
            case CharWord::orderKey: rec_->orderKey = v; break;
            case CharWord::srcX: rec_->srcX = v; break;
            case CharWord::srcY: rec_->srcY = v; break;
            case CharWord::srcW: rec_->srcW = v; break;
            case CharWord::srcH: rec_->srcH = v; break;
            case CharWord::hotX: rec_->hotX = v; break;
            case CharWord::hotY: rec_->hotY = v; break;
            // The counterpart of get: v is a bit pattern, so a scale has to be written through
            // setF and not as a plain integer.
            case CharWord::scaleX: rec_->scaleX = std::bit_cast<float>(v); break;
            case CharWord::scaleY: rec_->scaleY = std::bit_cast<float>(v); break;
            case CharWord::shown: rec_->shown = v; break;
            case CharWord::changed: rec_->changed = v; break;
            case CharWord::work0: rec_->work[0] = v; break;
            case CharWord::work1: rec_->work[1] = v; break;
        }
    }
    float getF(CharWord w) const { return std::bit_cast<float>(get(w)); }
    void setF(CharWord w, float v) { set(w, std::bit_cast<int32_t>(v)); }
    void markChanged() { set(CharWord::changed, 1); }

private:
    // Neither the record nor the block is owned. A target is meant to be looked up again for each
    // pass, as a record may be freed in between.
    CharRec* rec_ = nullptr;
    std::span<int32_t> words_;
};
