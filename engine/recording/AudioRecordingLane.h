#pragma once

#include "engine/recording/TakeDiskStream.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// One armed audio track of a recording start.
struct CaptureLaneRequest
{
    int32_t trackIndex = 0;
    int32_t inputChannelIndex = -1; // negative: the first input (and the second for the right side)
    bool stereo = false;
};

// One track's take: captured into memory on the audio thread and streamed to
// a WAV file by the take writer thread.
// Hand-off: the message thread clears `armed` and waits for `captureInFlight`
// to clear before it re-shapes the buffer or closes the stream; the audio
// thread raises `captureInFlight` before it looks at `armed` again, appends
// only past `capturedSamples` and moves it on after the samples are stored,
// so the message thread may read the take while it grows: it reads the samples
// through their channel pointers only (never the buffer's cleared flag, which
// the audio thread writes with every block). Retire: the buffer is re-shaped or
// released only by the message thread, after the audio thread has quiesced.
class AudioRecordingLane
{
public:
    bool arm (const CaptureLaneRequest& request, int capacitySamples, int quiesceTimeoutMs,
              const Virodad::TakeStreamTarget& target, double sampleRate);
    void capture (const juce::AudioBuffer<float>& input, int numSamples) noexcept; // audio thread
    bool disarm (int timeoutMs);
    bool waitForQuiesce (int timeoutMs) const noexcept;
    void closeStream();

    void copyRange (juce::AudioBuffer<float>& dest, int destStart, int srcStart, int numSamples) const;
    juce::AudioBuffer<float> takeCopy() const;
    void releaseBuffer();

    int getNumChannels() const noexcept { return buffer.getNumChannels(); }
    int getCapturedSamples() const noexcept { return capturedSamples.load(); }
    int getTrackIndex() const noexcept { return trackIndex; }
    bool isTruncated() const noexcept { return truncated.load(); }
    bool isArmed() const noexcept { return armed.load(); }
    bool isStreaming() const noexcept { return streaming; }
    // Samples of the take that did not fit the lane's capacity.
    int64_t getDroppedSamples() const noexcept { return droppedSamples.load(); }
    const juce::File& getTakeFile() const noexcept { return takeFile; }
    void clearTakeFile() { takeFile = juce::File(); }
    juce::File getStreamFile() const { return streaming ? diskStream.getFile() : juce::File(); }

private:
    std::atomic<bool> armed{false};
    std::atomic<bool> captureInFlight{false};
    int32_t inputChannelIndex = -1;
    bool stereo = true;
    std::atomic<bool> truncated{false};
    std::atomic<int32_t> capturedSamples{0};
    std::atomic<int64_t> droppedSamples{0};
    int32_t trackIndex = -1;
    juce::AudioBuffer<float> buffer{0, 0};
    TakeDiskStream diskStream;
    bool streaming = false;
    juce::File takeFile;
};
