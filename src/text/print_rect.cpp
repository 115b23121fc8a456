#include "text/print_rect.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/arith.h"
#include "common/char_record.h"
#include "compositor/blt.h"
#include "compositor/compositor_state.h"
#include "graphics/draw_list.h"
#include "graphics/shared_state.h"
#include "graphics/surface.h"
#include "platform/system/work_meter.h"
#include "script/char_table.h"
#include "text/msg_state.h"
#include "text/text_draw.h"
#include "text/text_print.h"
#include "text/text_services.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

using gsx::wrapAdd;
using gsx::wrapMul;

namespace {

constexpr uint32_t kWorkKey = 0xFF00FF00u;

// Lines end at CR, LF, CR LF or LF CR; a break byte is never a trail byte.
template <class Ch, class F>
void forEachLine(std::basic_string_view<Ch> text, F&& f) {
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        const Ch c = text[i];
        if (c != Ch('\r') && c != Ch('\n')) {
            ++i;
            continue;
        }
        f(text.substr(start, i - start));
        const Ch other = c == Ch('\r') ? Ch('\n') : Ch('\r');
        i += (i + 1 < text.size() && text[i + 1] == other) ? 2 : 1;
        start = i;
        if (i == text.size()) return;
    }
    if (start < text.size() || text.empty()) f(text.substr(start));
}

// The work surface kept from one print to the next of the same size: making a fresh one for
// each print (a cleared store) was most of a short print's cost. Kept only while small, and
// with it the box of the ink the last print left: everything outside it is still the key.
constexpr int64_t kKeptWorkArea = int64_t(1) << 20;
std::unique_ptr<SurfRec> gKeptWork;
RECT gKeptInk{};

RECT clipTo(const RECT& r, int32_t w, int32_t h) {
    const RECT c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
    return c.empty() ? RECT{} : c;
}

bool reusable(const SurfRec* r, int32_t w, int32_t h) {
    return r && r->width == w && r->height == h && r->flags == kSurfDib && r->bytesPerPixel == 4 && r->pitch == w * 4 &&
           r->pixels && !r->locked && !r->cells && r->colourKey == 0xFFFFFF && r->modeWord == 0 && r->name[0] == 0;
}

// The text of a print of one colour as bits, the ink that the work surface would hold: kept
// from one print to the next while small, with the box of the ink the last one may have set.
struct PrintPlane {
    std::vector<uint64_t> words;
    int64_t stride = 0;
    int32_t width = 0, height = 0;
    RECT ink{};

    void take(int32_t w, int32_t h) {
        if (w != width || h != height || words.empty()) {
            width = w, height = h, stride = inkPlaneStride(w);
            words.assign(size_t(stride * h), 0);
        } else if (!ink.empty()) {
            // Every bit set lies in the box: only its words are cleared.
            const int64_t first = ink.left >> 6, last = (int64_t(ink.right) - 1) >> 6;
            for (int64_t y = ink.top; y < ink.bottom; ++y)
                std::fill_n(words.begin() + y * stride + first, last - first + 1, 0);
        }
        ink = {};
    }
};
PrintPlane gPlane;

// The plane lent to the drawers for one print, and let go of when it is large.
class PlaneLent {
public:
    explicit PlaneLent(bool lent) : lent_(lent) {}
    ~PlaneLent() {
        gText.printBits = nullptr;
        gText.printBitStride = 0;
        if (lent_ && int64_t(gPlane.width) * gPlane.height > kKeptWorkArea) gPlane = PrintPlane{};
    }
    PlaneLent(const PlaneLent&) = delete;
    PlaneLent& operator=(const PlaneLent&) = delete;

private:
    bool lent_;
};

// Text of one colour on the key alone is drawn as bits and halved from them. Shadows, a
// background and pictures of glyphs put other colours on the work surface; onto the work
// surface itself (the target 0 it stands in for) the halves are read back pixel by pixel.
template <class Ch>
bool asBits(const TxtPrintBox& b, std::basic_string_view<Ch> text, bool ring) {
    return b.dbl != 0 && b.compose != 0 && b.target != 0 && !ring && b.background == -1 &&
           text.find(Ch('#')) == std::basic_string_view<Ch>::npos;
}

// The surface as the key alone, and the box of what was left on it to clear.
std::unique_ptr<SurfRec> takeWork(int32_t w, int32_t h, RECT& dirty) {
    if (!reusable(gKeptWork.get(), w, h)) {
        dirty = {0, 0, w, h};
        return DXGLcreateSurfRec(w, h, kSurfDib);
    }
    work::chargePixels(int64_t(w) * h);  // priced as the fresh surface it stands for
    dirty = gKeptInk;
    return std::move(gKeptWork);
}

