#pragma once

// The crash guard around hosted plug-in calls and the process-wide table of
// crashed instances. A crashed instance is silenced and kept for good: it is
// never called, prepared, released or deleted again.

#include <juce_audio_processors/juce_audio_processors.h>

namespace Virodad
{
static constexpr int maxCrashedInstances = 64;

// Runs the plug-in's processBlock inside the crash guard; true when it
// returned normally. After a fault (or an escaping exception) the instance
// goes into the crashed-instance table, the buffer and MIDI are cleared, and
// false is returned. The normal path makes no allocation once the thread has
// made one guarded call; the crash path may block briefly (it stops timers).
bool processBlockGuarded (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
                                juce::MidiBuffer& midi) noexcept;

// Records an instance as crashed (first free entry, never twice); false when
// the table is full and the instance is not in it.
bool markPluginInstanceCrashed (const juce::AudioProcessor* instance) noexcept;
bool isCrashedInstance (const juce::AudioProcessor* instance) noexcept;
int crashedInstanceCount() noexcept;
int quarantinedInstanceCount() noexcept;
void noteQuarantine() noexcept; // counted by destroyPluginInstance
} // namespace Virodad
