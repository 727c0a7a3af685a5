/*
 * Turns shape descriptions into finished triangle meshes, alone or merged from several parts.
 * BuildMesh drives the work: GenerateShape checks the parameters, runs one shape builder, corrects
 * the winding, optionally flattens the shading and paints the result; parts of a Compound are then
 * placed, tinted again and merged by material. Cracks are added after that, and ValidateMesh has
 * the last word. Builders may emit corners in either order but must supply outward normals,
 * because FixWinding orients the triangles by them. Problems travel as text: an empty string means
 * success, and a failed build returns an empty mesh.
 */
#include "platform/render/mesh_generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/render/mesh_building.h"

namespace em {
namespace {

using detail::AddTriangle;
using detail::AddVertex;
using detail::AppendSphereProfile;
using detail::AroundY;
using detail::kPi;
using detail::ProfilePoint;

// MeshGeneratorName indexes this by the enum's numeric value, so the order has to follow
// MeshGenerator.
constexpr std::array<std::string_view, 13> kGeneratorNames = {
    "Box",   "RoundedBox", "Cylinder", "Cone", "Sphere", "Capsule", "Torus",
    "Wedge", "Extrude",    "Lathe",    "Rock", "Gem",    "Compound"};

// Corners must follow each other around the quad, in either direction. The split runs from a to c,
// so a zigzag order would give two overlapping triangles.
void AddQuad(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

// Generators place triangles by their corners and give each vertex its outward normal; the
// winding is then set from the normals, so no generator has to get the corner order right.
void FixWinding(MeshData& mesh) {
    // Compares the geometric normal of each triangle with the sum of its corner normals and swaps
    // two corners when they oppose. Normals therefore have to be in place for every indexed
    // vertex. A triangle without area gives a dot product of 0 and is left alone.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a],
                                          mesh.positions[c] - mesh.positions[a]);
        const glm::vec3 wanted = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(face, wanted) < 0.0f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

// Area-weighted average of the faces around each vertex.
void ComputeSmoothNormals(MeshData& mesh) {
    // The cross product's length is twice the triangle's area, so adding it unnormalised does the
    // weighting. Only triangles that share a vertex index are blended, and their winding must
    // already be right, or opposing faces would cancel out.
    std::vector<glm::vec3> sum(mesh.positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a],
                                          mesh.positions[c] - mesh.positions[a]);
        sum[a] += face;
        sum[b] += face;
        sum[c] += face;
    }
    mesh.normals.resize(mesh.positions.size());
    for (size_t v = 0; v < sum.size(); ++v) {
        const float length = glm::length(sum[v]);
        // A vertex used by no triangle, or whose faces cancel, points up rather than dividing by
        // zero.
        mesh.normals[v] = length > 1e-12f ? sum[v] / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

// --- Surfaces of revolution -------------------------------------------------------------------

glm::vec3 SafeNormal(glm::vec3 v, glm::vec3 fallback) {
    // The comparison is also false for a NaN length, so such a vector takes the fallback as well.
    const float length = glm::length(v);
    return length > 1e-9f ? v / length : fallback;
}

// Rings of the profile turned around y; the seam vertex is repeated so normals stay smooth.
// Triangles that would collapse on the axis (radius 0) are left out.
void Revolve(MeshData& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    // One vertex more than there are segments: with 24 segments, vertices 0 and 24 share a
    // position but close different quads.
    const uint32_t ringSize = static_cast<uint32_t>(segments) + 1;
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float angle = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            AddVertex(mesh, AroundY(p.radius, p.y, angle),
                      SafeNormal(AroundY(p.normalOut, p.normalUp, angle), {0, 1, 0}));
        }
    }
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = first + static_cast<uint32_t>(k) * ringSize + j;
            const uint32_t b = a + ringSize;
            // The upper triangle of each cell needs width on ring k and the lower one needs it on
            // ring k + 1. A profile point on the axis thus loses one triangle per segment in each
            // band that touches it, and two neighbouring points on the axis produce nothing.
            if (profile[k + 1].radius > 0.0f) AddTriangle(mesh, a, b, b + 1);
            if (profile[k].radius > 0.0f) AddTriangle(mesh, a, b + 1, a + 1);
        }
    }
}

// Both facings emit the same corner order and differ only in their normal; FixWinding later turns
// the triangles of whichever disc came out reversed.
void AddDisc(MeshData& mesh, float y, float radius, bool facingUp, int segments) {
    const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    const uint32_t centre = AddVertex(mesh, {0.0f, y, 0.0f}, normal);
    for (int j = 0; j <= segments; ++j) {
        const float angle = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        AddVertex(mesh, AroundY(radius, y, angle), normal);
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
        AddTriangle(mesh, centre, centre + 1 + j, centre + 2 + j);
}

// --- Boxes --------------------------------------------------------------------------------------

void AddFlatQuad(MeshData& mesh, glm::vec3 normal, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                 glm::vec3 d) {
    // The four vertices belong to this quad alone, so its normal is not blended with that of
    // adjoining faces.
    const uint32_t first = AddVertex(mesh, a, normal);
    AddVertex(mesh, b, normal);
    AddVertex(mesh, c, normal);
    AddVertex(mesh, d, normal);
    AddQuad(mesh, first, first + 1, first + 2, first + 3);
}

MeshData MakeBox(glm::vec3 size) {
    MeshData mesh;
    const glm::vec3 h = 0.5f * size;
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x).
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = sign;
            std::array<glm::vec3, 4> corners;
            // Read in pairs, these walk round the face: (-1, -1), (1, -1), (1, 1), (-1, 1), the
            // ring order AddQuad needs. The walk is the same for both signs, so one of each pair
            // of opposite faces is wound backwards until FixWinding runs.
            const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                corners[i][axis] = sign * h[axis];
                corners[i][u] = us[i] * h[u];
                corners[i][v] = vs[i] * h[v];
            }
            AddFlatQuad(mesh, normal, corners[0], corners[1], corners[2], corners[3]);
        }
    }
    return mesh;
}

// Coordinates along one edge of a rounded box's face: the flat middle as one span, and `rings`
// steps over each rounded end, spaced so their normals turn by equal angles (each face covers
// the first 45 degrees of the round; the neighbouring face covers the rest).
std::vector<float> RoundedCoordinates(float half, float bevel, int rings) {
    std::vector<float> coords;
    // Half 0.5, bevel 0.1 and 2 rings give inner = 0.4 and the coordinates -0.5, -0.441, -0.4,
    // 0.4, 0.441, 0.5, because tan(22.5°) is about 0.414.
    const float inner = half - bevel;
    for (int i = rings; i >= 0; --i)
        coords.push_back(-inner - bevel * std::tan(0.25f * kPi * static_cast<float>(i) / rings));
    for (int i = 0; i <= rings; ++i) {
        const float c = inner + bevel * std::tan(0.25f * kPi * static_cast<float>(i) / rings);
        // When the bevel is half the size, inner is 0 and both loops produce the same middle
        // coordinate; skipping the second one avoids a row of quads with no width.
        if (c > coords.back() + 1e-6f) coords.push_back(c);
    }
    return coords;
}

