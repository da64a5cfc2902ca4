/*
 * Builds the shared state on the first call and returns that same object afterwards.
 */
#include "Common/CrashReporterState.h"

namespace CrashReporter
{
ReporterState& reporterState() noexcept
{
    static ReporterState state;
    return state;
}
} // namespace CrashReporter
