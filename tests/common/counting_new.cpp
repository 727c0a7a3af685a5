// The test program counts its heap allocations (measure/alloc_counter.h).
#include "measure/counting_new.h"