// One ring: a chamfered box whose vertices are the faces' inner corners, each with its face's
// normal. The faces are flat; a chamfer strip between two faces and a corner triangle between
// three blend their normals, so the edges still shade round. 24 vertices, 44 triangles (the
// general grid below would take 108 for the same look).
MeshData MakeChamferedBox(glm::vec3 size, float bevel) {
    MeshData mesh;
    const glm::vec3 h = 0.5f * size;
    const glm::vec3 inner = h - glm::vec3(bevel);
    // The vertex of face (axis, sign) at the inner corner with signs su, sv on its other axes.
    const auto corner = [&](int axis, float sign, float su, float sv) {
        // The formula has to mirror the nesting of the loops that add the vertices: axis, then
        // sign, su and sv, each from -1 to 1. Face +y at su = -1, sv = 1 is 8 + 4 + 0 + 1 = 13. It
        // also assumes that the mesh starts empty.
        return static_cast<uint32_t>(axis * 8 + (sign > 0 ? 4 : 0) + (su > 0 ? 2 : 0) +
                                     (sv > 0 ? 1 : 0));
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (const float sign : {-1.0f, 1.0f}) {
            for (const float su : {-1.0f, 1.0f}) {
                for (const float sv : {-1.0f, 1.0f}) {
                    glm::vec3 p, n(0.0f);
                    p[axis] = sign * h[axis];
                    // Pulled in by the bevel on both side axes, which leaves room between
                    // neighbouring faces for the chamfer strips.
                    p[u] = su * inner[u];
                    p[v] = sv * inner[v];
                    n[axis] = sign;
                    AddVertex(mesh, p, n);
                }
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        for (const float sign : {-1.0f, 1.0f}) {
            AddQuad(mesh, corner(axis, sign, -1, -1), corner(axis, sign, 1, -1),
                    corner(axis, sign, 1, 1), corner(axis, sign, -1, 1));
            // The strip along the edge towards face (u, su), for each su; face u's own axes
            // are (u + 1, u + 2) = (v, axis).
            for (const float su : {-1.0f, 1.0f}) {
                // Handling only the u side of each face visits every one of the 12 edges once; the
                // edges on the v side are reached from the neighbouring axis. The first two
                // corners lie on this face and the last two on face u, running back the other way
                // so that the quad does not cross itself.
                AddQuad(mesh, corner(axis, sign, su, -1), corner(axis, sign, su, 1),
                        corner(u, su, 1, sign), corner(u, su, -1, sign));
            }
        }
    }
    // Corner triangles: one vertex from each of the three faces meeting there.
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            for (const float sz : {-1.0f, 1.0f}) {
                // All three calls name the same box corner. The signs rotate because each face
                // lists its side axes cyclically: x has (y, z), y has (z, x) and z has (x, y).
                AddTriangle(mesh, corner(0, sx, sy, sz), corner(1, sy, sz, sx),
                            corner(2, sz, sx, sy));
            }
        }
    }
    return mesh;
}

MeshData MakeRoundedBox(glm::vec3 size, float bevel, int rings) {
    // A single ring needs no grid, so the cheaper chamfered form replaces it.
    if (rings == 1) return MakeChamferedBox(size, bevel);
    MeshData mesh;
    const glm::vec3 h = 0.5f * size;
    const glm::vec3 inner = h - glm::vec3(bevel);
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const std::vector<float> cu = RoundedCoordinates(h[u], bevel, rings);
        const std::vector<float> cv = RoundedCoordinates(h[v], bevel, rings);
        for (float sign : {-1.0f, 1.0f}) {
            const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
            for (float pu : cu) {
                for (float pv : cv) {
                    glm::vec3 p(0.0f);
                    p[axis] = sign * h[axis];
                    p[u] = pu;
                    p[v] = pv;
                    // The core is the nearest point of the box shrunk by the bevel; stepping the
                    // bevel out from it along n puts the vertex on the rounded surface. On the
                    // flat middle p and core differ along one axis only, so n is the plain face
                    // normal. Along that axis they are always a bevel apart, so with the positive
                    // bevel CheckShape demands, normalize never gets a zero vector.
                    const glm::vec3 core = glm::clamp(p, -inner, inner);
                    const glm::vec3 n = glm::normalize(p - core);
                    AddVertex(mesh, core + n * bevel, n);
                }
            }
            // Vertices were added with pv running fastest, so stepping by one row moves along u.
            // With 2 rings and a flat middle each face is a grid of 6 by 6 vertices and 50
            // triangles.
            const uint32_t rowSize = static_cast<uint32_t>(cv.size());
            for (uint32_t i = 0; i + 1 < cu.size(); ++i) {
                for (uint32_t j = 0; j + 1 < rowSize; ++j) {
                    const uint32_t a = first + i * rowSize + j;
                    AddQuad(mesh, a, a + rowSize, a + rowSize + 1, a + 1);
                }
            }
        }
    }
    return mesh;
}

// A ramp that is full height at the back (-z) and falls to nothing at the front: three rectangles
// and two triangular ends, 18 vertices in all, none shared between faces.
MeshData MakeWedge(glm::vec3 size) {
    MeshData mesh;
    const glm::vec3 h = 0.5f * size;
    // Corners: back (z = -h.z) bottom and top, front (z = +h.z) bottom; left and right.
    const glm::vec3 lbb(-h.x, -h.y, -h.z), rbb(h.x, -h.y, -h.z);
    const glm::vec3 lbt(-h.x, h.y, -h.z), rbt(h.x, h.y, -h.z);
    const glm::vec3 lfb(-h.x, -h.y, h.z), rfb(h.x, -h.y, h.z);
    AddFlatQuad(mesh, {0, -1, 0}, lbb, rbb, rfb, lfb);
    AddFlatQuad(mesh, {0, 0, -1}, lbb, lbt, rbt, rbb);
    // The slope runs along (0, -size.y, size.z), and (0, size.z, size.y) is at right angles to it.
    // A wedge 1 high and 2 deep gets (0, 2, 1) before normalising, mostly upwards, as a shallow
    // ramp should.
    AddFlatQuad(mesh, glm::normalize(glm::vec3(0.0f, size.z, size.y)), lbt, lfb, rfb, rbt);
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 normal(side, 0.0f, 0.0f);
        const glm::vec3 b(side * h.x, -h.y, -h.z), t(side * h.x, h.y, -h.z),
            f(side * h.x, -h.y, h.z);
        const uint32_t first = AddVertex(mesh, b, normal);
        AddVertex(mesh, t, normal);
        AddVertex(mesh, f, normal);
        AddTriangle(mesh, first, first + 1, first + 2);
    }
    return mesh;
}

