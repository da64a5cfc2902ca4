#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Virodad
{
// A job handed from a worker thread to the message thread, waited for with a
// time-out. The job and its result live in a shared record, so a waiter that
// gives up (time-out or exit request) leaves nothing dangling: a job that has
// not started by then never runs, and one already running finishes on its own.
//
// Returns true when the job ran to its end. On the message thread, or with no
// message manager, the job runs at once.
bool runOnMessageThreadAndWait (std::function<void()> job, int timeoutMs, const std::function<bool()>& shouldStop);
} // namespace Virodad
