#pragma once
// Object pools: reusing copies of a prototype instead of creating and destroying them in play.
//
// object_pool.h   ObjectPool (Take(position[, rotation], parent), Return(object), Prewarm,
//                 counts): grows on demand, never shrinks, re-enables what it hands out again

#include "platform/pool/object_pool.h"
