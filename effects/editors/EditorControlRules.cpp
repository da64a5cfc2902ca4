#include "effects/editors/EditorControlRules.h"

int limiterControlMode (bool externalSidechain, int algorithm) noexcept
{
    if (externalSidechain)
        return 2;
    return algorithm == 1 ? 0 : 1;
}

bool limiterControlShown (int group, int mode, bool bypassed) noexcept
{
    return !bypassed && (group < 0 || group == mode);
}

bool reverb2SlotAvailable (int slot, int mode, bool bypassed) noexcept
{
    if (bypassed || slot < 0 || slot > 11)
        return false;
    switch (slot)
    {
        case 5: return mode == 3 || mode == 4;
        case 7: return mode == 0;
        case 9:
        case 10: return mode == 1;
        case 11: return mode == 2;
        default: return true;
    }
}
