/*
 * Builds numbered tables from text files or from bare dimensions, and moves their records to and
 * from script variables. A block starts with an id, the record size in bytes and the dimension
 * count, followed by one word per dimension and then the records. Loading turns the format string
 * into a field list, the text into rows of 32-bit words, and those words into a block that
 * replaces the slot's old one. Access to a built table starts in viewTable, which checks the
 * header against the block's size, because a slot may also hold a block of another layout.
 */
#include "platform/files/file_asks.h"
#include "script/data_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/index_range.h"
#include "common/le.h"
#include "common/number_text.h"
#include "script/asker.h"
#include "script/char_table.h"
#include "script/data_table_pool.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "script/variables.h"

namespace {

enum class Field : uint8_t { Int, Float, Text };

// Bounds that no real table comes near; a text beyond them stops being read there, as a
// failed allocation would stop it.
constexpr int64_t kMaxTextField = 65536;
constexpr size_t kMaxTableWords = size_t(64) << 20;  // 256 MiB of records

// words is the field's width in 32-bit words: 1 for a number, the byte length rounded up for a
// text.
struct FieldDef {
    Field kind;
    int32_t words;
};

// Turns "%d%10s%f" into an Int of 1 word, a Text of 3 and a Float of 1, so a record of 20 bytes.
// Characters outside a recognised field are passed over, and digits after a percent sign count
// only when an s follows: "%5d" gives no field.
std::vector<FieldDef> parseFormat(std::string_view f) {
    std::vector<FieldDef> out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) continue;
        const char c = f[i + 1];
        if (c == 'd' || c == 'D') {
            out.push_back({Field::Int, 1});
            ++i;
        } else if (c == 'f' || c == 'F') {
            out.push_back({Field::Float, 1});
            ++i;
        } else if (c >= '0' && c <= '9') {
            size_t j = i + 1;
            int64_t n = 0;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
                // Clamping at each digit keeps a long run of digits from overflowing n.
                n = std::min<int64_t>(n * 10 + (f[j] - '0'), kMaxTextField);
                ++j;
            }
            if (j < f.size() && (f[j] == 's' || f[j] == 'S')) {
                out.push_back({Field::Text, int32_t((n + 3) / 4)});
                i = j;
            }
        }
    }
    return out;
}

