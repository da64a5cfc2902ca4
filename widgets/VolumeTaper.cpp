#include "widgets/VolumeTaper.h"

#include "Common/EffectRoutines.h"

namespace Virodad::VolumeTaper
{
float positionToDb (float position, float minDb, float maxDb)
{
    return taperDbFromPosition ({minDb, maxDb, skewPoint}, position);
}

float dbToPosition (float db, float minDb, float maxDb)
{
    return taperPositionFromDb ({minDb, maxDb, skewPoint}, db);
}
} // namespace Virodad::VolumeTaper
