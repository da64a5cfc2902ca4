/*
 * Implements the pure virtual methods of juce::AudioProcessor with empty bodies and neutral
 * answers, so a test can create a processor and override single methods. The base is a template
 * parameter, so the same defaults can sit on a class derived from AudioProcessor, whose
 * constructors are inherited.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VirodadTest
{
// A processor that does nothing, for tests that need a plug-in object; tests
// override only what they look at.
template <typename Base = juce::AudioProcessor> class QuietProcessor : public Base
{
public:
    using Base::Base;

    const juce::String getName() const override { return "Quiet"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The buffer is left untouched, so the input samples stay in it as the output.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program rather than none, which matches the current program index of 0.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace VirodadTest