// A cursor over the text that steps over separators and reads one field at a time. p_ stays within
// n_, and reading past the end gives zeros or does nothing.
class Parser {
public:
    explicit Parser(std::span<const uint8_t> t) : s_(reinterpret_cast<const char*>(t.data())), n_(t.size()) {
        // The text ends at its first NUL, as a C string would.
        if (const void* z = std::memchr(s_, 0, n_)) n_ = size_t(static_cast<const char*>(z) - s_);
    }
    bool atEnd() const { return p_ >= n_; }
    bool atBreak() const { return p_ < n_ && (s_[p_] == '\n' || s_[p_] == '\r'); }
    // A // comment is skipped up to its line break but not through it, so a commented line still
    // ends its record.
    void skipBlanks() {
        for (;;) {
            while (p_ < n_ && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
            if (p_ + 1 < n_ && s_[p_] == '/' && s_[p_ + 1] == '/') {
                while (p_ < n_ && !atBreak()) ++p_;
                continue;
            }
            return;
        }
    }
    void skipBreaks() {
        while (atBreak()) ++p_;
    }
    bool star() {
        if (p_ < n_ && s_[p_] == '*') {
            ++p_;
            return true;
        }
        return false;
    }
    // Skips what no field could read, up to the next separator.
    void skipJunk() {
        while (p_ < n_ && s_[p_] != ',' && s_[p_] != ' ' && s_[p_] != '\t' && !atBreak()) ++p_;
    }
    // A field that does not parse counts as 0, and the cursor moves to the next separator so that
    // the fields after it stay in their columns.
    uint32_t readInt() {
        int32_t v = 0;
        if (!gsx::parseAutoInt32(s_, n_, p_, v)) {
            skipJunk();
            return 0;
        }
        return uint32_t(v);
    }
    // Returns the bit pattern of the float, since records are kept as plain words. At most 63
    // characters are looked at, and the cursor moves only past what strtof accepted.
    uint32_t readFloat() {
        // strtof needs a terminated string; numbers are short, so copy a bounded run.
        char buf[64];
        size_t k = 0;
        while (p_ + k < n_ && k + 1 < sizeof buf &&
               std::strchr("+-.0123456789eExXabcdefABCDEFinftyINFTYnN", s_[p_ + k])) {
            buf[k] = s_[p_ + k];
            ++k;
        }
        buf[k] = 0;
        char* end = nullptr;
        const float f = std::strtof(buf, &end);
        if (end == buf) {
            skipJunk();
            return 0;
        }
        p_ += size_t(end - buf);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    // A quoted text may hold commas, line breaks and escaped quotes; an unquoted one ends at a
    // comma or line break. A quote that is not closed runs to the end of the text.
    void skipText() {
        if (p_ < n_ && s_[p_] == '"') {
            ++p_;
            while (p_ < n_ && s_[p_] != '"') p_ += (s_[p_] == '\\' && p_ + 1 < n_) ? 2 : 1;
            if (p_ < n_) ++p_;
        } else {
            while (p_ < n_ && s_[p_] != ',' && !atBreak()) ++p_;
        }
    }
    // Takes one comma at most, so in "1,,3" the second comma is left to mark an empty field, and a
    // comma at the end of a line adds no record.
    void afterField() {
        while (p_ < n_ && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
        if (p_ < n_ && s_[p_] == ',') ++p_;
    }

private:
    const char* s_;
    size_t n_;
    size_t p_ = 0;
};

// Header words at the start of a table block, checked against the block's size.
struct TableView {
    int32_t recordBytes = 0;
    int32_t dimCount = 0;
    const uint8_t* dims = nullptr;
    uint8_t* records = nullptr;
    uint64_t recordCount = 0;
};

// Fills v only from a header that fits the block; when it returns false, v may be half filled and
// must not be used. The id is not looked at, so a block of another kind passes if its words happen
// to fit.
bool viewTable(int32_t n, TableView& v) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || s->size < 12) return false;
    uint8_t* b = s->data();
    v.recordBytes = gsx::readLE32s(b + 4);
    v.dimCount = gsx::readLE32s(b + 8);
    if (v.recordBytes < 0 || v.dimCount < 0 || uint64_t(v.dimCount) * 4 + 12 > s->size) return false;
    v.dims = b + 12;
    uint64_t count = 1;
    for (int32_t i = 0; i < v.dimCount; ++i) {
        const int32_t d = gsx::readLE32s(v.dims + 4 * i);
        if (d <= 0) return false;
        count *= uint64_t(d);
        // Stopping here keeps the running product below 2^32, so neither the next multiplication
        // nor the one by the record size can overflow 64 bits.
        if (count > s->size) return false;
    }
    const uint64_t head = 12 + uint64_t(v.dimCount) * 4;
    if (head + count * uint64_t(v.recordBytes) > s->size) return false;
    v.records = b + head;
    v.recordCount = count;
    return true;
}

// With no dimensions the table has one record (the empty product).
uint8_t* buildBlock(int32_t n, int32_t id, int32_t recordBytes, std::span<const int32_t> dims, const uint32_t* words,
                    uint64_t wordCount) {
    if (recordBytes < 0) return nullptr;
    // Records are rounded up to whole words, 10 bytes becoming 12, because the rest of the code
    // addresses them by word.
    const int64_t rb = (int64_t(recordBytes) + 3) / 4 * 4;
    if (rb > INT32_MAX) return nullptr;
    uint64_t count = 1;
    for (int32_t d : dims) {
        if (d <= 0) return nullptr;
        count *= uint64_t(d);
        if (count > 0xFFFFFFFFull) return nullptr;
    }
    // Dimensions {3, 2} with 8-byte records take 12 + 8 + 6 * 8 = 68 bytes.
    const uint64_t size = 12 + uint64_t(dims.size()) * 4 + count * uint64_t(rb);
    if (size > 0xFFFFFFFFull) return nullptr;
    // The refusals above come before this call, so they leave the slot's old table in place; from
    // here on it is gone.
    uint8_t* b = TBLreplace(n, uint32_t(size));
    if (!b) return nullptr;
    gsx::writeLE32(b, uint32_t(id));
    gsx::writeLE32(b + 4, uint32_t(rb));
    gsx::writeLE32(b + 8, uint32_t(dims.size()));
    for (size_t i = 0; i < dims.size(); ++i) gsx::writeLE32(b + 12 + 4 * i, uint32_t(dims[i]));
    if (words) {
        // Surplus words are dropped, and records without words stay zero because TBLreplace clears
        // the block.
        const uint64_t room = count * uint64_t(rb) / 4;
        uint8_t* r = b + 12 + dims.size() * 4;
        for (uint64_t i = 0; i < wordCount && i < room; ++i) gsx::writeLE32(r + 4 * i, words[i]);
    }
    return b;
}

// The first index varies fastest: with dimensions {3, 2}, indices {1, 1} give record 1 + 1 * 3 =
// 4. Null when the number of indices differs from the dimensions or one is out of range.
uint8_t* recordAt(const TableView& v, std::span<const int32_t> indices) {
    if (indices.size() != size_t(v.dimCount)) return nullptr;
    uint64_t rec = 0, mul = 1;
    for (int32_t i = 0; i < v.dimCount; ++i) {
        const int32_t d = gsx::readLE32s(v.dims + 4 * i);
        if (indices[size_t(i)] < 0 || indices[size_t(i)] >= d) return nullptr;
        rec += uint64_t(indices[size_t(i)]) * mul;
        mul *= uint64_t(d);
    }
    return v.records + rec * uint64_t(v.recordBytes);
}

}  // namespace

