/*
 * Builds the built-in primitives and the flat track ribbon as indexed triangle lists, and checks
 * such lists for consistency. MakePrimitive picks a shape function, which composes its mesh from
 * flat rectangles, discs and surfaces of revolution appended to one MeshData. Helpers take the
 * index AddVertex returns for their first vertex and count on from it, so their vertices have to
 * go in one after another. Winding is settled by the order in which corners are given and nothing
 * corrects it later, so reordering corners turns a face inside out.
 */
#include "platform/render/mesh_data.h"

#include <array>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

#include "platform/render/mesh_building.h"

namespace em {
namespace {

using detail::AddTriangle;
using detail::AddVertex;
using detail::kPi;

// 24 sides keep a 1 m sphere round at the sizes gems and balls take on screen while staying
// under 1,000 triangles, which matters when thousands are instanced on software GL.
constexpr int kRoundSegments = 24;
// Keep this even: MakeCapsule gives each hemisphere half of it, 8 of 16, and an odd value would
// lose a ring in the integer division.
constexpr int kSphereRings = 16;

// Entries are looked up by the enum's numeric value and turned back into it by position, so their
// order has to match Primitive.
constexpr std::array<std::string_view, kPrimitiveCount> kPrimitiveNames = {
    "Box", "Sphere", "Cylinder", "Capsule", "Cone", "Octahedron", "Plane", "Quad"};

// A flat rectangle facing `normal`; u × v must equal normal so the corners wind
// counter-clockwise seen from the front.
void AddFace(MeshData& mesh, glm::vec3 centre, glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
    // For the quad, u = (0.5, 0, 0) and v = (0, 0.5, 0) give the corners (-0.5, -0.5), (0.5,
    // -0.5), (0.5, 0.5), (-0.5, 0.5). The two triangles share the diagonal from the first corner
    // to the third.
    const uint32_t first = AddVertex(mesh, centre - u - v, normal);
    AddVertex(mesh, centre + u - v, normal);
    AddVertex(mesh, centre + u + v, normal);
    AddVertex(mesh, centre - u + v, normal);
    AddTriangle(mesh, first, first + 1, first + 2);
    AddTriangle(mesh, first, first + 2, first + 3);
}

// Surface of revolution from a profile listed top to bottom. Rings on the axis (radius 0)
// would produce zero-area triangles, so those are left out.
void AddRevolution(MeshData& mesh, const std::vector<detail::ProfilePoint>& profile) {
    // Ring indices count from the current size, so a surface can be appended to a mesh that
    // already holds vertices.
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    const uint32_t ringSize = kRoundSegments + 1;  // seam vertex repeated so normals stay smooth
    for (const detail::ProfilePoint& p : profile) {
        for (int j = 0; j <= kRoundSegments; ++j) {
            const float angle = 2.0f * kPi * static_cast<float>(j) / kRoundSegments;
            AddVertex(mesh, detail::AroundY(p.radius, p.y, angle),
                      glm::normalize(detail::AroundY(p.normalOut, p.normalUp, angle)));
        }
    }
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        for (uint32_t j = 0; j < kRoundSegments; ++j) {
            // a and d are neighbours on ring k; b and c lie under them on ring k + 1. With first =
            // 0 and 25 vertices per ring, k = 1 and j = 2 give a = 27, b = 52, c = 53, d = 28.
            const uint32_t a = first + static_cast<uint32_t>(k) * ringSize + j;
            const uint32_t b = a + ringSize;
            const uint32_t c = b + 1;
            const uint32_t d = a + 1;
            // If the lower ring is a point, b and c coincide; if the upper one is, a and d do.
            // Each test drops only the triangle that would collapse, so a cone's side has 24
            // triangles where a cylinder's has 48.
            if (profile[k + 1].radius > 0.0f) AddTriangle(mesh, a, b, c);
            if (profile[k].radius > 0.0f) AddTriangle(mesh, a, c, d);
        }
    }
}

// Fan around a centre vertex. The rim has its own vertices with the disc's normal; sharing the
// side wall's would smooth away the hard edge.
void AddDisc(MeshData& mesh, float y, float radius, bool facingUp) {
    const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    const uint32_t centre = AddVertex(mesh, {0.0f, y, 0.0f}, normal);
    for (int j = 0; j <= kRoundSegments; ++j) {
        const float angle = 2.0f * kPi * static_cast<float>(j) / kRoundSegments;
        AddVertex(mesh, detail::AroundY(radius, y, angle), normal);
    }
    for (uint32_t j = 0; j < kRoundSegments; ++j) {
        const uint32_t p = centre + 1 + j;
        // Rim points run the same way round for both facings, so the downward disc swaps two
        // corners to be counter-clockwise from below.
        if (facingUp) {
            AddTriangle(mesh, centre, p, p + 1);
        } else {
            AddTriangle(mesh, centre, p + 1, p);
        }
    }
}

MeshData MakeBox() {
    MeshData mesh;
    const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    // Positive faces take the other two axes in cyclic order (y × z = x) and negative faces take
    // them swapped (z × y = -x), which meets AddFace's rule that u × v equals the normal.
    AddFace(mesh, x, {1, 0, 0}, y, z);
    AddFace(mesh, -x, {-1, 0, 0}, z, y);
    AddFace(mesh, y, {0, 1, 0}, z, x);
    AddFace(mesh, -y, {0, -1, 0}, x, z);
    AddFace(mesh, z, {0, 0, 1}, x, y);
    AddFace(mesh, -z, {0, 0, -1}, y, x);
    return mesh;
}

MeshData MakeSphere() {
    MeshData mesh;
    std::vector<detail::ProfilePoint> profile;
    detail::AppendSphereProfile(profile, 0.5f, 0.0f, 0.0f, kPi, kSphereRings);
    AddRevolution(mesh, profile);
    return mesh;
}

MeshData MakeCylinder() {
    MeshData mesh;
    // Each point is radius, y, then the outward and upward parts of the normal. Two rings are
    // enough for a straight wall: 48 triangles, and each cap adds 24.
    AddRevolution(mesh, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}});
    AddDisc(mesh, 1.0f, 0.5f, true);
    AddDisc(mesh, -1.0f, 0.5f, false);
    return mesh;
}

