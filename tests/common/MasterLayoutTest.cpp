/*
 * Checks that layout ids 0 to 4 pass unchanged and that values outside, the int extremes included,
 * become 0.
 */
#include "Common/MasterLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (MasterLayout, KeepsKnownIdsAndFallsBackToStereo)
{
    for (int id = 0; id <= 4; ++id)
        EXPECT_EQ (Virodad::sanitizeMasterLayout (id), id);

    for (const int id : {-1, 5, 99, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ (Virodad::sanitizeMasterLayout (id), 0) << id;
}
} // namespace