// --- Extrusion ----------------------------------------------------------------------------------

float Cross2(glm::vec2 a, glm::vec2 b) {
    // Positive when b lies counter-clockwise of a, and 0 when they are parallel. For two edges
    // from one point it is twice the signed area of their triangle.
    return a.x * b.y - a.y * b.x;
}

// True only when each segment has its ends strictly on opposite sides of the other. Touching at an
// end or lying along one another counts as no crossing.
bool SegmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    const float d1 = Cross2(b - a, c - a), d2 = Cross2(b - a, d - a);
    const float d3 = Cross2(d - c, a - c), d4 = Cross2(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

// Expects a counter-clockwise triangle. Points on its border count as inside, so in Triangulate an
// outline corner touching a candidate ear blocks it.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return Cross2(b - a, p - a) >= 0 && Cross2(c - b, p - b) >= 0 && Cross2(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon; false when no ear is left (the outline
// crosses itself or is degenerate).
bool Triangulate(const std::vector<glm::vec2>& polygon, std::vector<std::array<uint32_t, 3>>& out) {
    // Holds the indices of the corners not yet cut off, in outline order. Every clip removes one
    // and adds one triangle, so n points end as n - 2 triangles. Fewer than 3 points must not
    // reach this function, because the last step reads three entries.
    std::vector<uint32_t> left(polygon.size());
    for (uint32_t i = 0; i < left.size(); ++i)
        left[i] = i;
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            // Adding the size before subtracting 1 keeps the unsigned index from wrapping below
            // zero at i = 0.
            const uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                           ic = left[(i + 1) % left.size()];
            const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if (Cross2(b - a, c - b) <= 0) continue;  // reflex or straight corner
            bool empty = true;
            // An ear may be cut only if no other remaining corner lies in it; otherwise the
            // triangle would cover ground outside the outline.
            for (uint32_t k : left) {
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(polygon[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.push_back({ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The list has just changed, so the search starts again from its first corner.
            break;
        }
        if (!clipped) return false;
    }
    out.push_back({left[0], left[1], left[2]});
    return true;
}

// The outline is taken by value because it is trimmed and perhaps reversed here. error must point
// to a string, which GenerateShape guarantees; it is written only on failure.
MeshData MakeExtrusion(std::vector<glm::vec2> outline, float depth, std::string* error) {
    MeshData mesh;
    // A closing point equal to the first is allowed and dropped.
    if (outline.size() > 3 && outline.front() == outline.back()) outline.pop_back();
    if (outline.size() < 3) {
        *error =
            fmt::format("Extrude needs an outline of at least 3 points, has {}", outline.size());
        return mesh;
    }
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        // Starting at i + 2 skips the next edge, which shares a point with edge i. For a square
        // only the pairs (0, 2) and (1, 3) are tested.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n])) {
                *error = fmt::format("Extrude outline crosses itself (edges {} and {})", i, j);
                return mesh;
            }
        }
    }
    // The sum is twice the signed area: 2 for a unit square listed counter-clockwise, -2 when
    // listed clockwise.
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i)
        area += Cross2(outline[i], outline[(i + 1) % n]);
    if (std::abs(area) < 1e-9f) {
        *error = "Extrude outline encloses no area";
        return mesh;
    }
    // Both Triangulate and the wall normals below depend on a counter-clockwise outline, so this
    // has to come before them.
    if (area < 0) std::reverse(outline.begin(), outline.end());
    std::vector<std::array<uint32_t, 3>> triangles;
    if (!Triangulate(outline, triangles)) {
        *error = "Extrude outline cannot be triangulated (does it cross itself?)";
        return mesh;
    }
    const float hz = 0.5f * depth;
    // Both caps reuse one triangulation, shifted by each cap's first vertex. The back cap
    // therefore comes out reversed, and FixWinding corrects it.
    for (const float side : {-1.0f, 1.0f}) {
        const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
        for (glm::vec2 p : outline)
            AddVertex(mesh, {p.x, p.y, side * hz}, {0.0f, 0.0f, side});
        for (const auto& t : triangles)
            AddTriangle(mesh, first + t[0], first + t[1], first + t[2]);
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        const glm::vec2 edge = b - a;
        // For a counter-clockwise outline the outside is to the right of each edge: the bottom
        // edge (1, 0) of a square gives (0, -1). Two equal points in a row have no direction and
        // take the upward fallback.
        const glm::vec3 normal = SafeNormal(glm::vec3(edge.y, -edge.x, 0.0f), {0, 1, 0});
        AddFlatQuad(mesh, normal, {a.x, a.y, -hz}, {b.x, b.y, -hz}, {b.x, b.y, hz}, {a.x, a.y, hz});
    }
    return mesh;
}

// Points are (radius, y) and have to run from top to bottom. The opposite order flips every
// normal, and FixWinding would then follow them and turn the surface inward.
MeshData MakeLathe(const std::vector<glm::vec2>& points, int segments, std::string* error) {
    MeshData mesh;
    if (points.size() < 2) {
        *error = fmt::format("Lathe needs a profile of at least 2 points, has {}", points.size());
        return mesh;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].x < 0.0f) {
            *error = fmt::format("Lathe profile point {} has a negative radius {}", i, points[i].x);
            return mesh;
        }
    }
    // Listed top to bottom, the outside is on the left of the walk in (radius, y): the normal of
    // a segment (dr, dy) is (-dy, dr). Each point takes the mean of its two segments.
    std::vector<ProfilePoint> profile;
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec2 normal(0.0f);
        const auto segmentNormal = [&](size_t from) {
            const glm::vec2 t = points[from + 1] - points[from];
            // The zero fallback lets a repeated point add nothing, so the mean comes from the
            // other segment alone. Normalising each one first gives a short and a long segment
            // equal weight.
            const glm::vec3 n = SafeNormal(glm::vec3(-t.y, t.x, 0.0f), glm::vec3(0.0f));
            return glm::vec2(n.x, n.y);
        };
        if (i > 0) normal += segmentNormal(i - 1);
        if (i + 1 < points.size()) normal += segmentNormal(i);
        // Two segments that double back cancel each other; pointing straight out is the
        // replacement. Other sums may have any length, since Revolve normalises them.
        if (glm::length(normal) < 1e-6f) normal = {1.0f, 0.0f};
        profile.push_back({points[i].x, points[i].y, normal.x, normal.y});
    }
    Revolve(mesh, profile, segments);
    // Revolve drops each triangle that would collapse on the axis, so a profile with no width
    // anywhere leaves no indices at all.
    if (mesh.indices.empty()) *error = "Lathe profile lies on the axis (every radius is 0)";
    return mesh;
}

