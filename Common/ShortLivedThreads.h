#pragma once

#include <functional>

namespace Virodad
{
// Threads of their own for short work that must not hold its caller (a
// network request), counted while they run so that a process about to end
// can wait for them: the TLS library tears itself down in the exit handlers,
// and a thread still inside it then crashes the exit.
namespace ShortLivedThreads
{
void launch (std::function<void()> work);
// Waits up to timeoutMs for every launched thread to finish its work; true
// when none is left. Past the time-out the process ends as it would have.
bool waitForAll (int timeoutMs);
} // namespace ShortLivedThreads
} // namespace Virodad
