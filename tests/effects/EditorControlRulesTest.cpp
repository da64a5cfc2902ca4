#include "effects/editors/EditorControlRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST (EditorControlRules, LimiterModesAndBypass)
{
    EXPECT_EQ (limiterControlMode (true, 1), 2);
    EXPECT_EQ (limiterControlMode (false, 1), 0);
    EXPECT_EQ (limiterControlMode (false, 0), 1);
    EXPECT_EQ (limiterControlMode (false, 3), 1);
    EXPECT_TRUE (limiterControlShown (-1, 2, false));
    EXPECT_TRUE (limiterControlShown (1, 1, false));
    EXPECT_FALSE (limiterControlShown (0, 1, false));
    EXPECT_FALSE (limiterControlShown (2, 2, true));
}

TEST (EditorControlRules, Reverb2SlotsByMode)
{
    // Rows: modes 0..4; characters: slots 0..11.
    const char* expected[] = {"111110111000", "111110101110", "111110101001", "111111101000", "111111101000"};
    for (int mode = 0; mode < 5; ++mode)
    {
        std::string row;
        for (int slot = 0; slot < 12; ++slot)
            row += reverb2SlotAvailable (slot, mode, false) ? '1' : '0';
        EXPECT_EQ (row, expected[mode]) << mode;
    }
    EXPECT_FALSE (reverb2SlotAvailable (0, 0, true));
    EXPECT_FALSE (reverb2SlotAvailable (12, 0, false));
}
} // namespace
