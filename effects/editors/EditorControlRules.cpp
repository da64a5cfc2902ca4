/*
 * Answers two separate questions for a reverb editor: whether a slot is usable in a mode, and
 * which number or pair of numbers a percentage stands for. Both are switches over slot and mode
 * and touch no shared state. The conversion does not ask about availability, so a caller that
 * cares checks that first.
 */
#include "effects/editors/EditorControlRules.h"

#include <juce_core/juce_core.h>

#include <cmath>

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

Reverb2PercentValues reverb2ValuesFromPercent (int type, int mode, float percent) noexcept
{
    // q stays unclamped, so a percentage outside 0..100 runs past a linear range. The square and
    // the power of 300 use limited, because a negative q would make the square climb again.
    const float q = percent / 100.0f, limited = juce::jlimit (0.0f, 1.0f, q);
    Reverb2PercentValues r;
    auto one = [&r] (float v) { r = {1, {v, 0.0f}}; };
    auto two = [&r] (float a, float b) { r = {2, {a, b}}; };
    switch (type)
    {
        case 0:
            // Modes 0, 1, 2 and 4 give 0.5..5, mode 3 gives 1..8. Other modes jump from exactly 0
            // at 0% to just above 0.02, then rise by powers: 50% gives about 0.63, 100% gives 20.
            if (mode == 0 || mode == 1 || mode == 2 || mode == 4)
                one (q * 4.5f + 0.5f);
            else if (mode == 3)
                one (7.0f * q + 1.0f);
            else
                one (q <= 0.0f ? 0.0f : 0.02f * std::pow (1000.0f, q));
            break;
        case 1:
            one (mode == 4 ? 0.99f * q : mode == 3 ? 7.0f * q + 1.0f : 19.7f * limited * limited + 0.3f);
            break;
        case 2: one (q); break;
        case 3:
            switch (mode)
            {
                case 0: two (1.0f - q, 18000.0f * q + 2000.0f); break;
                case 1: two (1.0f - q, 9000.0f * q + 1000.0f); break;
                case 2: two (1.0f - q, q); break;
                case 3: two (1.0f - q, 22020.0f * q + 1500.0f); break;
                default: one (1.0f - q); break;
            }
            break;
        case 4:
            if (mode == 1)
                one (0.75f * q);
            else if (mode == 0 || mode == 2)
                one (0.4f * q + 0.4f);
            else if (mode == 3)
                two (10.0f * (q - 0.5f), 10.0f * (q - 0.5f));
            else if (mode == 4)
                two (0.99f * q, 0.99f * q);
            break;
        case 5:
            // Modes 0 to 2 match neither branch, so count stays 0.
            if (mode == 3)
                one (80.0f * q + 20.0f);
            else if (mode == 4)
                one (100.0f * q);
            break;
        case 6: one (q); break;
        case 7: one (mode == 3 || mode == 4 ? 0.7f * q : q); break;
        case 8: one (0.02f * std::pow (300.0f, limited)); break;
        case 9:
        case 10:
        case 11: one (q); break;
        default: break;
    }
    return r;
}
