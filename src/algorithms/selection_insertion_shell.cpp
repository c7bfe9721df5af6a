/*
 * Instantiates the three sort templates over each hook policy, giving nine linkable functions.
 */
#include "algorithms/selection_insertion_shell.h"

namespace velmora {

VELMORA_DEFINE_SORT_VARIANTS(selectionsort)
VELMORA_DEFINE_SORT_VARIANTS(insertionsort)
VELMORA_DEFINE_SORT_VARIANTS(shellsort)

}  // namespace velmora
