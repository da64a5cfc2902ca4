#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The status line and what it shows: the ready text at first, a message held
// until its time is up, then the current track's instrument and the transport;
// and the window title last set. Message thread (shell/AppShellWindow.cpp,
// ops/AppShellClockTasks.cpp, AppShellState.cpp and the operations that report there).
struct ShellStatusLineState
{
    juce::Label statusLabel;
    juce::uint32 statusHoldUntil = 0; // millisecond counter; 0: nothing held
    juce::String readyStatus{"Ready. Load plugins and MIDI to start."};
    juce::String shownInstrumentStatus; // the instrument line last shown; empty after a message
    juce::String shownTitle;
};
} // namespace Virodad
