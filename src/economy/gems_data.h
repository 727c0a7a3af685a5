#pragma once
// The gem models a mined block group releases, by tool level.
//
//   {"type": "GemsData", "_gems": [{"template": "templates/gem_0.json"}, ...]}

#include <vector>

#include "platform/content/data_asset.h"
#include "platform/content/template_ref.h"

namespace em {

template <class T>
class TypeBuilder;

class GemsData : public DataAsset {
  public:
    static void Reflect(TypeBuilder<GemsData>& t);
    /// Gem templates ordered by gem level, lowest first; editor-set.
    std::vector<TemplateRef> _gems;

    /// The template for level `l`: the last one for levels beyond the table, the first for a
    /// negative level; an empty link (logged) when the table is empty.
    TemplateRef GetGem(int l) const;
};

}  // namespace em
