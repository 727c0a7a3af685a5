#include "platform/render/scene_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

TEST(SceneRenderer, WorldTextFollowsItsTransformsScale) {
    Engine engine;
    NullRenderBackend backend;
    SceneRenderer renderer(backend);
    GameObject* gate = GameObject::Create("Gate");
    GameObject* label = GameObject::Create("Label", &gate->GetTransform());
    auto* text = label->AddComponent<TextLabel>();
    text->text = "1850";
    text->size = 0.5f;

    struct Case {
        glm::vec3 parentScale;
        glm::vec3 ownScale;
        float size;  // 0: the label is not drawn
    };
    const Case cases[] = {
        {glm::vec3(1), glm::vec3(1), 0.5f},
        {glm::vec3(1), glm::vec3(1.2f), 0.6f},  // the label's own pulse
        {glm::vec3(2), glm::vec3(1.5f), 1.5f},  // a scaled gate scales its label too
        {{1, 3, 1}, glm::vec3(1), 1.0f},        // stretched: the mean across the screen
        {glm::vec3(1), glm::vec3(0), 0.0f},     // shrunk away
    };
    RenderFrame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        gate->GetTransform().SetLocalScale(c.parentScale);
        label->GetTransform().SetLocalScale(c.ownScale);
        renderer.Build(frame, {1280, 720});
        if (c.size == 0.0f) {
            EXPECT_TRUE(frame.worldTexts.empty());
            continue;
        }
        ASSERT_EQ(frame.worldTexts.size(), 1u);
        EXPECT_NEAR(frame.worldTexts[0].size, c.size, 1e-5f);
    }
}

// Render sits below particles: the frame gets them from the world that is current (the
// engine's, or a newer one a test makes), never from a world that has gone.
TEST(SceneRenderer, ParticlesComeFromTheCurrentWorld) {
    Engine engine;
    NullRenderBackend backend;
    SceneRenderer renderer(backend);
    const auto emit = [](int count) {
        auto* fx = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
        fx->playOnAwake = false;
        fx->emission.rateOverTime = 0.0f;
        fx->startLifetime = FloatRange::Constant(100.0f);
        fx->Emit(count);
    };
    RenderFrame frame;
    emit(3);
    renderer.Build(frame, {1280, 720});
    EXPECT_EQ(frame.particles.size(), 3u) << "the engine's world";
    {
        ParticleWorld newer;
        emit(2);
        renderer.Build(frame, {1280, 720});
        EXPECT_EQ(frame.particles.size(), 2u) << "the newer world";
    }
    renderer.Build(frame, {1280, 720});
    EXPECT_EQ(frame.particles.size(), 3u) << "the engine's world again";
}

}  // namespace
}  // namespace em