// Everything the printing borrows, set aside on the way in and put back on the way out.
class Borrowed {
public:
    explicit Borrowed(int32_t ch)
        : ch_(ch),
          surf0_(std::move(gCompositorState.surfTable[0])),
          rec_(std::move(gScript.charTable[size_t(ch)])),
          window_(gText.curWindow),
          quality_(gTextQuality),
          defaultCode_(gText.defaultTextCode),
          msgRect_(gText.msgRect) {}
    ~Borrowed() {
        if (gCompositorState.surfTable[0] &&
            int64_t(gCompositorState.surfTable[0]->width) * gCompositorState.surfTable[0]->height <= kKeptWorkArea) {
            gKeptInk = clipTo(left_ ? *left_ : gText.ink, gCompositorState.surfTable[0]->width,
                              gCompositorState.surfTable[0]->height);
            gKeptWork = std::move(gCompositorState.surfTable[0]);
        }
        gText.msgRect = msgRect_;  // the drawers grow it; a print leaves only the page's extents grown
        gScript.charTable[size_t(ch_)] = std::move(rec_);
        gCompositorState.surfTable[0] = std::move(surf0_);
        gText.curWindow = window_;
        gTextQuality = quality_;
        gText.defaultTextCode = defaultCode_;
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    // What the work surface holds beside the key when it was not drawn on: the ink drawn
    // otherwise.
    void leaves(const RECT& r) { left_ = r; }

private:
    std::optional<RECT> left_;
    int32_t ch_;
    std::unique_ptr<SurfRec> surf0_;
    std::unique_ptr<CharRec> rec_;
    TextWindow* window_;
    int32_t quality_, defaultCode_;
    TextExtents msgRect_;
};

enum class Put { kComposeExtents, kComposeWhole };

template <class Ch, class Draw>
void print(const TxtPrintBox& b, std::basic_string_view<Ch> text, Put put, Draw&& draw) {
    const int32_t s = b.dbl ? 2 : 1;
    // A work surface of no size, or of more pixels than the limit, prints nothing and changes nothing.
    if (b.width <= 0 || b.height <= 0 || int64_t(s) * b.width > kPrintSurfArea / (int64_t(s) * b.height)) return;
    const int32_t chNo = gText.curWindowId;
    if (chNo < 0 || chNo >= kCharCount) return;
    const int32_t sw = s * b.width, sh = s * b.height;

    Borrowed kept(chNo);
    gTextQuality = b.dbl == 0 ? 1 : 0;
    gText.defaultTextCode = gText.configTextCode;
    TextWindow w{};
    gText.curWindow = &w;

    const bool ring = b.ringFirst >= 0 && b.ringLast >= 0 && b.ringLast >= b.ringFirst;
    const bool bits = asBits(b, text, ring);
    const PlaneLent lent(bits);
    RECT dirty{};
    gCompositorState.surfTable[0] = takeWork(sw, sh, dirty);
    if (!gCompositorState.surfTable[0]) return;
    if (bits) {
        // The surface is left as it is; the work is priced as the clearing it stands for.
        if (!dirty.empty()) work::chargePixels(int64_t(dirty.width()) * dirty.height());
        kept.leaves(dirty);
        gPlane.take(sw, sh);
        gText.printBits = gPlane.words.data();
        gText.printBitStride = gPlane.stride;
    } else if (!dirty.empty()) {
        DXGLfillRect(0, &dirty, kWorkKey);
    }
    gText.ink = {};

    gScript.charTable[size_t(chNo)] = std::make_unique<CharRec>();
    CharRec& c = *gScript.charTable[size_t(chNo)];
    c.targetSurface = b.target;
    c.x = b.dstX;
    c.y = b.dstY;
    c.sourceSurface = 0;
    c.srcX = c.srcY = 0;
    c.srcW = sw;
    c.srcH = sh;
    // Double-resolution text comes back through the half-size effect; text drawn at its own
    // size is composed plainly (the effect would show only the source's top-left quarter).
    c.extMode = s == 2 ? 18 : 0;
    c.colourKey = kWorkKey;
    c.shown = 1;
    c.changed = 1;

    w.id = chNo;
    w.code = TXTresolveCode(b.code);
    const CellSize d = TXTdefaultCellSize(w.code);
    w.cur = {d.width, d.height, b.cellW < 0 ? d.width : b.cellW, b.lineH < 0 ? d.height : b.lineH};
    w.style.colour = b.colour;
    w.style.shadow = b.shadowColour;
    w.style.background = b.background;
    w.style.ringFirst = b.ringFirst;
    w.style.ringLast = b.ringLast;
    if (ring) w.flags |= 1;
    w.penX = wrapMul(s, wrapAdd(wrapAdd(b.x, gText.penAdjust.x), gText.penAdjust2.x));
    w.penY = wrapMul(s, wrapAdd(wrapAdd(b.y, gText.penAdjust.y), gText.penAdjust2.y));
    const RECT start{w.penX / s, w.penY / s, w.penX / s, w.penY / s};
    gText.extents.r[0] = gText.extents.r[1] = start;

    forEachLine(text, [&](std::basic_string_view<Ch> line) {
        draw(line);
        w.penX = wrapMul(s, b.x);
        w.penY = wrapAdd(w.penY, wrapMul(s, w.cur.lineH));
    });
    if (bits) gPlane.ink = clipTo(gText.ink, sw, sh);  // empty when nothing was drawn

    // The box of everything drawn: the reading-order ends alone would cut off a longer
    // earlier line, and text placed off the work surface's corner.
    const RECT e = gText.extents.r[0];
    if (b.compose) {
        if (put == Put::kComposeExtents) {
            c.srcW = wrapMul(s, std::max(e.right, 0));
            c.srcH = wrapMul(s, std::max(e.bottom, 0));
        }
        // Only the ink is composed: the key around it leaves the target as it is. Its box starts
        // on a block of the half-size effect and ends within the blocks of the whole area.
        const RECT area = clipTo(gText.ink, c.srcW - c.srcW % s, c.srcH - c.srcH % s);
        if (area.empty()) return;
        const int32_t l = area.left - area.left % s, t = area.top - area.top % s;
        c.srcX = l, c.srcY = t;
        c.srcW = area.right + area.right % s - l, c.srcH = area.bottom + area.bottom % s - t;
        c.x = wrapAdd(c.x, l / s), c.y = wrapAdd(c.y, t / s);
        if (!bits) {
            DXGLdrawLayer(b.target, chNo, nullptr);
            return;
        }
        const InkPlane plane{gPlane.words.data(), gPlane.stride, sw, sh, TXTinkColour(b.colour)};
        DXGLdrawLayer(b.target, chNo, nullptr, &plane);
    } else {
        const RECT src{wrapMul(s, e.left), wrapMul(s, e.top), wrapMul(s, e.right), wrapMul(s, e.bottom)};
        const int32_t x0 = wrapMul(s, b.dstX), y0 = wrapMul(s, b.dstY);
        const RECT dst{x0, y0, wrapAdd(x0, src.right - src.left), wrapAdd(y0, src.bottom - src.top)};
        if (src.right > src.left && src.bottom > src.top) DXGLcopyRect(0, &src, b.target, &dst, 0xFFFFFF);
    }
}

}  // namespace

