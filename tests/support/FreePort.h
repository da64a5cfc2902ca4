#pragma once

#include <juce_core/juce_core.h>

namespace VirodadTest
{
// A loopback port nobody listens on right now, from the system's own pick:
// random ports in a fixed range collide with servers of tests running beside.
inline int freeLoopbackPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}
} // namespace VirodadTest
