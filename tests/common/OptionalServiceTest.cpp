/*
 * Checks that a service with no function set can still be called and gives its return type's
 * default value, and that it passes calls on once a function is assigned.
 */
#include "Common/OptionalService.h"

#include <gtest/gtest.h>

#include <string>

namespace Virodad
{
TEST (OptionalService, AnUnsetServiceDoesNothingAndGivesTheDefault)
{
    OptionalService<void (int)> unsetAction;
    OptionalService<bool()> unsetQuery;
    OptionalService<std::string (int)> unsetText = nullptr;
    EXPECT_FALSE (unsetAction);
    unsetAction (3); // no throw, no end of the program
    EXPECT_FALSE (unsetQuery());
    EXPECT_EQ (unsetText (1), "");

    int seen = 0;
    OptionalService<void (int)> action = [&seen] (int value) { seen = value; };
    OptionalService<int (int, int)> sum = [] (int a, int b) { return a + b; };
    EXPECT_TRUE (action);
    action (7);
    EXPECT_EQ (seen, 7);
    EXPECT_EQ (sum (2, 3), 5);
    // Assigning null takes the function away again, so the call with 9 leaves seen at 7.
    action = nullptr;
    action (9);
    EXPECT_EQ (seen, 7);
}
} // namespace Virodad
