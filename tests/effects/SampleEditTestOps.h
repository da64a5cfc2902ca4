#pragma once

#include "effects/dsp/SampleEditOp.h"

// Builds an edit operation for a test in one line.
inline SampleEditOp op (int type, double start = 0.0, double end = 0.0, float value = 0.0f, int algorithm = 0)
{
    SampleEditOp o;
    o.type = type;
    o.startSec = start;
    o.endSec = end;
    o.value = value;
    o.algorithm = algorithm;
    return o;
}
