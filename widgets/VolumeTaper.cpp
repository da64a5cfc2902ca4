/*
 * Converts both ways through a GainTaper built from the same range and skewPoint, so the two
 * directions cannot drift apart.
 */
#include "widgets/VolumeTaper.h"

#include "Common/GainTaper.h"

namespace Virodad::VolumeTaper
{
float positionToDb (float position, float minDb, float maxDb)
{
    return taperDbFromPosition (GainTaper{minDb, maxDb, skewPoint}, position);
}

float dbToPosition (float db, float minDb, float maxDb)
{
    return taperPositionFromDb (GainTaper{minDb, maxDb, skewPoint}, db);
}
} // namespace Virodad::VolumeTaper
