#pragma once

#include "instruments/GuardedString.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/synth/SynthSettings.h"
#include "instruments/synth/SynthVoice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The three-oscillator subtractive synthesiser ("synth"): eight voices with
// unison, glide, two envelopes, a state-variable filter with drive, and a
// five-by-eight modulation matrix.
//
// Threads: setState, getState and setModMatrixCell run on the message thread
// and write the stored settings as plain 32-bit values; the audio thread's
// render reads them at its next block (syncParameters copies the bound ones to
// the live copies first). The preset name is under its own lock. Voices and
// block buffers belong to the audio thread; prepare sizes the buffers.
class SynthEngine : public InternalInstrumentProcessor
{
public:
    static constexpr int voiceCount = 8;

    SynthEngine();
    ~SynthEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Dizu"; }

    // The matrix view's edit; keeps the simple mod-wheel and aftertouch rows in step.
    void setModMatrixCell (int row, int column, float value);
    std::function<void (int row, int column)> onMatrixCellChanged;
    bool suppressMatrixNotifications = false;

    // Stored settings, written by the panel on the message thread.
    SynthModulatedValues stored;
    SynthFixedSettings fixed;
    SynthModMatrix matrix;
    GuardedString presetName;

    struct DisplayReadouts
    {
        std::atomic<float> velocity {0.0f}, key {0.0f}, modWheel {0.0f}, aftertouch {0.0f}, pitchWheel {0.0f};
    };
    const DisplayReadouts& getDisplayReadouts() const noexcept { return display; }

    // Read-outs for tests.
    const SynthVoice& getVoice (int index) const noexcept { return *voices[(size_t)index]; }
    const SynthModulatedValues& getLive() const noexcept { return live; }

private:
    struct BlockControl;
    void registerTargets();
    const ModulationTarget* target (const juce::String& id) const;
    void handleMidi (const juce::MidiBuffer& midi);
    void noteOn (int note, int velocityByte);
    void noteOff (int note);
    void releaseHeldNotes();
    void hardStopAll();
    void prepareBlock (int numSamples, int numChannels, BlockControl& block);
    void renderVoice (SynthVoice& voice, juce::AudioBuffer<float>& output, int numSamples, const BlockControl& block);
    void runWidener (juce::AudioBuffer<float>& output, int numSamples);

    SynthModulatedValues live;
    float liveMatrix[SynthModMatrix::rows][SynthModMatrix::columns] {};
    ModulationRamp* driveRamp = nullptr;

    std::vector<std::unique_ptr<SynthVoice>> voices;
    double sampleRate = 44100.0;
    int preparedBlock = 0;
    std::vector<float> gainRamp, driveValues, widenerDelay;
    float gainTarget = 0.0f, gainCurrent = 0.0f, gainStep = 0.0f;
    int widenerWrite = 0;
    float widenerGain = 0.0f;
    bool widenerActive = false;

    std::uint64_t noteCounter = 0;
    double lastNoteFrequency = 0.0;
    int pitchWheelRaw = 8192;
    float modWheel = 0.0f, channelAftertouch = 0.0f, pitchBendCents = 0.0f;
    bool sustainPedal = false;
    bool heldNotes[128] {};

    DisplayReadouts display;
};
