// The text scene on the headless host against its golden (checked by eye; GSX_UPDATE_GOLDEN=1
// rewrites it).
#include "testkit/golden.h"
#include "text/text_scene.h"

namespace {

class Golden : public textfx::Text {};

TEST_F(Golden, TextScene) {
    textfx::buildTextScene();
    testkit::expectGolden(textfx::sceneFrame(), textfx::writeSceneGolden, textfx::sceneGolden());
}

}  // namespace