void TXTprintf(const TxtPrintBox& box, std::string_view fmt, std::span<const ScrToken> args) {
    const std::string text = TXTformatEntries(fmt, args);
    print(box, std::string_view(text), Put::kComposeExtents, [](std::string_view l) { TXTdrawA(l); });
}

void TXTprintRectA(const TxtPrintBox& box, std::string_view fmt, std::span<const TxtArgA> args) {
    const std::string text = TXTformatA(fmt, args);
    print(box, std::string_view(text), Put::kComposeExtents, [](std::string_view l) { TXTdrawA(l); });
}

void TXTprintRectW(const TxtPrintBox& box, std::u16string_view fmt, std::span<const TxtArgW> args) {
    const std::u16string text = TXTformatW(fmt, args);
    print(box, std::u16string_view(text), Put::kComposeWhole, [](std::u16string_view l) { TXTdrawW(l); });
}

static_assert(sizeof(TxtPrintBox) == sizeof(PrintRectWords));

int32_t TXTprintRectA(const PrintRectWords& words, const char* format, const char* text) {
    const TxtArgA arg(text);
    TXTprintRectA(std::bit_cast<TxtPrintBox>(words), format ? std::string_view(format) : "", {&arg, 1});
    return 1;
}

int32_t TXTprintRectW(const PrintRectWords& words, const char16_t* format, const char16_t* text) {
    const TxtArgW arg(text);
    TXTprintRectW(std::bit_cast<TxtPrintBox>(words), format ? std::u16string_view(format) : u"", {&arg, 1});
    return 1;
}
