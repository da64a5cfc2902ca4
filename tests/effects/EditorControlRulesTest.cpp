/*
 * Pins two rules for the reverb2 editor controls as tables: which slots exist in each mode, and
 * which parameter values a percentage stands for. Both rules are called as plain functions with
 * numbers, with no editor or processor involved.
 */
#include "effects/editors/EditorControlRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <string>

namespace
{
TEST (EditorControlRules, Reverb2SlotsByMode)
{
    // Rows: modes 0..4; characters: slots 0..11.
    const char* expected[] = {"111110111000", "111110101110", "111110101001", "111111101000", "111111101000"};
    // Each mode's answers are joined into one string, so a failure shows the whole row of slots at
    // once.
    for (int mode = 0; mode < 5; ++mode)
    {
        std::string row;
        for (int slot = 0; slot < 12; ++slot)
            row += reverb2SlotAvailable (slot, mode, false) ? '1' : '0';
        EXPECT_EQ (row, expected[mode]) << mode;
    }
    // Slot 0 is available in mode 0 by the table, yet refused once the last argument is true. Slot
    // 12 lies just past the last slot.
    EXPECT_FALSE (reverb2SlotAvailable (0, 0, true));
    EXPECT_FALSE (reverb2SlotAvailable (12, 0, false));
}

TEST (EditorControlRules, Reverb2PercentagesMapByTypeAndMode)
{
    struct Case
    {
        int type, mode;
        float percent;
        std::vector<float> values;
    };
    // In the notes q is percent / 100. Limits differ by type: 130 % passes as 1.3 for type 2,
    // while type 8 treats 150 % as 100 % and gives 0.02 x 300 = 6. One percentage can set two
    // values, and an empty list means it sets none.
    const Case cases[]{
        {0, 1, 50, {2.75f}},         // q x 4.5 + 0.5
        {0, 4, 100, {5.0f}},         //
        {0, 3, 50, {4.5f}},          // 7q + 1
        {0, 7, 50, {0.6324555f}},    // an unknown mode: 0.02 x 1000^q
        {0, 7, 0, {0.0f}},           //
        {1, 0, 200, {20.0f}},        // 19.7 x clamp(q)^2 + 0.3: limited
        {1, 0, -50, {0.3f}},         //
        {1, 4, 50, {0.495f}},        //
        {2, 0, 130, {1.3f}},         // q as is
        {3, 0, 25, {0.75f, 6500.0f}},
        {3, 1, 25, {0.75f, 3250.0f}},
        {3, 2, 25, {0.75f, 0.25f}},
        {3, 3, 25, {0.75f, 7005.0f}},
        {3, 4, 25, {0.75f}},
        {4, 3, 20, {-3.0f, -3.0f}},
        {4, 4, 100, {0.99f, 0.99f}},
        {4, 0, 50, {0.6f}},
        {5, 3, 50, {60.0f}},
        {5, 4, 50, {50.0f}},
        {5, 0, 50, {}},              // no such slot in that mode
        {7, 3, 50, {0.35f}},
        {7, 1, 50, {0.5f}},
        {8, 2, 150, {6.0f}},         // 0.02 x 300^clamp(q)
        {8, 2, 0, {0.02f}},
        {11, 2, 40, {0.4f}},
        {12, 0, 50, {}},             // types above 11 are ignored
    };
    for (const auto& c : cases)
    {
        const auto r = reverb2ValuesFromPercent (c.type, c.mode, c.percent);
        // The count must match before the loop, which would otherwise read past the end of the
        // expected values.
        ASSERT_EQ (r.count, (int)c.values.size()) << c.type << "/" << c.mode;
        for (int i = 0; i < r.count; ++i)
            EXPECT_NEAR (r.values[i], c.values[(size_t)i], 1e-4f * std::max (1.0f, std::abs (c.values[(size_t)i])))
                << c.type << "/" << c.mode << " value " << i;
    }
}
} // namespace
