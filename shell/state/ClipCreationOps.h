#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// New clips at a beat: the track that takes one, the clip made in one undo step, the
// clip shown once made (clip creation, MIDI import, the piano roll's first notes).
struct ShellClipCreationOps
{
    // Clip creation's parts (shell/ops/AppShellClipCreation.cpp).
    static Track* creationTrack (const AppShell& shell, int trackIndex, int kind);
    static juce::int64 createClipAtBeat (AppShell& shell, int trackIndex, int kind, double start, double length, const juce::String& name);
    static void showCreatedClip (AppShell& shell, int trackIndex, TrackContent& clip);
    static void addClipOnTrack (AppShell& shell, int trackIndex);
};
