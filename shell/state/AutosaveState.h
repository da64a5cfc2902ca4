#pragma once

#include "shell/ops/AudioOutputChoicesCache.h"
#include "shell/ops/AudioSafeModeWatch.h"
#include "shell/ops/AutosaveBackups.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// The main window's project backups at the chosen interval, its audio
// safe-mode watch and the device's output choices, the last two renewed by a
// device change; the last members of the shell, so they go first. Message
// thread (shell/ops/AppShellAutosave.cpp, AppShellAudioDevice.cpp).
struct ShellAutosaveState
{
    juce::int64 lastAutosaveMs = 0; // 0: the interval clock has not started
    // Failed autosaves are told once until one succeeds again.
    bool autosaveFailureTold = false;
    AutosaveBackups autosave;
    AudioSafeModeWatch audioSafeModeWatch;
    AudioOutputChoicesCache outputChoices;
};
} // namespace Virodad
