/*
 * Picks a gem template by level from an editor-set table, tolerating levels outside it.
 */
#include "economy/gems_data.h"

#include "platform/content/reflection.h"

#include <algorithm>

#include "platform/core/log.h"

namespace em {

TemplateRef GemsData::GetGem(int l) const {
    if (_gems.empty()) {
        Log::Error("GemsData '" + std::string(Name()) + "' holds no gem templates", this);
        return {};
    }
    // With three templates last is 2, so level 5 gives index 2 and level -1 index 0.
    const int last = static_cast<int>(_gems.size()) - 1;
    return _gems[static_cast<size_t>(std::clamp(l, 0, last))];
}

void GemsData::Reflect(TypeBuilder<GemsData>& t) {
    t.Field("_gems", &GemsData::_gems);
}

}  // namespace em
