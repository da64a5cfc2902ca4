#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Virodad
{
// Where a take streams to; the empty file means the take is not streamed.
struct TakeStreamTarget
{
    juce::File file;
    int32_t bitsPerSample = 32;
};

// What the installed provider gives for the base name; the empty file with
// 32 bits when none is installed. Message thread.
TakeStreamTarget reserveTakeStreamTarget (const juce::String& baseName);
// Replaces the provider; an empty function uninstalls it.
void setTakeStreamTargetProvider (std::function<TakeStreamTarget (const juce::String&)> provider);
} // namespace Virodad

// The process-wide take writer thread "Virodad take writer": started by the
// first reference, stopped when the last one is given back.
juce::TimeSliceThread& acquireTakeWriter();
void releaseTakeWriter();

class TakeStreamBuffer;

// Streams one take (a track's recording lane or the recorder effect) into a WAV
// file from the take writer thread, so a crash
// during a long take leaves a file behind.
// Hand-off: open and close run on the message thread while the audio thread
// is known not to be inside write (the lane's in-flight flag); write copies
// blocks into a lock-free FIFO that the writer thread polls (it is never
// woken from the audio thread, since waking takes a lock). A refused block
// abandons the stream: the audio thread then only reads liveWriter as null.
// Retire rule: close drains the FIFO into the file before the buffer is freed.
class TakeDiskStream
{
public:
    TakeDiskStream();
    ~TakeDiskStream();
    TakeDiskStream (const TakeDiskStream&) = delete;
    TakeDiskStream& operator= (const TakeDiskStream&) = delete;

    bool open (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample);
    void write (const float* const* channels, int numSamples) noexcept; // audio thread
    // Drains everything queued into the file and finishes it; returns the
    // frames the finished file lacks of what was handed to it (0 when whole).
    int64_t close();

    bool isAbandoned() const noexcept { return abandoned.load(); }
    bool isOpen() const noexcept { return writer != nullptr; }
    const juce::File& getFile() const noexcept { return file; }

private:
    std::unique_ptr<TakeStreamBuffer> writer;
    std::atomic<TakeStreamBuffer*> liveWriter{nullptr};
    juce::File file;
    std::atomic<bool> abandoned{false};
    bool holdsWriterReference = false;
    std::atomic<int64_t> framesHanded{0};
};
