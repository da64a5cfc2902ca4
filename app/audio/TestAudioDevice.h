#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

// A sound card for test runs: the application's audio callback is driven from
// a thread of its own, input comes from queues a test fills and every output
// block is kept for the test to read.
namespace Virodad::TestHostIo
{
class AudioBus
{
public:
    struct State
    {
        bool running = false;
        double sampleRate = 48000.0;
        int bufferSize = 128;
        int inputChannels = 0;
        int outputChannels = 0;
        juce::int64 blocksRendered = 0;
        juce::int64 capturedSamples = 0;
        float peak = 0.0f;
        float rms = 0.0f;
    };

    static constexpr size_t maxCaptureSamples = 5760000; // two minutes at 48 kHz

    // The last maxSamples (at most 4096) of each output channel, oldest first.
    std::vector<std::vector<float>> readCapture (int maxSamples) const;
    // Peak and RMS cover the samples the captures hold.
    State getState() const;
    void clearCapture();
    void clearInput();
    void reset();
    void pushInputSine (double frequency, double seconds, float gain, int channel);

    // Render thread.
    void appendOutput (const float* const* channels, int numChannels, int numSamples);
    void takeInput (float* const* channels, int numChannels, int numSamples);
    void countBlock();

    // The device.
    void configure (double sampleRate, int bufferSize, int inputChannels, int outputChannels);
    void setRunning (bool running);

private:
    // Guards every field; never held while the application's callback runs.
    mutable juce::CriticalSection lock;
    std::vector<std::vector<float>> inputQueues; // read from the front

    // The last maxCaptureSamples of one output channel: a block costs what it
    // copies, however long the device has run. Storage is left uninitialised
    // so pages are only touched as the ring fills, and a stretch that has only
    // ever held silence is never written: an idle device touches no memory.
    struct CaptureRing
    {
        static constexpr size_t stretchSamples = 4096;
        static constexpr size_t stretches = (maxCaptureSamples + stretchSamples - 1) / stretchSamples;
        std::unique_ptr<float[]> samples;
        std::unique_ptr<bool[]> written; // per stretch; false: all its samples are zero
        // Each stretch's peak and sum of squares over the samples it holds,
        // worked out again only for stretches written since they were last read.
        mutable std::unique_ptr<float[]> stretchPeak;
        mutable std::unique_ptr<double[]> stretchSquares;
        mutable std::unique_ptr<bool[]> stretchStale;
        size_t next = 0, filled = 0;
        void allocate();
        void append (const float* data, size_t count);
        void copyLast (size_t count, float* destination) const;
        // Adds the held samples' largest magnitude and sum of squares.
        void addLevels (float& peak, double& squares) const;
        void clear() { next = filled = 0; }
    };
    std::vector<CaptureRing> outputCaptures;
    State state;
};

class AudioIODevice final : public juce::AudioIODevice, private juce::Thread
{
public:
    explicit AudioIODevice (std::shared_ptr<AudioBus> bus);
    ~AudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {64, 128, 256, 512}; }
    int getDefaultBufferSize() override { return 128; }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return openFlag; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return isThreadRunning(); }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return bufferSize; }
    int getInputLatencyInSamples() override { return bufferSize; }
    int getXRunCount() const noexcept override { return -1; }

private:
    void run() override;

    std::shared_ptr<AudioBus> bus;
    // Set by start before the thread runs and cleared by stop after it ended.
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 128;
    bool openFlag = false;
};

class AudioIODeviceType final : public juce::AudioIODeviceType
{
public:
    explicit AudioIODeviceType (std::shared_ptr<AudioBus> bus);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    std::shared_ptr<AudioBus> bus;
};

inline constexpr const char* testDeviceName = "Virodad Test Audio Device";
inline constexpr const char* testTypeName = "Virodad Test Audio";

void setFakeAudioEnabled (bool enabled);
bool isFakeAudioEnabled();
std::shared_ptr<AudioBus> sharedBus();
AudioBus& getBus();
} // namespace Virodad::TestHostIo