MeshData MakeCapsule() {
    MeshData mesh;
    std::vector<detail::ProfilePoint> profile;
    // The two hemispheres share the equator's normal, so the straight middle comes for free.
    detail::AppendSphereProfile(profile, 0.5f, 0.5f, 0.0f, kPi / 2, kSphereRings / 2);
    // This half has to come second: the band from the last ring at y = 0.5 to the first ring at y
    // = -0.5 becomes the straight wall.
    detail::AppendSphereProfile(profile, 0.5f, -0.5f, kPi / 2, kPi, kSphereRings / 2);
    AddRevolution(mesh, profile);
    return mesh;
}

MeshData MakeCone() {
    MeshData mesh;
    // The slant runs from (0.5, -0.5) up to the apex (0, 0.5): direction (-0.5, 1), so the
    // outward normal is (1, 0.5) before normalising.
    AddRevolution(mesh, {{0.0f, 0.5f, 1.0f, 0.5f}, {0.5f, -0.5f, 1.0f, 0.5f}});
    AddDisc(mesh, -0.5f, 0.5f, false);
    return mesh;
}

MeshData MakeOctahedron() {
    MeshData mesh;
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            for (int sz : {-1, 1}) {
                // Flat faces: each face gets its own three vertices so the gem facets read.
                const glm::vec3 normal = glm::normalize(glm::vec3(sx, sy, sz));
                glm::vec3 a(0.5f * sx, 0, 0), b(0, 0.5f * sy, 0), c(0, 0, 0.5f * sz);
                // The corners come out counter-clockwise only when the product of the three signs
                // is positive. For (1, 1, 1) the cross product is (0.25, 0.25, 0.25) and agrees
                // with the normal; flipping one sign reverses it, and the swap puts it right.
                if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
                const uint32_t first = AddVertex(mesh, a, normal);
                AddVertex(mesh, b, normal);
                AddVertex(mesh, c, normal);
                AddTriangle(mesh, first, first + 1, first + 2);
            }
        }
    }
    return mesh;
}

MeshData MakePlane() {
    MeshData mesh;
    AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, {0.5f, 0, 0});
    return mesh;
}

MeshData MakeQuad() {
    MeshData mesh;
    AddFace(mesh, {0, 0, 0}, {0, 0, 1}, {0.5f, 0, 0}, {0, 0.5f, 0});
    return mesh;
}

}  // namespace

