#pragma once

#include "widgets/StripMeterMode.h"

// Small display choices the arrangement's intents and headers share.
namespace Virodad
{
enum class AutomationLaneSize
{
    small = 0,
    medium = 1,
    large = 2
};
} // namespace Virodad

namespace Virodad::Arrangement
{
// The ruler lane rows above the tracks.
enum class LaneRow
{
    ruler = 0,
    markers = 1,
    timeSignature = 2,
    tempo = 3,
    harmony = 4
};
} // namespace Virodad::Arrangement
