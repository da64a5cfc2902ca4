#pragma once

#include "ml/singer/SingerModelSet.h"

namespace Virodad
{
// The singing render's shared state, made once by the shell's constructor; a
// render worker keeps it alive through its own copy of the pointer. This
// build renders no singing voice, so nothing opens sessions in its models.
struct SingerRenderWorkerState
{
    SingerModelSet models;
};
} // namespace Virodad
