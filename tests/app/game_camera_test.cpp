// The camera through the end of level 1, frame by frame, as a player on a tall phone and on a
// landscape window sees it: the runner stays in the picture and no wall, rim or slab of the
// level stands between the camera and the runner, from the shaft's entry to the win.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "common/game_driver.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "player/player.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Kind = PointerEvent::Kind;

// Whether the segment from a to b passes through the opaque box drawn by `r` (a Box primitive,
// a unit cube around its object's origin).
bool Blocks(const MeshRenderer& r, const glm::vec3& a, const glm::vec3& b) {
    const glm::mat4 toLocal = glm::inverse(r.GetTransform().LocalToWorld());
    const glm::vec3 p = glm::vec3(toLocal * glm::vec4(a, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(b, 1.0f)) - p;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (p[i] < -0.5f || p[i] > 0.5f) return false;
            continue;
        }
        float ta = (-0.5f - p[i]) / d[i], tb = (0.5f - p[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The opaque boxes of the loaded level: ground slabs, shaft walls and floor, posts.
std::vector<const MeshRenderer*> SolidBoxes(test::GameDriver& game) {
    std::vector<MeshRenderer*> all;
    if (GameObject* levels = game.Find("/Levels")) levels->GetComponentsInChildren(all);
    std::vector<const MeshRenderer*> boxes;
    for (const MeshRenderer* r : all)
        if (r->visible && !r->meshAsset && !r->meshData && r->primitive == Primitive::Box &&
            !r->MaterialAt(0).transparent && r->MaterialAt(0).baseColor.a >= 1.0f)
            boxes.push_back(r);
    return boxes;
}

struct Screen {
    const char* name;
    int width, height;
};

TEST(GameCamera, TheRunnerStaysInViewAndUnhiddenFromTheShaftsEntryToTheWin) {
    for (const Screen screen : {Screen{"tall phone", 540, 1170}, Screen{"landscape", 1280, 720}}) {
        SCOPED_TRACE(screen.name);
        const fs::path save = test::FreshFolder("em_game_camera_shaft");
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        game.GetEngine().GetInput().screenSize = {screen.width, screen.height};
        ASSERT_TRUE(game.Ready());
        // The big gate of each of the first pairs (left, right, left), then on to the shaft.
        ASSERT_TRUE(game.Play(
            {{0.0, Kind::Down, 0.5f},
             {0.2, Kind::Move, 0.40f},
             {3.5, Kind::Move, 0.60f},
             {6.8, Kind::Move, 0.40f},
             {10.0, Kind::Up, 0.40f}},
            [&] { return game.State() == "EndOfLevel"; }, 60.0))
            << "the run reaches the shaft; state " << game.State();

        const std::vector<const MeshRenderer*> boxes = SolidBoxes(game);
        ASSERT_GT(boxes.size(), 4u) << "the ground and the shaft's walls";
        int frames = 0;
        const bool won = game.FramesUntil(
            [&] {
                const Camera* cam = Camera::Main();
                const Player* player = Player::Instance();
                if (!cam || !player) return true;
                ++frames;
                const glm::vec3 eye = cam->GetTransform().Position();
                const glm::vec3 feet = player->GetTransform().Position();
                for (const glm::vec3& at :
                     {feet + glm::vec3(0, 0.2f, 0), feet + glm::vec3(0, 1.6f, 0)}) {
                    const glm::vec3 s = cam->WorldToScreenPoint(at);
                    EXPECT_GT(s.z, 0.0f) << "frame " << frames << ": the runner behind the camera";
                    EXPECT_TRUE(s.x > 0 && s.x < screen.width && s.y > 0 && s.y < screen.height)
                        << "frame " << frames << ": the runner off the picture at " << s.x << ", "
                        << s.y;
                }
                const glm::vec3 chest = feet + glm::vec3(0, 1.0f, 0);
                for (const MeshRenderer* box : boxes)
                    EXPECT_FALSE(Blocks(*box, eye, glm::mix(eye, chest, 0.95f)))
                        << "frame " << frames << ": " << box->GetGameObject().Name()
                        << " hides the runner from the camera at " << eye.x << ", " << eye.y << ", "
                        << eye.z;
                return game.State() == "Win" || testing::Test::HasFailure();
            },
            60 * 20);
        EXPECT_TRUE(won) << "the shaft ends in a win; state " << game.State();
        EXPECT_GT(frames, 60) << "the shaft was mined for a while";
        fs::remove_all(save);
    }
}

}  // namespace
}  // namespace em