// With "%d%d%d", the lines "1,2,3" and "4" give the records 1,2,3 and 4,2,3: a short line takes
// its missing fields from the record above. A record need not start on a new line, so surplus
// values on a line begin the next record.
TableText TBLparseText(std::span<const uint8_t> text, std::string_view format) {
    TableText out;
    const std::vector<FieldDef> fields = parseFormat(format);
    int32_t words = 0;
    for (const auto& f : fields) words += f.words;
    out.recordBytes = words * 4;
    if (words == 0) return out;
    Parser p(text);
    std::vector<uint32_t> rec(static_cast<size_t>(words));
    int64_t complete = 0;
    // Copies the fields from f on from the record above (zeros for the first record).
    auto fillFrom = [&](size_t word) {
        for (size_t w = word; w < rec.size(); ++w)
            rec[w] = complete > 0 ? out.words[size_t(complete - 1) * rec.size() + w] : 0;
    };
    // Storage grows by 4,096 records at a time. At the size limit or when memory runs out, reading
    // ends and the records completed so far are kept.
    auto push = [&]() -> bool {
        try {
            if (out.words.size() + rec.size() > kMaxTableWords) return false;
            if (out.words.size() + rec.size() > out.words.capacity())
                out.words.reserve(std::min(out.words.size() + 4096 * rec.size(), kMaxTableWords));
            out.words.insert(out.words.end(), rec.begin(), rec.end());
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++complete;
        return true;
    };
    for (;;) {
        // The start of a record: blank lines are skipped.
        for (;;) {
            p.skipBlanks();
            if (!p.atBreak()) break;
            p.skipBreaks();
        }
        if (p.atEnd()) break;
        size_t word = 0;
        for (size_t fi = 0; fi < fields.size(); ++fi) {
            p.skipBlanks();
            while (p.atBreak() && complete == 0) {
                // Inside the first record numbers go on on the next line.
                p.skipBreaks();
                p.skipBlanks();
            }
            if (p.atEnd() || p.atBreak()) {
                fillFrom(word);
                break;
            }
            const FieldDef& f = fields[fi];
            // A star repeats this field from the record above, or gives 0 in the first record.
            if (p.star()) {
                for (int32_t w = 0; w < f.words; ++w)
                    rec[word + size_t(w)] =
                        complete > 0 ? out.words[size_t(complete - 1) * rec.size() + word + size_t(w)] : 0;
            } else if (f.kind == Field::Int) {
                rec[word] = p.readInt();
            } else if (f.kind == Field::Float) {
                rec[word] = p.readFloat();
            } else {
                // The characters of a text are not stored: its words are zeroed, but keep their
                // place so that later fields have the right offset.
                p.skipText();
                for (int32_t w = 0; w < f.words; ++w) rec[word + size_t(w)] = 0;
            }
            word += size_t(f.words);
            p.afterField();
        }
        if (!push()) break;
    }
    return out;
}

void TBLfree(int32_t n) { CmdDataFree(n); }

uint8_t* TBLalloc(int32_t n, int32_t id, int32_t recordBytes, std::span<const int32_t> dims) {
    TBLfree(n);  // whatever the new shape, the old table goes
    return buildBlock(n, id, recordBytes, dims, nullptr, 0);
}

// The caller fixes every dimension but the last, whose incoming value is ignored. The last is
// worked out from the number of records and written back only when the table was built.
uint8_t* TBLloadText(int32_t n, std::string_view file, int32_t id, std::string_view format, std::span<int32_t> dims) {
    if (!TBLslot(n) || dims.empty()) return nullptr;
    FPKasked(FileAsk::DataTable, file);
    std::string path;
    uint32_t flags = 0;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    if (FPKresolvePath(path, &flags, file, "Dat")) bytes = FPKload(path, 1, 1, 0, &size);
    if (!bytes) {
        SYSdebugMissing("Data Table Load Error", file, SCRaskedAt);
        return nullptr;
    }
    TableText t = TBLparseText(std::span<const uint8_t>(bytes, size), format);
    // The parsed words are copies, so the file's bytes can go before the block is built.
    FPKfree(bytes);
    int64_t count = t.recordCount();
    if (count == 0) return nullptr;
    uint64_t h = 1;
    for (size_t i = 0; i + 1 < dims.size(); ++i) {
        if (dims[i] <= 0) return nullptr;
        h *= uint64_t(dims[i]);
        if (h > 0xFFFFFFFFull) return nullptr;
    }
    // Whole rows of the last dimension: the last record is repeated to fill the row.
    const size_t recWords = size_t(t.recordBytes / 4);
    // With a row size of 4 and 10 records, pad is (4 - 2) % 4 = 2, which makes 12 records and a
    // last dimension of 3. The outer remainder gives 0 when the rows are already full.
    const uint64_t pad = (h - uint64_t(count) % h) % h;
    // Checked before padding, since a huge row size would otherwise repeat the last record
    // billions of times.
    if ((uint64_t(count) + pad) * recWords > kMaxTableWords) return nullptr;
    if (pad > 0) {
        // Copied out first, because inserting into t.words may move its storage and invalidate
        // iterators into it.
        const std::vector<uint32_t> last(t.words.end() - long(recWords), t.words.end());
        try {
            for (uint64_t i = 0; i < pad; ++i) t.words.insert(t.words.end(), last.begin(), last.end());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        count += int64_t(pad);
    }
    if (uint64_t(count) / h > 0x7FFFFFFFull) return nullptr;
    const int32_t last = int32_t(uint64_t(count) / h);
    std::vector<int32_t> d(dims.begin(), dims.end());
    d.back() = last;
    uint8_t* b = buildBlock(n, id, t.recordBytes, d, t.words.data(), t.words.size());
    if (b) dims.back() = last;
    return b;
}

// The pointer leads into the slot's own block, so it is good only until the table is replaced or
// freed. Unlike the variable copies, this needs exactly one index per dimension.
uint8_t* TBLelementPtr(int32_t n, std::span<const int32_t> indices) {
    TableView v;
    if (!viewTable(n, v)) return nullptr;
    return recordAt(v, indices);
}

int32_t TBLrecordBytes(int32_t n) {
    TableView v;
    return viewTable(n, v) ? v.recordBytes : 0;
}

namespace {

// Copies count words between the indexed record (from word firstWord) and the variables
// (from firstVar): steps at a negative position are skipped, the copy stops at the first
// variable past the table or word past the record.
int32_t copyRecord(int32_t n, int32_t firstVar, int32_t firstWord, int32_t count, std::span<const int32_t> indices,
                   bool toVars) {
    TableView v;
    if (!viewTable(n, v)) return 0;
    // One index per dimension of the table: extra ones are ignored, missing ones are 0.
    std::vector<int32_t> idx(size_t(v.dimCount), 0);
    std::copy_n(indices.begin(), std::min(indices.size(), idx.size()), idx.begin());
    uint8_t* r = recordAt(v, idx);
    if (!r) return 0;
    const int32_t recWords = v.recordBytes / 4;
    // With firstVar -2, firstWord 0, count 5 and a record of at least 5 words, steps 2 to 4
    // remain: words 2 to 4 pair with variables 0 to 2.
    const gsx::IndexRange steps = gsx::copyStepsInside(count, firstVar, kVarCount, firstWord, recWords);
    for (int64_t i = steps.begin; i < steps.end; ++i) {
        const int64_t var = int64_t(firstVar) + i, word = int64_t(firstWord) + i;
        if (toVars) SCRsetVar(int32_t(var), gsx::readLE32s(r + 4 * word));
        else gsx::writeLE32(r + 4 * word, uint32_t(SCRgetVar(int32_t(var))));
    }
    return int32_t(steps.size());
}

}  // namespace

int32_t TBLcopyToVars(int32_t n, int32_t firstVar, int32_t firstWord, int32_t count, std::span<const int32_t> indices) {
    return copyRecord(n, firstVar, firstWord, count, indices, true);
}

int32_t TBLcopyFromVars(int32_t n, int32_t firstVar, int32_t firstWord, int32_t count,
                        std::span<const int32_t> indices) {
    return copyRecord(n, firstVar, firstWord, count, indices, false);
}

// Writes one curve four times in a row, each pass count / 4 entries long. An entry is a float
// followed by a zero word, and start counts such entries from the first record, regardless of
// dimensions. args holds a character number, a factor in percent, then values whose meaning
// depends on kind; missing ones are 0.
void TBLwriteCurve(int32_t n, int32_t kind, int32_t start, int32_t count, std::span<const int32_t> args) {
    TableView v;
    if (!viewTable(n, v) || args.empty()) return;
    const CharRec* ch = SCRcharAt(args[0]);
    if (!ch) return;
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    const int32_t N = count / 4;
    if (N <= 0) return;
    const float A = float(arg(1)) * 0.01f;
    const float halfPi = 1.5707963f, quarterPi = 0.78539816f, root2 = 1.4142135f;
    const uint64_t pairs = v.recordCount * uint64_t(v.recordBytes) / 8;
    auto put = [&](int64_t pair, float value) {
        if (pair < 0 || uint64_t(pair) >= pairs) return;
        uint8_t* p = v.records + size_t(pair) * 8;
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        gsx::writeLE32(p, bits);
        gsx::writeLE32(p + 4, 0);
    };
    float scale = A;
    if (kind != 16 && kind != 32) {
        const int32_t lo = arg(2), hi = arg(3);
        // The distances from the hot spot to the four edges of the source. With extents 50, 50,
        // 150, 50, a factor of 2 and hi 240, the largest would reach 300, so scale becomes 240 /
        // 150 = 1.6. The upper bound is tested first and wins over the lower.
        const int64_t ext[4] = {ch->hotX, ch->hotY, int64_t(ch->srcW) - ch->hotX, int64_t(ch->srcH) - ch->hotY};
        int64_t largest = ext[0], smallest = ext[0];
        for (int64_t e : ext) {
            largest = std::max(largest, e);
            smallest = std::min(smallest, e);
        }
        // An extent of 0 cannot be scaled to a size: the plain factor stays.
        if (largest != 0 && A * float(largest) > float(hi)) scale = float(hi) / float(largest);
        else if (smallest != 0 && A * float(smallest) < float(lo)) scale = float(lo) / float(smallest);
    }
    const float q = 1.0f / (A + root2);
    // The same argument serves as ramp length for kind 16, as bulge in percent for kind 32, and as
    // the lower size bound otherwise.
    const int32_t r = arg(2);
    const float B = float(arg(2)) * 0.01f;
    for (int32_t pass = 0; pass < 4; ++pass) {
        // Only the pairs inside the table are worked out, so a huge count costs nothing.
        const int64_t base = int64_t(start) + int64_t(pass) * N;
        const gsx::IndexRange inside = gsx::indicesInside(base, N, int64_t(std::min<uint64_t>(pairs, INT64_MAX)));
        for (int64_t at = inside.begin; at < inside.end; ++at) {
            // k is counted from the pass's own start, so an entry keeps its place on the curve
            // even when the beginning of the pass lies outside the table.
            const int32_t k = int32_t(at - base);
            float value = scale;
            if (kind == 16) {
                value = A;
                int32_t t = -1;
                if (k < r) t = k;
                else if (k >= N - r) t = N - k;
                // Each pass climbs from q * A to A over its first r entries and falls back over
                // its last r. With A = 1, r = 20 and k = 10, q is 0.414 and the value 0.586 *
                // 0.707 + 0.414 = 0.828. An r of 0 or less leaves the plain factor.
                if (t >= 0 && r > 0) value = ((1.0f - q) * std::sin(float(t) * halfPi / float(r)) + q) * A;
            } else if (kind == 32) {
                // x runs from 0 towards a quarter turn. The value is A at both ends, so the passes
                // join smoothly in height, and peaks halfway: A = 1 and B = 0.1 give 1.1 * 2.828 -
                // 1 = 2.11 there.
                const float x = float(k) * halfPi / float(N);
                value =
                    ((1.0f - std::cos(4.0f * x)) * B * 0.5f + 1.0f) * (root2 * (A + 1.0f) * std::cos(x - quarterPi)) -
                    1.0f;
            }
            put(at, value);
        }
    }
}