// --- Rock ---------------------------------------------------------------------------------------

uint32_t Hash(int x, int y, int z, uint32_t seed) {
    // Plain unsigned arithmetic, which wraps in a defined way for negative coordinates too, so a
    // seed gives the same rock on every machine. Changing a constant or a step reshapes every
    // existing seed.
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    h ^= static_cast<uint32_t>(z) * 0x9E3779B1u;
    h = (h ^ (h >> 16)) * 0x85EBCA77u;
    return h ^ (h >> 13);
}

float Lattice(int x, int y, int z, uint32_t seed) {
    // Keeps the low 24 bits because a float holds each such integer exactly. The result includes
    // both 0 and 1.
    return static_cast<float>(Hash(x, y, z, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Value noise in 0..1, smooth between integer lattice points.
float ValueNoise(glm::vec3 p, uint32_t seed) {
    // floor rather than a cast, since a cast rounds towards zero and would merge the cells on
    // either side of 0 for negative positions.
    const glm::vec3 cell = glm::floor(p);
    const glm::vec3 f = p - cell;
    // Eases the blend so that its slope is 0 at the lattice points, which hides the cell borders;
    // f = 0.25 becomes 0.15625.
    const glm::vec3 s = f * f * (3.0f - 2.0f * f);
    const int x = static_cast<int>(cell.x), y = static_cast<int>(cell.y),
              z = static_cast<int>(cell.z);
    float result = 0.0f;
    for (int dz = 0; dz < 2; ++dz) {
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                // The weights of the eight cell corners add up to 1, so the result stays within
                // the 0..1 range of Lattice.
                const float w = (dx ? s.x : 1 - s.x) * (dy ? s.y : 1 - s.y) * (dz ? s.z : 1 - s.z);
                result += w * Lattice(x + dx, y + dy, z + dz, seed);
            }
        }
    }
    return result;
}

MeshData MakeRock(float radius, uint32_t seed, float roughness, int detail) {
    MeshData mesh;
    // The golden ratio, which makes these 12 points the corners of a regular icosahedron. Each
    // level of detail then splits its 20 faces in four: 80 triangles at 1 and 5,120 at 4.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& p : v)
        p = glm::normalize(p);
    std::vector<uint32_t> faces = {0, 11, 5, 0, 5,  1,  0,  1,  7,  0,  7, 10, 0, 10, 11,
                                   1, 5,  9, 5, 11, 4,  11, 10, 2,  10, 7, 6,  7, 1,  8,
                                   3, 9,  4, 3, 4,  2,  3,  2,  6,  3,  6, 8,  3, 8,  9,
                                   4, 9,  5, 2, 4,  11, 6,  2,  10, 8,  6, 7,  9, 8,  1};
    for (int level = 0; level < detail; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        const auto mid = [&](uint32_t a, uint32_t b) {
            // Two faces meet an edge from opposite ends, so the key is ordered to make (a, b) and
            // (b, a) the same. Both then share a single midpoint vertex, which keeps the surface
            // closed when it is displaced and lets ComputeSmoothNormals blend across the edge.
            const auto key = std::minmax(a, b);
            const auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            const uint32_t index = static_cast<uint32_t>(v.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < faces.size(); i += 3) {
            const uint32_t a = faces[i], b = faces[i + 1], c = faces[i + 2];
            const uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles and the middle one, all wound like their parent.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(next);
    }
    // Two octaves: broad lumps and smaller knobs. The seed also shifts the sampling point so
    // seeds that share lattice values still give different rocks.
    const glm::vec3 shift(static_cast<float>(seed % 97u) * 1.37f,
                          static_cast<float>(seed % 89u) * 0.71f, 3.1f);
    for (const glm::vec3& p : v) {
        // The octave weights add to 1, so n stays in 0..1.
        const float n = 0.65f * ValueNoise(p * 1.6f + shift, seed) +
                        0.35f * ValueNoise(p * 3.4f + shift, seed + 7u);
        // Maps n to -1..1 around the radius: roughness 0.5 with n = 0.75 gives 1.25 times the
        // radius. CheckShape's limit of 0.9 keeps r at a tenth of the radius or more, so the
        // surface cannot pass through the centre.
        const float r = radius * (1.0f + roughness * (2.0f * n - 1.0f));
        AddVertex(mesh, p * r, p);
    }
    mesh.indices = std::move(faces);
    FixWinding(mesh);  // against the sphere's normals, before they are replaced
    ComputeSmoothNormals(mesh);
    return mesh;
}

// --- Gem ----------------------------------------------------------------------------------------

MeshData MakeGem(float radius, float height, int facets) {
    MeshData mesh;
    const float top = 0.5f * height;
    // A height of 1 puts the table at 0.5, the girdle at 0.2 and the culet at -0.5.
    const float girdle = top - 0.3f * height;
    const float table = 0.55f * radius;
    const auto ring = [&](float r, float y, float turn) {
        std::vector<glm::vec3> points;
        for (int j = 0; j < facets; ++j) {
            const float angle =
                2.0f * kPi * (static_cast<float>(j) + turn) / static_cast<float>(facets);
            points.push_back(AroundY(r, y, angle));
        }
        return points;
    };
    // Half a step of turn places table corner j midway between girdle corners j and j + 1, which
    // gives the crown its alternating triangles.
    const std::vector<glm::vec3> tableRing = ring(table, top, 0.5f);
    const std::vector<glm::vec3> girdleRing = ring(radius, girdle, 0.0f);
    const glm::vec3 culet(0.0f, -top, 0.0f);
    const auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
        const uint32_t first = AddVertex(mesh, a, outward);
        AddVertex(mesh, b, outward);
        AddVertex(mesh, c, outward);
        AddTriangle(mesh, first, first + 1, first + 2);
    };
    const size_t n = static_cast<size_t>(facets);
    for (size_t j = 0; j < n; ++j) {
        // Wraps to the first corner after the last. No seam vertex is needed, as each face has its
        // own vertices.
        const size_t k = (j + 1) % n;
        face({0.0f, top, 0.0f}, tableRing[j], tableRing[k], {0, 1, 0});
        // Crown: a kite between two table corners and the girdle corner between them.
        const glm::vec3 crownOut = girdleRing[k] + tableRing[j];
        face(tableRing[j], girdleRing[j], girdleRing[k],
             glm::vec3(crownOut.x, 0.5f * radius, crownOut.z));
        face(tableRing[j], girdleRing[k], tableRing[k],
             glm::vec3(crownOut.x, 0.5f * radius, crownOut.z));
        const glm::vec3 pavilionOut = girdleRing[j] + girdleRing[k];
        face(girdleRing[j], culet, girdleRing[k], glm::vec3(pavilionOut.x, -radius, pavilionOut.z));
    }
    return mesh;
}

MeshData MakeTorus(float radius, float tube, int segments, int rings) {
    MeshData mesh;
    const uint32_t rowSize = static_cast<uint32_t>(rings) + 1;
    for (int i = 0; i <= segments; ++i) {
        const float u = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 out = AroundY(1.0f, 0.0f, u);
        for (int j = 0; j <= rings; ++j) {
            const float v = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(rings);
            // A unit vector from the tube's centre line to the surface, so it serves both as the
            // normal and as the direction of the tube offset.
            const glm::vec3 d = std::cos(v) * out + std::sin(v) * glm::vec3(0, 1, 0);
            AddVertex(mesh, out * radius + d * tube, d);
        }
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(rings); ++j) {
            // Rows go round the main ring and columns round the tube. Both loops above include
            // their end value, so the last row and column repeat the first and the + 1 steps need
            // no wrapping.
            const uint32_t a = i * rowSize + j;
            AddQuad(mesh, a, a + rowSize, a + rowSize + 1, a + 1);
        }
    }
    return mesh;
}

std::string CheckShape(const MeshShape& s) {
    const std::string_view name = MeshGeneratorName(s.generator);
    // The first test is false for NaN as well as for zero and below, and isfinite turns away
    // infinity.
    const auto positive = [&](float value, const char* field) -> std::string {
        if (value > 0.0f && std::isfinite(value)) return {};
        return fmt::format("{} needs {} > 0, has {}", name, field, value);
    };
    std::string why;
    // Only the first complaint is kept, so the order of the calls decides which one is reported.
    const auto first = [&](std::string w) {
        if (why.empty()) why = std::move(w);
    };
    switch (s.generator) {
        case MeshGenerator::Box:
        case MeshGenerator::Wedge:
        case MeshGenerator::RoundedBox:
            first(positive(std::min({s.size.x, s.size.y, s.size.z}), "every size"));
            if (s.generator == MeshGenerator::RoundedBox) {
                first(positive(s.bevel, "bevel"));
                // Exactly half is allowed: the flat middle then shrinks to nothing along that
                // axis.
                const float most = 0.5f * std::min({s.size.x, s.size.y, s.size.z});
                if (why.empty() && s.bevel > most)
                    why = fmt::format("RoundedBox bevel {} is more than half the smallest size {}",
                                      s.bevel, most);
            }
            break;
        case MeshGenerator::Cylinder:
        case MeshGenerator::Cone:
        case MeshGenerator::Capsule:
        case MeshGenerator::Gem:
            first(positive(s.radius, "radius"));
            first(positive(s.height, "height"));
            break;
        case MeshGenerator::Sphere:
        case MeshGenerator::Rock:
            first(positive(s.radius, "radius"));
            break;
        case MeshGenerator::Torus:
            first(positive(s.radius, "radius"));
            first(positive(s.tube, "tube"));
            break;
        case MeshGenerator::Extrude:
            first(positive(s.depth, "depth"));
            break;
        // Nothing to check for Lathe here: its points are checked by MakeLathe while it builds.
        // GenerateShape turns Compound away before calling this.
        case MeshGenerator::Lathe:
        case MeshGenerator::Compound:
            break;
    }
    // Applies to every generator, including those that ignore segments, such as Box. Three is the
    // fewest that enclose any volume.
    if (why.empty() && (s.segments < 3 || s.segments > 128))
        why = fmt::format("{} segments must be 3..128, is {}", name, s.segments);
    if (why.empty() && (s.rings < 0 || s.rings > 64))
        why = fmt::format("{} rings must be 1..64 (0: the generator's own), is {}", name, s.rings);
    if (why.empty() && s.generator == MeshGenerator::Rock) {
        if (s.detail < 0 || s.detail > 4)
            why = fmt::format("Rock detail must be 0..4, is {}", s.detail);
        else if (s.roughness < 0.0f || s.roughness > 0.9f)
            why = fmt::format("Rock roughness must be 0..0.9, is {}", s.roughness);
    }
    return why;
}

// --- Crack clipping -----------------------------------------------------------------------------

struct ClipVertex {
    glm::vec3 position;
    glm::vec3 normal;
    // White when the source mesh carries no colours.
    glm::vec4 color;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    // Blending two unit normals gives a shorter vector, hence the normalising.
    return {glm::mix(a.position, b.position, t), glm::normalize(glm::mix(a.normal, b.normal, t)),
            glm::mix(a.color, b.color, t)};
}

// Keeps the part of a convex polygon where dot(normal, p) - offset >= 0.
void ClipPolygon(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch,
                 glm::vec3 normal, float offset) {
    scratch.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
        // Walks the edges in order, keeping corners on the inner side and adding a point wherever
        // an edge changes side. That preserves winding and convexity, and one plane adds at most
        // one corner, so a triangle cut by three planes has at most six.
        const ClipVertex& a = polygon[i];
        const ClipVertex& b = polygon[(i + 1) % polygon.size()];
        const float da = glm::dot(normal, a.position) - offset;
        const float db = glm::dot(normal, b.position) - offset;
        if (da >= 0) scratch.push_back(a);
        // Distances 1 and -3 give t = 0.25, a quarter of the way from a to b. The two sides differ
        // here, so da - db cannot be 0.
        if ((da >= 0) != (db >= 0)) scratch.push_back(Lerp(a, b, da / (da - db)));
    }
    // The result goes back to the caller's polygon while scratch keeps the old storage for the
    // next plane, which saves allocating for each triangle.
    polygon.swap(scratch);
}

