#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A built-in instrument, as a track owns it. Only what the track and the
// render call is declared so far, with the signatures of the full interface.
class InternalInstrumentProcessor
{
public:
    virtual ~InternalInstrumentProcessor() = default;

    // Message thread, never while a block of this instrument renders.
    virtual void prepare (double /*sampleRate*/, int /*maximumBlockSize*/) {}
    // Audio thread: renders one block into the buffer, which holds the block's length.
    virtual void render (juce::AudioBuffer<float>& /*output*/, juce::MidiBuffer& /*midi*/) {}
    // Clears the voices and the DSP state.
    virtual void reset() {}
    virtual bool playsWithoutNotes() { return false; }
    virtual void setState (const juce::var& /*state*/) {}
    virtual juce::var getState() { return {}; }
    virtual void syncParameters() {}
    virtual void beginModulationBlock() {}
    virtual void endModulationBlock() {}
    virtual int getNumOutputGroups() { return 0; }
    virtual juce::AudioBuffer<float>* getOutputGroup (int /*group*/) { return nullptr; }
    virtual juce::String getName() { return {}; }
};
