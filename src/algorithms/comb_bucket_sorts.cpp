#include "algorithms/comb_bucket_sorts.h"

namespace velmora {

VELMORA_DEFINE_SORT_VARIANTS(combsort)
VELMORA_DEFINE_SORT_VARIANTS(bucketsort)

}  // namespace velmora
