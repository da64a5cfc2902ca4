/*
 * Turns stored division codes into beats per cycle and LFO rates. The codes are labels, not
 * numbers to calculate with, so each is looked up in a switch.
 */
#include "Common/SyncDivision.h"

namespace Virodad
{
float syncDivisionBeats (std::int32_t divisionCode) noexcept
{
    switch (divisionCode)
    {
    case 1:
        return 16.0f;
    case 2:
        return 8.0f;
    case 3:
    case 4:
        return 4.0f;
    case 8:
        return 2.0f;
    case 32:
        return 0.5f;
    case 64:
        return 0.25f;
    case 128:
        return 0.125f;
    case -1:
        return 32.0f;
    case -2:
        return 64.0f;
    case -3:
        return 128.0f;
    case -4:
        return 256.0f;
    // Code 16 is valid and lands here for its one beat, as do invalid codes.
    default:
        return 1.0f;
    }
}

bool isValidSyncDivision (std::int32_t divisionCode) noexcept
{
    switch (divisionCode)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
    case -1:
    case -2:
    case -3:
    case -4:
        return true;
    default:
        return false;
    }
}

double tempoSyncRateHz (std::int32_t divisionCode, float bpm) noexcept
{
    // At 120 bpm code 8 gives (120 / 60) / 2 = 1 Hz. The divisor is never zero.
    return (double)((bpm / 60.0f) / syncDivisionBeats (divisionCode));
}

std::int32_t readableSyncDivision (std::int32_t divisionCode) noexcept
{
    // 3 passes the validity check, so it has to be replaced before it.
    if (divisionCode == 3)
        return 4;
    return isValidSyncDivision (divisionCode) ? divisionCode : 8;
}
} // namespace Virodad
