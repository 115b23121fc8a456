// The text scene on the headless host against its golden (checked by eye; GSX_UPDATE_GOLDEN=1
// rewrites it).
#include "text/text_scene.h"

namespace {

class Golden : public textfx::Text {};

TEST_F(Golden, TextScene) {
    textfx::buildTextScene();
    const auto got = textfx::sceneRgb();
    const auto want = textfx::goldenRgb();
    ASSERT_EQ(want.size(), got.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && differ++ == 0) first = i / 3;
    EXPECT_EQ(differ, 0u) << "first at " << first % textfx::kSceneW << "," << first / textfx::kSceneW;
}

}  // namespace
