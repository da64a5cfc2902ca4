#pragma once

#include "shell/ops/AudioSafeModeWatch.h"
#include "shell/ops/AutosaveBackups.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// The main window's project backups at the chosen interval and its audio
// safe-mode watch; the last members of the shell, so they go first. Message
// thread (shell/ops/AppShellAutosave.cpp, AppShellAudioDevice.cpp).
struct ShellAutosaveState
{
    juce::int64 lastAutosaveMs = 0; // 0: the interval clock has not started
    // Failed autosaves are told once until one succeeds again.
    bool autosaveFailureTold = false;
    AutosaveBackups autosave;
    AudioSafeModeWatch audioSafeModeWatch;
};
} // namespace Virodad
