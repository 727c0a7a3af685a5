/*
 * Builds colour and alpha tweens from small closures that read and write the animated value, with
 * colours converted to vec4 for the interpolation and back. Closures on components hold a Ref and
 * test it at each call, so a write after the component is gone does nothing. The material asset
 * overload keeps a plain pointer instead.
 */
#include "platform/tween/color_tweens.h"

#include "platform/render/render_assets.h"
#include "platform/render/renderers.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace em::Tweens {

namespace {
// A tween of one Color member of a component: sprites, labels and UI graphics all keep theirs
// in a field called `color`.
template <class C>
TweenHandle ColorField(C& owner, Color C::*field, const Color& to, float duration) {
    Ref<C> ref = &owner;
    return Vec4Of(
        owner, [ref, field] { return ref ? ToVec4((*ref).*field) : glm::vec4(0.0f); },
        [ref, field](glm::vec4 v) {
            if (ref) (*ref).*field = ToColor(v);
        },
        ToVec4(to), duration);
}
}  // namespace

TweenHandle MaterialColor(MeshRenderer& r, std::string property, const Color& to, float duration,
                          int materialIndex) {
    Ref<MeshRenderer> ref = &r;
    // A negative index means the first material. One that is too large is not clamped: the getter
    // then yields zeros and the setter writes nothing, tested at each call because the material
    // count may change meanwhile.
    const size_t i = static_cast<size_t>(std::max(materialIndex, 0));
    return Vec4Of(
        r,
        [ref, property, i] {
            MeshRenderer* m = ref.Get();
            return (m && i < static_cast<size_t>(m->MaterialCount()))
                       ? ToVec4(m->GetMaterial(static_cast<int>(i)).GetColor(property))
                       : glm::vec4(0.0f);
        },
        [ref, property, i](glm::vec4 v) {
            if (MeshRenderer* m = ref.Get(); m && i < static_cast<size_t>(m->MaterialCount()))
                m->GetMaterial(static_cast<int>(i)).SetColor(property, ToColor(v));
        },
        ToVec4(to), duration);
}

TweenHandle MaterialColor(MaterialAsset& material, std::string property, const Color& to,
                          float duration) {
    MaterialAsset* m = &material;  // assets outlive every scene, and so the tween
    return Vec4Of(
        material, [m, property] { return ToVec4(m->GetColor(property)); },
        [m, property](glm::vec4 v) { m->SetColor(property, ToColor(v)); }, ToVec4(to), duration);
}

TweenHandle SpriteColor(SpriteRenderer& s, const Color& to, float duration) {
    // The template deduces its class from both the object and the member pointer, so the colour
    // field must be declared in that very class, not inherited.
    return ColorField(s, &SpriteRenderer::color, to, duration);
}

TweenHandle LineColors(LineRenderer& l, const Color& start, const Color& end, float duration) {
    Ref<LineRenderer> ref = &l;
    // The starting colours are taken at the call. One progress value then drives both ends under a
    // single handle: a channel going from 1 to 0.2 is at 0.6 when p is 0.5.
    const glm::vec4 s0 = ToVec4(l.startColor), e0 = ToVec4(l.endColor);
    const glm::vec4 s1 = ToVec4(start), e1 = ToVec4(end);
    return Float(
        0.0f, 1.0f, duration,
        [ref, s0, e0, s1, e1](float p) {
            if (!ref) return;
            ref->startColor = ToColor(glm::mix(s0, s1, p));
            ref->endColor = ToColor(glm::mix(e0, e1, p));
        },
        &l);
}

TweenHandle LabelColor(TextLabel& t, const Color& to, float duration) {
    return ColorField(t, &TextLabel::color, to, duration);
}

TweenHandle GraphicColor(Graphic& g, const Color& to, float duration) {
    return ColorField(g, &Graphic::color, to, duration);
}

TweenHandle GroupAlpha(CanvasGroup& group, float to, float duration) {
    Ref<CanvasGroup> ref = &group;
    // The alpha rides in all four lanes of a vec4 and only x is read back.
    return Vec4Of(
        group, [ref] { return glm::vec4(ref ? ref->alpha : 0.0f); },
        [ref](glm::vec4 v) {
            if (ref) ref->alpha = v.x;
        },
        glm::vec4(to), duration);
}

}  // namespace em::Tweens