// The largest share of the bounds' half extents a box about `centre` may take and stay inside
// the surface: every vertex, edge middle and triangle middle lies at least that far out in
// the bounds' box norm (with a margin, so the core never pokes through a flat chord).
float InscribedBoxScale(const MeshData& mesh, glm::vec3 centre, glm::vec3 half) {
    const auto norm = [&](glm::vec3 p) {
        // Measures distance as a share of the bounds, where 1 is their surface. half must not
        // contain 0; AddCrackStages raises it to at least 0.0001.
        const glm::vec3 q = glm::abs(p - centre) / half;
        return std::max({q.x, q.y, q.z});
    };
    float least = 1.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[i]];
        const glm::vec3 b = mesh.positions[mesh.indices[i + 1]];
        const glm::vec3 c = mesh.positions[mesh.indices[i + 2]];
        least = std::min({least, norm(a), norm(0.5f * (a + b)), norm(0.5f * (b + c)),
                          norm(0.5f * (c + a)), norm((a + b + c) / 3.0f)});
    }
    // A box filling its bounds has 1 at each sample and yields 0.95. An octahedron is nearest at
    // its face centres, at 1/3, and yields about 0.317.
    return 0.95f * least;
}

}  // namespace

std::string_view MeshGeneratorName(MeshGenerator generator) {
    return kGeneratorNames[static_cast<size_t>(generator)];
}

