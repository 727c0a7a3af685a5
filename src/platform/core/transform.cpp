/*
 * Stores each transform's local position, rotation and scale, and derives world placement from
 * them on demand. The local setters, SetPosition and SetRotation write the local fields, the world
 * ones first converting through the parent, then call MarkDirty, which flags the whole subtree and
 * queues watched transforms. LocalToWorld later rebuilds flagged matrices, parent first. The
 * queues and their bookkeeping are shared by all transforms, and TakeMoved swaps the two queues so
 * that one fills while the other is read.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/game_object.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Euler angles
// ---------------------------------------------------------------------------------------------

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first. The matrix elements QuatToEuler reads hold for this product
    // only, so the two functions must change together.
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    // Inverse of qy * qx * qz: read pitch from the rotated forward axis, then yaw and roll.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Column-major: m[c][r]. For R = Ry Rx Rz: R[1][2] (row 2? ) is derived below explicitly.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);  // row 1, column 2
    // The forward axis has y = -sin(pitch), whatever yaw and roll are. The clamp above keeps a
    // value rounded just past 1 from turning asin into NaN. Pitch lands within -90..90, so (100,
    // 0, 0) comes back as about (80, 180, 180), the same rotation.
    float x = std::asin(sinX);
    float y, z;
    // Both atan2 calls divide out a common cos(pitch), which fades to nothing near straight up or
    // down; 0.9999 switches over at about 89.2 degrees.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put the whole turn into yaw
        // Yaw and roll turn about the same axis here, so only their combination can be read: pitch
        // 90, yaw 50, roll 20 gives yaw 30, roll 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0.0f) d[i] += 360.0f;
        // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added, so this
        // second test brings it back to 0 and keeps the range at [0, 360).
        if (d[i] >= 360.0f) d[i] -= 360.0f;
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy
// ---------------------------------------------------------------------------------------------

namespace {
// Two queues: moves are queued on one while physics walks the other, taken at its last step.
std::vector<Ref<Transform>> g_moved[2];
// Index of the queue that MarkDirty fills; the other one holds what TakeMoved last handed out.
int g_queue = 0;
size_t g_watched = 0;  // transforms watched now: each is queued at most once
bool g_suppressMoveQueue = false;
}  // namespace

Transform::~Transform() {
    if (moveWatchers_ > 0) --g_watched;
}

std::string_view Transform::Name() const {
    return owner_->Name();
}

// Only unlinks: nothing is marked dirty, so a caller that changes placement must do that itself.
// The erase relies on parent_ and the parent's children_ always agreeing.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    // World values must be read before the links change, since all three are computed through the
    // old parent.
    const glm::vec3 wp = Position();
    const glm::quat wr = Rotation();
    const glm::vec3 ws = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        const glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        const glm::quat pr = parent_ ? parent_->Rotation() : glm::quat(1, 0, 0, 0);
        localRotation_ = glm::normalize(glm::inverse(pr) * wr);
        // Dividing by the size and multiplying by the sign keeps mirrored parents right: world 4
        // under parent -2 gives 4 / 2 * -1 = -2. A parent scale of 0 yields 0 instead of infinity.
        localScale_ = ws / glm::max(glm::abs(ps), glm::vec3(1e-12f)) * glm::sign(ps);
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    }
    // Needed even when the world placement is kept: the cached matrix was built through the old
    // parent, and shear, which LossyScale leaves out, may differ under the new one.
    MarkDirty();
    owner_->OnParentChanged();
}

size_t Transform::SiblingIndex() const {
    if (!parent_) return owner_->RootIndex();
    const auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index counts places after the removal and is clamped to the end: in [A, B, C], moving A
    // to 2 gives [B, C, A]. Order does not affect placement, so nothing is marked dirty.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

// Empty parts and "." are skipped, so "a//b" equals "a/b" and an empty path returns this
// transform; ".." climbs one level.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!at->parent_) return nullptr;
            at = at->parent_;
            continue;
        }
        const Transform* next = nullptr;
        // The first child with the name wins and there is no backtracking: if two children are
        // called "a" and only the second holds "b", "a/b" finds nothing.
        for (const Transform* c : at->children_) {
            if (c->Name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

// The walk starts at this transform itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

void Transform::WatchMoves(bool watch) {
    if (watch) {
        // Watches are counted, so several callers can watch one transform; only the first and the
        // last change g_watched.
        if (moveWatchers_++ > 0) return;
        // Colliders join as the level loads: a step in which every one of them moves then
        // queues them without allocating.
        ++g_watched;
        // Both queues get the room because they trade places. Doubling spares a reallocation at
        // each join: with room for 4, the fifth watcher reserves max(5, 8) = 8.
        for (std::vector<Ref<Transform>>& queue : g_moved)
            if (queue.capacity() < g_watched)
                queue.reserve(std::max(g_watched, 2 * queue.capacity()));
    } else if (moveWatchers_ > 0) {
        if (--moveWatchers_ == 0) --g_watched;
    }
}

const std::vector<Ref<Transform>>& Transform::TakeMoved() {
    std::vector<Ref<Transform>>& taken = g_moved[g_queue];
    g_queue ^= 1;
    // Empties the list returned by the previous call, which is why a caller may hold it only until
    // then.
    g_moved[g_queue].clear();
    // Flags are cleared before the caller walks the list, so a transform moved during that walk is
    // queued again, on the other queue. Entries whose object is gone stay in the list, and the
    // caller has to test for them.
    for (const Ref<Transform>& r : taken)
        if (Transform* t = r.Get()) t->moveQueued_ = false;
    return taken;
}

void Transform::SuppressMoveQueue(bool suppress) {
    g_suppressMoveQueue = suppress;
}

void Transform::MarkDirty() {
    // Children's world placement depends on ours, so the whole subtree is marked (hierarchies
    // are shallow).
    worldDirty_ = true;
    // Grows even if the matrix was already dirty, or two changes without a read between them would
    // look like one. Suppression stops only the queueing below, not this.
    ++version_;
    if (moveWatchers_ > 0 && !moveQueued_ && !g_suppressMoveQueue) {
        moveQueued_ = true;
        g_moved[g_queue].emplace_back(this);
    }
    // Parents are handled before their children, so within one move they also come first in the
    // queue.
    for (Transform* c : children_)
        c->MarkDirty();
}

uint64_t Transform::Version() const {
    return version_;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Rotation() returns a root's local rotation as it is, so the stored quaternion must already
    // have unit length.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

const glm::mat4& Transform::LocalToWorld() const {
    if (worldDirty_) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
        // The recursion cleans every ancestor before this flag is cleared. A clean transform
        // therefore has clean ancestors, and the cached matrix can be returned without looking up
        // the tree.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

glm::mat4 Transform::WorldToLocal() const {
    // Inverted anew on each call, so code converting many points does better to keep the result.
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

glm::quat Transform::Rotation() const {
    // Multiplied up the tree rather than taken from the world matrix, whose axes carry scale and
    // possibly shear.
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // Removes the parent's turn: under a parent with yaw 90, a world yaw of 120 is stored as a
    // local yaw of 30.
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // Each call marks the subtree, so the version grows by two, though a watched transform is
    // still queued once.
    SetRotation(q);
    SetPosition(p);
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}

glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 d = target - Position();
    // A target at our own position gives no direction, and normalizing it would produce NaN, so
    // the rotation stays. The limit is on the squared distance: 1e-6 units.
    if (glm::dot(d, d) < 1e-12f) return;
    // glm::quatLookAtLH builds a rotation whose +Z looks along the direction: our forward.
    SetRotation(glm::quatLookAtLH(glm::normalize(d), up));
}

void Transform::Rotate(const glm::vec3& localEulerDegrees) {
    // Multiplying on the right turns about the transform's own axes; on the left it would turn
    // about the parent's.
    SetLocalRotation(localRotation_ * EulerToQuat(localEulerDegrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    // Uses the rotation alone, so position and scale have no effect and the vector keeps its
    // length.
    return Rotation() * local;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

}  // namespace em
