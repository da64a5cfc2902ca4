/*
 * Tells black keys from white ones and widens a note range until it starts and ends on white keys
 * and holds at least four of them.
 */
#include "effects/editors/KeyRange.h"

#include <algorithm>

bool isBlackKey (int note) noexcept
{
    // The second modulo lifts a negative remainder: -1 becomes 11, a white key.
    switch (((note % 12) + 12) % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

namespace
{
int whiteKeysBetween (int low, int high) noexcept
{
    int count = 0;
    for (int n = low; n <= high; ++n)
        count += isBlackKey (n) ? 0 : 1;
    return count;
}
} // namespace

WidenedKeyRange widenKeyRange (int low, int high) noexcept
{
    low = std::clamp (low, 0, 127);
    high = std::clamp (high, 0, 127);
    while (low > 0 && isBlackKey (low))
        --low;
    while (high < 127 && isBlackKey (high))
        ++high;
    // From 60..60, low goes to 59, high to 62, then low to 57; that makes four white keys, so high
    // stays.
    while (whiteKeysBetween (low, high) < 4)
    {
        const int before = low, beforeHigh = high;
        if (low > 0)
            do
                --low;
            while (low > 0 && isBlackKey (low));
        if (whiteKeysBetween (low, high) < 4 && high < 127)
            do
                ++high;
            while (high < 127 && isBlackKey (high));
        if (low == before && high == beforeHigh)
            break;
    }
    return {low, high, whiteKeysBetween (low, high)};
}