MeshData GenerateShape(const MeshShape& shape, std::string* error) {
    std::string scratch;
    // Everything below writes through this one reference, so a caller may pass null for error.
    // Clearing it first matters, because its emptiness is what signals success later.
    std::string& why = error ? *error : scratch;
    why.clear();
    if (shape.generator == MeshGenerator::Compound) {
        why = "Compound is made of parts, not generated as one shape";
        return {};
    }
    why = CheckShape(shape);
    if (!why.empty()) return {};
    MeshData mesh;
    const int segments = shape.segments;
    // Here 0 asks for the default. The floors applied further down (2 for a sphere, 3 for a torus)
    // raise smaller requests to a count that still gives a solid.
    const int rings =
        shape.rings > 0 ? shape.rings : (shape.generator == MeshGenerator::RoundedBox ? 2 : 8);
    const float r = shape.radius, h = shape.height;
    switch (shape.generator) {
        case MeshGenerator::Box:
            mesh = MakeBox(shape.size);
            break;
        case MeshGenerator::RoundedBox:
            mesh = MakeRoundedBox(shape.size, shape.bevel, rings);
            break;
        case MeshGenerator::Cylinder:
            Revolve(mesh, {{r, 0.5f * h, 1.0f, 0.0f}, {r, -0.5f * h, 1.0f, 0.0f}}, segments);
            AddDisc(mesh, 0.5f * h, r, true, segments);
            AddDisc(mesh, -0.5f * h, r, false, segments);
            break;
        case MeshGenerator::Cone:
            // The side rises along (-r, h), so its outward normal is (h, r); Revolve normalises
            // it.
            Revolve(mesh, {{0.0f, 0.5f * h, h, r}, {r, -0.5f * h, h, r}}, segments);
            AddDisc(mesh, -0.5f * h, r, false, segments);
            break;
        case MeshGenerator::Sphere: {
            std::vector<ProfilePoint> profile;
            AppendSphereProfile(profile, r, 0.0f, 0.0f, kPi, std::max(rings, 2));
            Revolve(mesh, profile, segments);
            break;
        }
        case MeshGenerator::Capsule: {
            // Height of the hemisphere centres: height 2 and radius 0.5 give 0.5. If the height is
            // below twice the radius this is 0 and the shape is a sphere, taller than the height
            // asked for.
            const float straight = std::max(0.5f * h - r, 0.0f);
            const int half = std::max(rings / 2, 1);
            std::vector<ProfilePoint> profile;
            AppendSphereProfile(profile, r, straight, 0.0f, kPi / 2, half);
            AppendSphereProfile(profile, r, -straight, kPi / 2, kPi, half);
            Revolve(mesh, profile, segments);
            break;
        }
        case MeshGenerator::Torus:
            mesh = MakeTorus(r, shape.tube, segments, std::max(rings, 3));
            break;
        case MeshGenerator::Wedge:
            mesh = MakeWedge(shape.size);
            break;
        case MeshGenerator::Extrude:
            mesh = MakeExtrusion(shape.points, shape.depth, &why);
            break;
        case MeshGenerator::Lathe:
            mesh = MakeLathe(shape.points, segments, &why);
            break;
        case MeshGenerator::Rock:
            mesh = MakeRock(r, shape.seed, shape.roughness, shape.detail);
            break;
        case MeshGenerator::Gem:
            mesh = MakeGem(r, h, segments);
            break;
        case MeshGenerator::Compound:
            break;
    }
    // Extrude and Lathe can still fail after CheckShape, and may return a partly filled mesh,
    // which is dropped here.
    if (!why.empty()) return {};
    // Has to come before flat shading, which takes each normal from the corner order and would
    // point it inward on a reversed triangle.
    FixWinding(mesh);
    if (shape.flat || shape.generator == MeshGenerator::Gem) MakeFlatShaded(mesh);
    PaintMesh(mesh, shape.color);
    return mesh;
}

// Gives every triangle three vertices of its own carrying the face normal, so a 12-triangle box
// ends with 36 vertices. Colours and blend shape offsets are copied corner by corner to stay
// parallel to the positions. The input needs normals, as they are the fallback for triangles
// without area.
void MakeFlatShaded(MeshData& mesh) {
    MeshData flat;
    const size_t triangles = mesh.indices.size() / 3;
    flat.positions.reserve(3 * triangles);
    flat.normals.reserve(3 * triangles);
    const bool colored = !mesh.colors.empty();
    for (const BlendShape& shape : mesh.blendShapes)
        flat.blendShapes.push_back({shape.name, {}});
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* corner = &mesh.indices[3 * t];
        const glm::vec3 face = glm::cross(mesh.positions[corner[1]] - mesh.positions[corner[0]],
                                          mesh.positions[corner[2]] - mesh.positions[corner[0]]);
        const glm::vec3 normal = SafeNormal(face, mesh.normals[corner[0]]);
        for (int k = 0; k < 3; ++k) {
            flat.indices.push_back(AddVertex(flat, mesh.positions[corner[k]], normal));
            if (colored) flat.colors.push_back(mesh.colors[corner[k]]);
            for (size_t s = 0; s < mesh.blendShapes.size(); ++s)
                flat.blendShapes[s].positionDeltas.push_back(
                    mesh.blendShapes[s].positionDeltas[corner[k]]);
        }
    }
    // Indices keep their order, so the sub-mesh ranges still hold.
    flat.subMeshes = std::move(mesh.subMeshes);
    mesh = std::move(flat);
}

