#pragma once

#include "instruments/SfzVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// Dispatches notes to SfzVoices the way JUCE's synthesiser does (same-note
// release before a new start, sustain and sostenuto pedals, pitch wheel,
// pressure, block split at every event), but without a lock of its own: the
// processor's sound lock serialises every access, and the audio thread only
// try-locks that. The voice list changes on the message thread only.
class SfzSynth
{
public:
    SfzSynth() = default;

    void setCurrentPlaybackSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Sound: the synthesiser's only sound, or none.
    void setSound (SfzInstrumentSound::Ptr s) { sound = std::move (s); }
    SfzInstrumentSound* getSound() const noexcept { return sound.get(); }

    // Voices. Construct new ones before taking the lock; removed ones are
    // handed back to be deleted after it is released.
    int getNumVoices() const noexcept { return (int)voices.size(); }
    SfzVoice* getVoice (int i) const noexcept { return voices[(size_t)i].get(); }
    void addVoice (std::unique_ptr<SfzVoice> voice);
    std::unique_ptr<SfzVoice> removeLastVoice();
    void reserveVoices (int n) { voices.reserve ((size_t)n); }

    void renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample,
                          int numSamples);
    void handleMidiEvent (const juce::MidiMessage& m);

    void noteOn (int channel, int note, float velocity);
    void noteOff (int channel, int note, bool allowTailOff);
    void allNotesOff (int channel, bool allowTailOff);

    SfzVoice* findFreeVoice (int note, bool stealIfNoneAvailable) const;

    void clearSustainFlags() noexcept;
    void setNoteSustained (int note, bool on) noexcept;
    // Starts a release- or pedal-triggered region on a free voice, choking its group first.
    void startExtraRegion (const SfzRegion& region, int note, int velocity, float gain, int startOffset);

private:
    void startVoice (SfzVoice* voice, int channel, int note, float velocity);
    void handleSustainPedal (int channel, bool down);
    void handleSostenutoPedal (int channel, bool down);

    std::vector<std::unique_ptr<SfzVoice>> voices;
    SfzInstrumentSound::Ptr sound;
    double sampleRate = 0.0;
    int lastPitchWheelValues[16] = {8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
                                    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192};
    bool sustainPedalsDown[17] {};
    std::uint32_t lastNoteOnCounter = 0;
};
