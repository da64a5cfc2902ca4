#pragma once

// Which keyboards the pitch effect's editor draws for its note mappings: the
// source range alone, both ranges apart, or one keyboard spanning both when
// at most three white keys lie between them. Plain values, any thread.

#include "effects/editors/KeyRange.h"

#include <vector>

struct PitchMapping
{
    int source = 60, target = 60;
    bool noTarget = false;
};

struct PitchKeyboards
{
    int count = 1;
    WidenedKeyRange first, second{60, 67, 5};
};

PitchKeyboards pitchEffectKeyRanges (const std::vector<PitchMapping>& mappings);