void TransformMesh(MeshData& mesh, const glm::mat4& transform) {
    const glm::mat3 linear(transform);
    // Normals need the inverse transpose to stay at right angles to a stretched surface. Scaling x
    // by 2 turns the normal (1, 1, 0) into (0.5, 1, 0), away from the stretched axis.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    for (glm::vec3& p : mesh.positions)
        p = glm::vec3(transform * glm::vec4(p, 1.0f));
    for (glm::vec3& n : mesh.normals)
        n = SafeNormal(normalMatrix * n, n);
    // Offsets are differences between positions, so they take the rotation and scale but not the
    // translation.
    for (BlendShape& shape : mesh.blendShapes) {
        for (glm::vec3& d : shape.positionDeltas)
            d = linear * d;
    }
    // A mirroring transform, such as a scale of (-1, 1, 1), reverses how corners run when seen
    // from outside; the swap restores counter-clockwise winding.
    if (glm::determinant(linear) < 0.0f) {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

void PaintMesh(MeshData& mesh, const Color& color) {
    if (mesh.colors.size() != mesh.positions.size())
        mesh.colors.assign(mesh.positions.size(), glm::vec4(1.0f));
    for (glm::vec4& c : mesh.colors)
        c *= ToVec4(color);
}

// Cuts the mesh into up to eight overlapping pieces and stores their outward moves as one blend
// shape, so raising a single weight opens three cracks in turn. A dark core box is added for the
// gaps to show. The mesh needs normals, and because the output is never sent through FixWinding,
// the winding has to be right already.
void AddCrackStages(MeshData& mesh, uint32_t seed) {
    if (mesh.positions.empty()) return;
    glm::vec3 low = mesh.positions.front(), high = low;
    for (const glm::vec3& p : mesh.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const glm::vec3 centre = 0.5f * (low + high);
    // The floor keeps a flat mesh, whose extent is 0 along one axis, from causing a division by
    // zero in InscribedBoxScale.
    const glm::vec3 half = glm::max(0.5f * (high - low), glm::vec3(1e-4f));
    const float extent = 2.0f * std::max({half.x, half.y, half.z});

    // Three planes, one across each axis in a seeded order, tilted a little and moved off the
    // centre so no two blocks crack alike.
    uint32_t state = seed * 747796405u + 2891336453u;
    // Each call advances the shared state, so the number and order of calls are part of the
    // result: one more call would change the later planes for every seed.
    const auto random = [&] {  // -1..1
        state = state * 747796405u + 2891336453u;
        const uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
        return static_cast<float>((word >> 8) & 0xFFFFu) / 32767.5f - 1.0f;
    };
    std::array<int, 3> axes = {0, 1, 2};
    for (int i = 2; i > 0; --i) {
        // Rounds to a whole number in 0..i; the clamp guards the index against rounding at the
        // ends. Swapping keeps all three axes present, so no two planes start from the same axis.
        const int j = static_cast<int>((random() + 1.0f) * 0.5f * static_cast<float>(i) + 0.5f);
        std::swap(axes[static_cast<size_t>(i)], axes[static_cast<size_t>(std::clamp(j, 0, i))]);
    }
    // Crack k opens from weight kStart[k]; at weight w its gap is kGap * (w - kStart[k]). The
    // pieces overlap across the plane by half the distance they move before the crack shows,
    // so the surface stays whole until then.
    constexpr std::array<float, 3> kStart = {0.1f, 0.45f, 0.8f};
    const float gap = 0.12f * extent;
    std::array<glm::vec3, 3> normals;
    std::array<float, 3> offsets;
    std::array<float, 3> overlaps;
    for (size_t k = 0; k < 3; ++k) {
        glm::vec3 n(0.0f);
        n[axes[k]] = 1.0f;
        // At most a quarter as long as the main component, so each plane still runs mainly across
        // its own axis.
        n[(axes[k] + 1) % 3] = 0.25f * random();
        n[(axes[k] + 2) % 3] = 0.25f * random();
        normals[k] = glm::normalize(n);
        offsets[k] = glm::dot(normals[k], centre) + 0.2f * half[axes[k]] * random();
        // With extent 1 the gap is 0.12 and the second crack overlaps by 0.027. At weight 0.45
        // each side has moved 0.06 × 0.45 = 0.027, just enough to use that up; at weight 1 the
        // crack is 0.066 wide.
        overlaps[k] = 0.5f * gap * kStart[k];
    }

    MeshData out;
    BlendShape crack{std::string(kCrackShapeName), {}};
    const bool colored = !mesh.colors.empty();
    std::vector<SubMesh> ranges = mesh.subMeshes;
    // Treats a mesh without sub-meshes as one range over all indices, so a single loop serves both
    // cases.
    if (ranges.empty()) ranges.push_back({0, static_cast<uint32_t>(mesh.indices.size())});
    std::vector<ClipVertex> polygon, scratch;
    const auto vertex = [&](uint32_t index) {
        return ClipVertex{mesh.positions[index], mesh.normals[index],
                          colored ? mesh.colors[index] : glm::vec4(1.0f)};
    };
    // Adds position, normal, colour and offset together. Every output vertex has to go through
    // here, or the lists would differ in length and fail ValidateMesh.
    const auto emit = [&](const ClipVertex& v, glm::vec3 delta) {
        const uint32_t index = AddVertex(out, v.position, v.normal);
        out.colors.push_back(v.color);
        crack.positionDeltas.push_back(delta);
        return index;
    };
    std::vector<SubMesh> outRanges;
    for (const SubMesh& range : ranges) {
        const uint32_t start = static_cast<uint32_t>(out.indices.size());
        for (int piece = 0; piece < 8; ++piece) {
            glm::vec3 delta(0.0f);
            std::array<float, 3> sign;
            for (size_t k = 0; k < 3; ++k) {
                // Bit k of the piece number picks the side of plane k: piece 5, binary 101, is on
                // the positive side of planes 0 and 2 and the negative side of plane 1.
                sign[k] = (piece >> k) & 1 ? 1.0f : -1.0f;
                delta += sign[k] * normals[k] * (0.5f * gap);
            }
            for (uint32_t i = range.firstIndex; i + 2 < range.firstIndex + range.indexCount;
                 i += 3) {
                polygon = {vertex(mesh.indices[i]), vertex(mesh.indices[i + 1]),
                           vertex(mesh.indices[i + 2])};
                // Flipping the signs of both normal and offset selects the other side of the
                // plane, and subtracting the overlap lets the piece reach that far beyond it. A
                // triangle near a plane is therefore kept by the pieces on both sides.
                for (size_t k = 0; k < 3 && polygon.size() >= 3; ++k)
                    ClipPolygon(polygon, scratch, sign[k] * normals[k],
                                sign[k] * offsets[k] - overlaps[k]);
                if (polygon.size() < 3) continue;
                const uint32_t first = emit(polygon[0], delta);
                for (size_t v = 1; v < polygon.size(); ++v)
                    emit(polygon[v], delta);
                // Clipping leaves the polygon convex, so a fan from its first corner covers it:
                // five corners give three triangles.
                for (uint32_t v = 1; v + 1 < polygon.size(); ++v)
                    AddTriangle(out, first, first + v, first + v + 1);
            }
        }
        // The core, seen through the opening cracks: a dark box just inside the surface (one
        // for the whole mesh, in its first material).
        if (outRanges.empty()) {
            glm::vec4 mean(0.0f);
            for (uint32_t i = range.firstIndex; i < range.firstIndex + range.indexCount; ++i)
                mean += vertex(mesh.indices[i]).color;
            // The maximum avoids dividing by zero when the first range holds no indices.
            mean /= static_cast<float>(std::max(range.indexCount, 1u));
            const glm::vec4 dark(glm::vec3(mean) * 0.3f, mean.a);
            const glm::vec3 coreHalf = InscribedBoxScale(mesh, centre, half) * half;
            for (int axis = 0; axis < 3; ++axis) {
                for (const float side : {-1.0f, 1.0f}) {
                    glm::vec3 n(0.0f), u(0.0f), v(0.0f);
                    n[axis] = side;
                    u[(axis + 1) % 3] = coreHalf[(axis + 1) % 3];
                    // Carrying the side's sign in v makes u × v equal the outward normal on both
                    // faces of an axis, so the corners below are already counter-clockwise.
                    v[(axis + 2) % 3] = side * coreHalf[(axis + 2) % 3];
                    const glm::vec3 mid = centre + n * coreHalf[axis];
                    const glm::vec3 corners[4] = {mid - u - v, mid + u - v, mid + u + v,
                                                  mid - u + v};
                    uint32_t first = 0;
                    for (int c = 0; c < 4; ++c) {
                        // A zero offset keeps the core in place while the pieces move away from
                        // it.
                        const uint32_t index = emit({corners[c], n, dark}, glm::vec3(0.0f));
                        if (c == 0) first = index;
                    }
                    AddTriangle(out, first, first + 1, first + 2);
                    AddTriangle(out, first, first + 2, first + 3);
                }
            }
        }
        // Measured after the core is added, so that its triangles count towards the first range.
        outRanges.push_back({start, static_cast<uint32_t>(out.indices.size()) - start});
    }
    if (!mesh.subMeshes.empty()) out.subMeshes = std::move(outRanges);
    out.blendShapes.push_back(std::move(crack));
    mesh = std::move(out);
}

// Appends to problems without clearing it and returns an empty mesh on any failure. The size on
// entry is remembered so that entries already in the list are not taken for failures of this
// build.
MeshData BuildMesh(const MeshShape& shape, const std::vector<MeshPart>& parts, bool crack,
                   uint32_t crackSeed, std::vector<std::string>& problems) {
    const size_t problemsBefore = problems.size();
    MeshData mesh;
    if (shape.generator != MeshGenerator::Compound) {
        if (!parts.empty()) {
            problems.push_back(fmt::format("parts are only used by the Compound generator, not {}",
                                           MeshGeneratorName(shape.generator)));
            return {};
        }
        std::string why;
        mesh = GenerateShape(shape, &why);
        if (!why.empty()) {
            problems.push_back(why);
            return {};
        }
    } else {
        if (parts.empty()) {
            problems.push_back("Compound needs at least one part");
            return {};
        }
        std::vector<std::pair<int, MeshData>> built;
        int slots = 1;
        for (size_t i = 0; i < parts.size(); ++i) {
            const MeshPart& part = parts[i];
            if (part.generator == MeshGenerator::Compound) {
                problems.push_back(fmt::format("part {}: a part cannot itself be Compound", i));
                // Goes on to the next part, so one call reports every faulty part.
                continue;
            }
            if (part.material < 0 || part.material >= kMaxSubMeshes) {
                problems.push_back(fmt::format("part {}: material {} is outside 0..{}", i,
                                               part.material, kMaxSubMeshes - 1));
                continue;
            }
            std::string why;
            MeshData data = GenerateShape(part, &why);
            if (!why.empty()) {
                problems.push_back(fmt::format("part {}: {}", i, why));
                continue;
            }
            // Read from right to left: a part is scaled first, then rotated, then moved into
            // place.
            const glm::mat4 placement = glm::translate(glm::mat4(1.0f), part.position) *
                                        glm::mat4_cast(part.rotation) *
                                        glm::scale(glm::mat4(1.0f), part.scale);
            TransformMesh(data, placement);
            // GenerateShape has already applied the part's own colour; the Compound's colour is
            // multiplied on top.
            PaintMesh(data, shape.color);
            slots = std::max(slots, part.material + 1);
            built.emplace_back(part.material, std::move(data));
        }
        if (problems.size() != problemsBefore) return {};
        // Gathers the parts slot by slot so that each material's indices form one unbroken run.
        // Parts with materials 0 and 2 make three sub-meshes, the middle one empty, because
        // sub-mesh i must stay paired with material i.
        for (int slot = 0; slot < slots; ++slot) {
            const uint32_t start = static_cast<uint32_t>(mesh.indices.size());
            for (const auto& [material, data] : built) {
                if (material != slot) continue;
                // Part indices start from 0, so each is shifted by the number of vertices already
                // merged.
                const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
                mesh.positions.insert(mesh.positions.end(), data.positions.begin(),
                                      data.positions.end());
                mesh.normals.insert(mesh.normals.end(), data.normals.begin(), data.normals.end());
                mesh.colors.insert(mesh.colors.end(), data.colors.begin(), data.colors.end());
                for (uint32_t index : data.indices)
                    mesh.indices.push_back(base + index);
            }
            mesh.subMeshes.push_back({start, static_cast<uint32_t>(mesh.indices.size()) - start});
        }
        if (slots == 1) mesh.subMeshes.clear();
        // Compound never reaches the flat step in GenerateShape, so its flag is applied here to
        // the merged mesh.
        if (shape.flat) MakeFlatShaded(mesh);
    }
    // Comes after flat shading, so each cut piece inherits the final normals, and before
    // validation, so the cracked mesh is checked too.
    if (crack) AddCrackStages(mesh, crackSeed);
    if (const std::string why = ValidateMesh(mesh); !why.empty()) {
        problems.push_back(why);
        return {};
    }
    return mesh;
}

}  // namespace em
