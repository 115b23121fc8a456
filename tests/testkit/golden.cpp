/*
 * Compares a frame with a stored picture, or stores the picture when goldens are being updated.
 * The forms that take PNG bytes wrap them as a writer first, and both kinds end in compared(),
 * which chooses between writing and comparing. goldenDifferences() returns its count, while
 * expectGolden() goes through expectNone(), which turns the count into gtest failures.
 */
#include "testkit/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "testkit/testkit.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

// Every pixel of a frame of any size.
constexpr Rect kEveryPixel{0, 0, INT32_MAX, INT32_MAX};

// The writer holds a reference to png, not a copy, so it must not outlive the string; the callers
// below use it up within one call.
GoldenWrite bytes(const std::string& png) {
    return [&png](const fs::path& p) { writeFile(p, png); };
}

int32_t compared(const Frame& got, const GoldenWrite& write, const fs::path& golden, Rect r, int32_t* fx, int32_t* fy) {
    *fx = *fy = -1;
    // This comes before the update branch, so a run that gave no frame cannot overwrite a golden.
    if (!got) {
        ADD_FAILURE() << "no frame for " << golden;
        return -1;
    }
    if (updatingGoldens()) {
        fs::create_directories(golden.parent_path());
        write(golden);
        return 0;
    }
    const Frame want = readFrame(golden);
    if (!want) {
        ADD_FAILURE() << "no golden " << golden;
        return -1;
    }
    // A size mismatch returns -1 without a failure of its own: expectNone() reports it, but a
    // caller of goldenDifferences() has to check.
    if (got.width != want.width || got.height != want.height) return -1;
    // Clipping brings kEveryPixel down to the frame's real size; without it the loops would run to
    // INT32_MAX in both directions.
    r.x1 = std::min(r.x1, got.width);
    r.y1 = std::min(r.y1, got.height);
    return differences(got, want, r, fx, fy);
}

void expectNone(const Frame& got, const GoldenWrite& write, const fs::path& golden, Rect r, const std::string& what) {
    int32_t fx = -1, fy = -1;
    const int32_t differ = compared(got, write, golden, r, &fx, &fy);
    if (differ < 0) {
        ADD_FAILURE() << what << (what.empty() ? "" : ": ") << golden.filename() << ": no frame of the golden's size";
        return;
    }
    EXPECT_EQ(differ, 0) << what << (what.empty() ? "" : ": ") << golden.filename() << ": first differing pixel at "
                         << fx << "," << fy;
}

}  // namespace

// *fx and *fy are written only at the first difference, so the caller sets them beforehand.
// Outside a frame pixel() reads 0, which equals black.
int32_t differences(const Frame& a, const Frame& b, Rect r, int32_t* fx, int32_t* fy) {
    int32_t n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) *fx = x, *fy = y;
    return n;
}

// Being set is enough: even GSX_UPDATE_GOLDEN=0 turns updating on.
bool updatingGoldens() { return std::getenv("GSX_UPDATE_GOLDEN") != nullptr; }

int32_t goldenDifferences(const Frame& got, const GoldenWrite& write, const fs::path& golden) {
    int32_t fx = -1, fy = -1;
    return compared(got, write, golden, kEveryPixel, &fx, &fy);
}

int32_t goldenDifferences(const Frame& got, const std::string& png, const fs::path& golden) {
    return goldenDifferences(got, bytes(png), golden);
}

void expectGolden(const Frame& got, const GoldenWrite& write, const fs::path& golden, const std::string& what) {
    expectNone(got, write, golden, kEveryPixel, what);
}

void expectGolden(const Frame& got, const std::string& png, const fs::path& golden, const std::string& what) {
    expectNone(got, bytes(png), golden, kEveryPixel, what);
}

void expectGolden(const Frame& got, const std::string& png, const fs::path& golden, Rect r, const std::string& what) {
    expectNone(got, bytes(png), golden, r, what);
}

}  // namespace testkit
