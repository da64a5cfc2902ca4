/*
 * Hands out a single mutex, built on the first call; C++ makes that initialisation thread-safe.
 */
#include "effects/dsp/FftwPlanner.h"

std::mutex& fftwPlannerLock()
{
    static std::mutex m;
    return m;
}
