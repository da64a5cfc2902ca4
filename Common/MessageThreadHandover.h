#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Virodad
{
// A job handed from a worker thread to the message thread, waited for with a
// time-out. The job and its result live in a shared record, so a waiter that
// gives up (time-out or exit request) leaves nothing dangling: a job that has
// not started by then never runs, and one already running finishes on its own.
// A job runs once, from the posted message or from a message thread that
// serves waiting jobs (below), whichever comes first. When the message loop
// has ended (nothing can be posted), the job waits for such a server.
//
// Returns true when the job ran to its end. On the message thread, or with no
// message manager, the job runs at once.
bool runOnMessageThreadAndWait (std::function<void()> job, int timeoutMs, const std::function<bool()>& shouldStop);

// Message thread: runs every handed-over job that waits now. A message thread
// that waits for a worker (a window closing waits for its render) calls this
// while it waits, since the worker may itself wait for one of these jobs.
void serveMessageThreadHandovers();

// Message thread: waits until `done` is true, serving handed-over jobs
// meanwhile; false when timeoutMs (-1: no limit) ran out first.
bool waitServingMessageThreadHandovers (const std::function<bool()>& done, int timeoutMs);
} // namespace Virodad
