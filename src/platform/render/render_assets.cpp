/*
 * Describes shapes, mesh assets and material assets to reflection, and turns a mesh asset's fields
 * into geometry. Mesh, Rebuild and Validate all run BuildMesh on the current fields and keep the
 * result in mesh_. They differ in when they build and in where problems go: the log, the return
 * value or the caller's list.
 */
#include "platform/render/render_assets.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"

namespace em {
namespace {

// The shape's fields sit at the top level of a mesh asset, of each of its parts, and of a plain
// shape value alike.
template <class T>
void ShapeFields(TypeBuilder<T>& t) {
    t.Field("generator", &MeshShape::generator)
        .Field("size", &MeshShape::size)
        .Field("bevel", &MeshShape::bevel)
        .Field("radius", &MeshShape::radius)
        .Field("height", &MeshShape::height)
        .Field("tube", &MeshShape::tube)
        .Field("depth", &MeshShape::depth)
        .Field("segments", &MeshShape::segments, {3, 128})
        .Field("rings", &MeshShape::rings, {0, 64})
        .Field("points", &MeshShape::points)
        .Field("seed", &MeshShape::seed)
        .Field("roughness", &MeshShape::roughness)
        .Field("detail", &MeshShape::detail, {0, 4})
        .Field("flat", &MeshShape::flat)
        .Field("color", &MeshShape::color);
}

template <class T>
void MaterialFields(TypeBuilder<T>& t) {
    t.Field("baseColor", &Material::baseColor)
        .Field("emission", &Material::emission)
        .Field("transparent", &Material::transparent)
        .Field("additive", &Material::additive);
}

}  // namespace

void MeshShape::Reflect(TypeBuilder<MeshShape>& t) {
    ShapeFields(t);
}

void MeshPart::Reflect(TypeBuilder<MeshPart>& t) {
    ShapeFields(t);
    t.Field("position", &MeshPart::position)
        .Field("rotation", &MeshPart::rotation)
        .Field("scale", &MeshPart::scale)
        .Field("material", &MeshPart::material);
}

void MeshAsset::Reflect(TypeBuilder<MeshAsset>& t) {
    ShapeFields(t);
    t.Field("parts", &MeshAsset::parts)
        .Field("crack", &MeshAsset::crack)
        .Field("crackSeed", &MeshAsset::crackSeed)
        .Operation("Rebuild", &MeshAsset::Rebuild);
}

// Once mesh_ is set, changed fields show only after Rebuild or Validate. The reference is to mesh_
// itself, so copy the pointer to keep a mesh across a rebuild.
const std::shared_ptr<const MeshData>& MeshAsset::Mesh() const {
    if (!mesh_) {
        std::vector<std::string> problems;
        mesh_ =
            std::make_shared<const MeshData>(BuildMesh(*this, parts, crack, crackSeed, problems));
        // Logged once, not on each call: mesh_ is non-null even when the build reported problems,
        // so later calls skip this block.
        for (const std::string& p : problems)
            Log::Warning(fmt::format("mesh asset '{}': {}", Name(), p));
    }
    return mesh_;
}

std::vector<std::string> MeshAsset::Rebuild() {
    std::vector<std::string> problems;
    // Swaps the pointer and leaves the old MeshData untouched, so whoever still holds it keeps a
    // complete mesh.
    mesh_ = std::make_shared<const MeshData>(BuildMesh(*this, parts, crack, crackSeed, problems));
    return problems;
}

void MeshAsset::Validate(std::vector<std::string>& problems) const {
    std::vector<std::string> own;
    // Fills the mutable cache from a const method, so a later Mesh() neither builds again nor logs
    // these problems.
    mesh_ = std::make_shared<const MeshData>(BuildMesh(*this, parts, crack, crackSeed, own));
    for (std::string& p : own)
        problems.push_back(fmt::format("MeshAsset '{}': {}", Name(), p));
}

void MaterialAsset::Reflect(TypeBuilder<MaterialAsset>& t) {
    MaterialFields(t);
}

}  // namespace em
