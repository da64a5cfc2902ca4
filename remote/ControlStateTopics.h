#pragma once

// The state topics control clients subscribe to, each value built only while
// some client subscribed to its topic. Message thread.
#include "remote/ControlCommandHost.h"
#include "remote/ControlSnapshots.h"

namespace Virodad
{
// What the transport document reads besides the state, from the host.
TransportFacts transportFactsOf (ControlCommandHost& host);

// "transport.state", "track.focus", "host.state" and "mixer.state", in this order.
void publishControlStateEvents (ControlCommandHost& host);
// "project.state": the project's information.
void publishProjectState (ControlCommandHost& host);
} // namespace Virodad
