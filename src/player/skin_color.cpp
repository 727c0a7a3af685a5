/*
 * Hands one colour from a booth to everything that should show it. On waking, the booth paints its
 * visual and sprays; when the player enters, it passes the same colour to the player and then to
 * the burst effect, and its callbacks run last, when both have been told. The burst is reached
 * through a singleton, so booths share one effect and each entry recolours it before playing it.
 */
#include "player/skin_color.h"

#include <fmt/format.h>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/services/haptics.h"
#include "player/player.h"

namespace em {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
// The booth's colour shows on the visual's second material; the first is its frame.
constexpr int kColourSlot = 1;
}  // namespace

void SkinColorCustomisator::Reflect(TypeBuilder<SkinColorCustomisator>& t) {
    t.Field("onColorChange", &SkinColorCustomisator::onColorChange)
        .Field("mcolor", &SkinColorCustomisator::mcolor)
        .Field("visualRenderer", &SkinColorCustomisator::visualRenderer)
        .Field("mySprayfx", &SkinColorCustomisator::mySprayfx);
}

void SkinColorCustomisator::OnWake() {
    if (MeshRenderer* r = visualRenderer.Get()) {
        // Slots count from zero, so a visual with one material (1 <= 1) is warned about. The
        // warning does not stop the painting below.
        if (r->MaterialCount() <= kColourSlot)
            Log::Warning(fmt::format("SkinColorCustomisator: visual '{}' has {} material(s); the "
                                     "colour goes on a second one it draws only with a sub-mesh 1",
                                     r->GetGameObject().Name(), r->MaterialCount()),
                         this);
        r->GetMaterial(kColourSlot).SetColor(kBaseColor, mcolor);
    }
    for (const Ref<ParticleSystem>& spray : mySprayfx)
        if (ParticleSystem* p = spray.Get()) {
            // Colour before Play, so emission starts with it already in place.
            p->SetStartColor(mcolor);
            p->Play();
        }
}

// Only Play is repeated here: the colour was already given in OnWake.
void SkinColorCustomisator::OnFirstFrame() {
    // Sprays below the booth wake after it, and a system that is not running yet ignores Play.
    for (const Ref<ParticleSystem>& spray : mySprayfx)
        if (ParticleSystem* p = spray.Get(); p && !p->IsPlaying()) p->Play();
}

void SkinColorCustomisator::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag("Player")) return;
    if (Player* p = Player::Instance()) p->SetSkinColor(mcolor);
    Haptics::Medium();
    SkinColorExplosion::Instance()->Toggle(mcolor);
    onColorChange.Invoke();
}

void SkinColorExplosion::Reflect(TypeBuilder<SkinColorExplosion>&) {}

void SkinColorExplosion::OnFirstFrame() {
    ps = GetGameObject().GetComponent<ParticleSystem>();
}

// Looks the effect up at most once while it stays alive; an object without a particle system makes
// the call do nothing.
void SkinColorExplosion::Toggle(const Color& c) {
    // A call before the first frame finds the effect itself.
    if (!ps) ps = GetGameObject().GetComponent<ParticleSystem>();
    ParticleSystem* p = ps.Get();
    if (!p) return;
    p->SetStartColor(c);
    p->Play();
}

void RegisterSkinColorTypes() {
    RegisterComponent<SkinColorCustomisator>("SkinColorCustomisator");
    RegisterComponent<SkinColorExplosion>("SkinColorExplosion");
    RegisterComponent<SkinArea>("SkinArea");
}

}  // namespace em
