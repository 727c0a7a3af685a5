#pragma once
// Mesh and material assets: files under content/data/ that renderers share. A mesh asset is a
// generated shape (or a compound of parts) built once at load; a material asset is one material
// every renderer naming it draws with, so recolouring the asset recolours all of them.
//
//   { "type": "MeshAsset", "generator": "Rock", "radius": 0.6, "seed": 4, "flat": true }
//   { "type": "MaterialAsset", "baseColor": "#F2C46B", "emission": [0.1, 0.08, 0, 1] }

#include <memory>
#include <string>
#include <vector>

#include "platform/content/data_asset.h"
#include "platform/render/mesh_generators.h"
#include "platform/render/renderers.h"

namespace em {

/// A mesh made by a named generator with parameters (MeshShape's fields, at the top level of
/// the file), or by merging `parts` when the generator is Compound.
class MeshAsset : public DataAsset, public MeshShape {
  public:
    /// The parts of a Compound mesh; part i's `material` picks its sub-mesh.
    std::vector<MeshPart> parts;
    /// Adds the "Crack" blend shape: weight 1/3, 2/3 and 1 show the three crack stages.
    bool crack = false;
    /// Where the cracks run; blocks with different seeds crack differently.
    uint32_t crackSeed = 1;

    static void Reflect(TypeBuilder<MeshAsset>& t);

    /// The built mesh, shared by every renderer drawing the asset. Built on first use (at load
    /// for content); an asset whose parameters cannot be built gives an empty mesh.
    const std::shared_ptr<const MeshData>& Mesh() const;
    /// Builds again from the current fields (after code changed them); renderers pick the new
    /// mesh up on their next frame. Returns the problems, empty when it built.
    std::vector<std::string> Rebuild();
    /// Refuses content whose parameters cannot be built, saying why.
    void Validate(std::vector<std::string>& problems) const override;

  private:
    mutable std::shared_ptr<const MeshData> mesh_;
};

/// One material shared by every renderer that names it in `sharedMaterials`: setting or
/// tweening its "_BaseColor" recolours all of them at once.
class MaterialAsset : public DataAsset, public Material {
  public:
    static void Reflect(TypeBuilder<MaterialAsset>& t);
};

}  // namespace em
