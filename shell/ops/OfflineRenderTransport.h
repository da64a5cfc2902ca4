#pragma once

#include <functional>

class HostAudioProcessor;
namespace VirodadStore
{
class StateStore;
}
namespace Virodad
{
class AutomationWriteEngine;
class TakeRecorder;

// Ends the open live automation passes at the engine's playhead; a stop calls
// it before the engine rewinds, so Latch holds its value up to where playback
// stopped. Message thread.
void endLiveAutomationAtPlayhead (AutomationWriteEngine& writer, const HostAudioProcessor& engine);

// Before an offline render (freeze, bounce, audio export) the engine stops: a
// take or count-in ends through the shell's full stop, anything else just stops
// the engine with the store told, the open automation passes ended first. Message thread.
void stopTransportForOfflineRender (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                                    const TakeRecorder& takes, AutomationWriteEngine& writer,
                                    const std::function<void()>& stopPlayback);
} // namespace Virodad
