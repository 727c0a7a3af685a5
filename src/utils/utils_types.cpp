#include "utils/utils_types.h"

#include "platform/content/content.h"

namespace em {

void RegisterUtilsTypes() {}

}  // namespace em
