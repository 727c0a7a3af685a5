/*
 * Sends one collision record through a callback list and checks what each listener receives:
 * operations wired in content get the part that matches their parameter type, a code listener the
 * whole record. HitRelay is registered before the content loads, so that the relay template can
 * name it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/content.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/platform_types.h"

namespace em {
namespace {

/// Relays a collision record: a list wired in content and a listener added by code.
class HitRelay : public Component {
  public:
    CallbackList<Collision> onHit;
    GameObject* noted = nullptr;
    Collider* struck = nullptr;
    void Note(GameObject* other) { noted = other; }
    void Strike(Collider* other) { struck = other; }
    static void Reflect(TypeBuilder<HitRelay>& t) {
        t.Field("onHit", &HitRelay::onHit)
            .Operation("Note", &HitRelay::Note)
            .Operation("Strike", &HitRelay::Strike);
    }
};

TEST(CollisionRecord, TravelsThroughCallbackListsToContentAndCode) {
    Engine engine;
    RegisterPlatformTypes();
    RegisterComponent<HitRelay>("HitRelay");
    LoadResult r =
        ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "tests/data/collision");
    // An assertion that ends the test, since the next line needs a loaded database.
    ASSERT_TRUE(r.Ok()) << r.FormatErrors();
    GameObject* relayObject = Instantiate(r.database->Template("templates/relay.json"));
    ASSERT_NE(relayObject, nullptr);
    auto* relay = relayObject->GetComponent<HitRelay>();
    GameObject* wall = GameObject::Create("Wall");
    auto* box = wall->AddComponent<BoxCollider>();

    Collision seen;
    // Copies the record, because the one passed to Invoke is a temporary that is gone afterwards.
    relay->onHit.AddListener([&seen](const Collision& c) { seen = c; });
    relay->onHit.Invoke(Collision{box, wall});
    EXPECT_EQ(relay->noted, wall) << "a game-object parameter gets the object the collider is on";
    EXPECT_EQ(relay->struck, box) << "a collider parameter gets the collider";
    EXPECT_EQ(seen.collider, box) << "code gets the whole record";
    EXPECT_EQ(seen.gameObject, wall);
}

}  // namespace
}  // namespace em
