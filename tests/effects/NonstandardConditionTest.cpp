/*
 * Checks that reportNonstandardCondition logs one "[NONSTANDARD]" line per call, with its four
 * arguments in a fixed order, captured by a CapturingLogger.
 */
#include "effects/NonstandardCondition.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

TEST (NonstandardCondition, WritesOneLineInTheOneFormat)
{
    VirodadTest::CapturingLogger log;
    reportNonstandardCondition ("tuning_freq_out_of_range", "Tuning fork frequency out of range", "", "AppShell::show");
    // Quotes inside an argument are written as they are, without escaping, so code a'b reads
    // code='a'b'.
    reportNonstandardCondition ("a'b", "it's", "x=1 y=2", "S::m");
    const auto lines = log.linesContaining ("[NONSTANDARD]");
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "[NONSTANDARD] code='tuning_freq_out_of_range' summary='Tuning fork frequency out of range' "
                         "details='' source='AppShell::show'");
    EXPECT_EQ (lines[1], "[NONSTANDARD] code='a'b' summary='it's' details='x=1 y=2' source='S::m'");
}
