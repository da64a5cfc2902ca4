// The monitor stream: a listening control client hears the master output.
// Message thread; the tap's FIFO is the only hand-off with the audio thread
// (see MonitorStreamDrainTimer).

#include "shell/AppShell.h"
#include "shell/MonitorStreamDrainTimer.h"
#include "shell/ShellControlServer.h"

// The monitor stream (shell/ops/AppShellMonitorStream.cpp): switched by the
// server's start and stop requests, described to a starting client, and
// moved to the server every 50 ms while a client listens.
void AppShell::setMonitorStreamActive (bool active)
{
    if (monitorStreamTimer != nullptr)
        monitorStreamTimer->setActive (active);
}

juce::var AppShell::describeMonitorStream() const
{
    return monitorStreamTimer != nullptr ? monitorStreamTimer->describe() : juce::var();
}

void AppShell::pumpMonitorStream()
{
    if (controlServer == nullptr || monitorStreamTimer == nullptr)
        return;
    monitorStreamTimer->pump();
}
