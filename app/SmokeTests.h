#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
struct SmokeTestResult
{
    int passed = 0;
    int failed = 0;
};

// The built-in suite: nine checks of the store, the engine, the built-in
// devices and project files; one PASS or FAIL line each on standard output
// and in the log.
SmokeTestResult runSmokeTests();
} // namespace Virodad