// Checks run in order and the first failure is reported. A completely empty mesh passes, so
// callers that need geometry have to test for that themselves.
std::string ValidateMesh(const MeshData& mesh) {
    const size_t count = mesh.positions.size();
    if (mesh.normals.size() != count) {
        return fmt::format("{} normals for {} positions", mesh.normals.size(), count);
    }
    if (mesh.indices.size() % 3 != 0) {
        return fmt::format("{} indices is not a whole number of triangles", mesh.indices.size());
    }
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        if (mesh.indices[i] >= count) {
            return fmt::format("index {} at {} is past the {} vertices", mesh.indices[i], i, count);
        }
    }
    if (mesh.blendShapes.size() > kMaxBlendShapes) {
        return fmt::format("{} blend shapes, at most {} are supported", mesh.blendShapes.size(),
                           kMaxBlendShapes);
    }
    for (const BlendShape& shape : mesh.blendShapes) {
        if (shape.positionDeltas.size() != count) {
            return fmt::format("blend shape '{}' has {} deltas for {} vertices", shape.name,
                               shape.positionDeltas.size(), count);
        }
    }
    if (!mesh.colors.empty() && mesh.colors.size() != count) {
        return fmt::format("{} colours for {} positions", mesh.colors.size(), count);
    }
    if (mesh.subMeshes.size() > kMaxSubMeshes) {
        return fmt::format("{} sub-meshes, at most {} are supported", mesh.subMeshes.size(),
                           kMaxSubMeshes);
    }
    for (size_t i = 0; i < mesh.subMeshes.size(); ++i) {
        const SubMesh& sub = mesh.subMeshes[i];
        // The end of the run is summed in 64 bits, since two large 32-bit values could wrap to a
        // small number and pass. A run of zero indices is accepted.
        if (sub.indexCount % 3 != 0 ||
            static_cast<uint64_t>(sub.firstIndex) + sub.indexCount > mesh.indices.size()) {
            return fmt::format("sub-mesh {} (indices {}+{}) does not fit the {} indices", i,
                               sub.firstIndex, sub.indexCount, mesh.indices.size());
        }
    }
    return {};
}

std::string_view PrimitiveName(Primitive primitive) {
    return kPrimitiveNames[static_cast<size_t>(primitive)];
}

// The match is exact and case-sensitive, so "box" finds nothing.
std::optional<Primitive> PrimitiveFromName(std::string_view name) {
    for (size_t i = 0; i < kPrimitiveNames.size(); ++i) {
        if (kPrimitiveNames[i] == name) return static_cast<Primitive>(i);
    }
    return std::nullopt;
}

MeshData MakePrimitive(Primitive primitive) {
    switch (primitive) {
        case Primitive::Box:
            return MakeBox();
        case Primitive::Sphere:
            return MakeSphere();
        case Primitive::Cylinder:
            return MakeCylinder();
        case Primitive::Capsule:
            return MakeCapsule();
        case Primitive::Cone:
            return MakeCone();
        case Primitive::Octahedron:
            return MakeOctahedron();
        case Primitive::Plane:
            return MakePlane();
        case Primitive::Quad:
            return MakeQuad();
    }
    // Reached only by a value outside the enum; the result is then an empty mesh.
    return {};
}

MeshData MakeRibbon(const std::vector<glm::vec3>& centre, const std::vector<glm::vec3>& right,
                    float width) {
    MeshData mesh;
    if (centre.size() != right.size()) {
        spdlog::error("MakeRibbon: {} centre points but {} right vectors", centre.size(),
                      right.size());
        return mesh;
    }
    if (centre.size() < 2) {
        spdlog::warn("MakeRibbon: {} points, a ribbon needs at least two", centre.size());
        return mesh;
    }
    const size_t n = centre.size();
    mesh.positions.reserve(2 * n);
    mesh.normals.reserve(2 * n);
    // Three points, for example, make 6 vertices and 12 indices, which is two segments of two
    // triangles.
    mesh.indices.reserve(6 * (n - 1));
    const float half = 0.5f * width;
    // Used until a point yields a usable normal, so a ribbon that starts with repeated points
    // begins facing up.
    glm::vec3 lastNormal(0.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // Central difference inside, one-sided at the ends: smooth shading along bends.
        const glm::vec3 forward = centre[std::min(i + 1, n - 1)] - centre[i > 0 ? i - 1 : 0];
        // Left-handed world: forward × right points up.
        const glm::vec3 normal = glm::cross(forward, right[i]);
        // forward is not normalised, so its length also scales the cross product; dividing by this
        // length removes both that and the angle between the two vectors.
        const float length = glm::length(normal);
        // Repeated points or a right vector along the path give no normal; keep the last one.
        if (length > 1e-6f) lastNormal = normal / length;
        AddVertex(mesh, centre[i] - right[i] * half, lastNormal);
        AddVertex(mesh, centre[i] + right[i] * half, lastNormal);
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // Each point contributes a left vertex at an even index and a right one at the next odd
        // index, so adding 2 moves to the same side of the next point.
        const uint32_t left = 2 * i, rightSide = 2 * i + 1;
        // Counter-clockwise seen from above in the left-handed world, as every mesh winds.
        AddTriangle(mesh, left, rightSide + 2, rightSide);
        AddTriangle(mesh, left, left + 2, rightSide + 2);
    }
    return mesh;
}

}  // namespace em
