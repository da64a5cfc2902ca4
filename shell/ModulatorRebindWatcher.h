#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Virodad
{
// The engine drops modulator routes when a device restart rebinds a plug-in's
// parameter bridge; only a sync pass binds them again. This listens on the
// engine and runs `pass` once on the message thread after such a drop.
//
// Hand-off: the engine calls in on the thread that prepares it (possibly under
// its lock), so the call only triggers the async update. Retire rule: a pass
// still pending when the watcher goes is cancelled with it.
class ModulatorRebindWatcher final : private juce::AudioProcessorListener, private juce::AsyncUpdater
{
public:
    ModulatorRebindWatcher (juce::AudioProcessor& engine, std::function<void()> pass);
    ~ModulatorRebindWatcher() override;

    ModulatorRebindWatcher (const ModulatorRebindWatcher&) = delete;
    ModulatorRebindWatcher& operator= (const ModulatorRebindWatcher&) = delete;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessor& engine;
    std::function<void()> pass;
};
} // namespace Virodad
