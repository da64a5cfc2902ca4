#pragma once

#include "effects/dsp/GrainPitchShifter.h"
#include "instruments/DeferredMidiQueue.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/slicer/SliceAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <vector>

// The "slicer" instrument: one loaded sample cut into up to 128 slices, slice i
// played by note 36 + i with its own direction, gain and pitch, sixteen slice
// voices under one amplitude envelope, and a global pitch shift that keeps each
// slice's length.
//
// The slice store (sample, slice arrays, voices, overview) is guarded by
// `sliceLock`: message-thread writers wait for it, display readers and the
// render only try it. A render that finds it busy keeps its MIDI for the next
// block and adds nothing. Settings are single values read without the lock.
class SlicerEngine final : public InternalInstrumentProcessor
{
public:
    static constexpr int maxSlices = 128;
    static constexpr int numVoices = 16;
    static constexpr int firstNote = 36;

    SlicerEngine();
    ~SlicerEngine() override;

    // Settings (panel writes them directly).
    std::atomic<float> sensitivity {0.5f};
    std::atomic<int> sliceMode {0};     // 0 Auto, 1 Fixed
    std::atomic<int> fixedDivision {0}; // one beat, 1/2, 1/4, 1/3, 1/6
    std::atomic<float> attack {0.001f}, decay {0.1f}, sustain {1.0f}, release {0.05f}, masterLevel {0.8f};
    std::atomic<bool> playToEnd {false};
    std::atomic<float> pitchShift {0.0f}; // semitones -12..12
    std::atomic<double> detectedBpm {0.0};
    std::function<void (const juce::String&)> onSampleLoaded;
    std::function<void()> onSlicesChanged;
    std::atomic<float> playPosition {-1.0f};

    struct Voice
    {
        double position = 0.0, start = 0.0, end = 0.0;
        float velocity = 0.0f, gain = 1.0f;
        double rate = 1.0;
        int note = -1;
        bool active = false, reversed = false;
        double envelopeLevel = 0.0;
        int envelopeStage = 0; // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
        std::uint32_t age = 0;
    };

private:
    std::vector<float> markerCache;
    std::vector<bool> reversedCache;
    std::uint32_t voiceCounter = 0;

public:
    juce::SpinLock sliceLock;

private:
    juce::AudioBuffer<float> sample;
    double fileSampleRate = 44100.0;
    juce::String samplePath;
    bool sampleLoaded = false;
    int sliceStarts[maxSlices] {};
    bool sliceReversed[maxSlices] {};

public:
    float sliceGain[maxSlices];  // 0..2, written by the detail panel under the lock
    float slicePitch[maxSlices]; // semitones -12..12

private:
    int sliceCount = 0;
    float overviewMinimum[SliceAnalysis::overviewBins] {};
    float overviewMaximum[SliceAnalysis::overviewBins] {};
    Voice voices[numVoices];
    juce::AudioFormatManager formats;

public:
    // Store operations, message thread.
    bool loadSample (const juce::File& file);
    void reslice();
    int addSliceAt (float x);
    bool deleteSlice (int index);
    bool moveSlice (int index, float x);
    bool toggleSliceReversed (int index);
    int findMarkerNear (float x, float tolerance) const;
    int sliceIndexAt (float x) const;
    std::vector<float> getNormalisedMarkers();
    std::vector<bool> getReversedFlags();
    void startSliceVoice (int note, float velocity) noexcept; // the caller holds sliceLock
    int snapToZeroCrossing (int position) const noexcept;

    // Read under sliceLock (or on the message thread between writes).
    bool hasSample() const noexcept { return sampleLoaded; }
    int getSliceCount() const noexcept { return sliceCount; }
    int getSliceStart (int i) const noexcept { return sliceStarts[i]; }
    bool isSliceReversed (int i) const noexcept { return sliceReversed[i]; }
    int getSampleLength() const noexcept { return sample.getNumSamples(); }
    double getFileSampleRate() const noexcept { return fileSampleRate; }
    juce::String getSamplePath() const { return samplePath; }
    const float* getOverviewMinimum() const noexcept { return overviewMinimum; }
    const float* getOverviewMaximum() const noexcept { return overviewMaximum; }
    const Voice& getVoice (int i) const noexcept { return voices[i]; }

    // InternalInstrumentProcessor.
    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Slicer"; }
    void previewNoteOff (int note) override;

private:
    std::vector<int> computeSlices (const juce::AudioBuffer<float>& buffer, double rate, double bpm) const;
    void storeSlices (const std::vector<int>& positions) noexcept; // lock held
    void resetVoices() noexcept;                                    // lock held
    void notifySlicesChanged();
    void handleMidi (const std::uint8_t* data, int size) noexcept;
    void renderVoices (float* left, float* right, int n) noexcept;

    // Audio thread.
    DeferredMidiQueue deferredMidi;
    GrainPitchShifter shifters[2];
    bool shifting = false;
    double sampleRate = 44100.0;
};
