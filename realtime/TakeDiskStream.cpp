/*
 * Carries recorded audio from the audio thread through a FIFO into a WAV file that one shared
 * background thread writes. Opening a stream builds the file writer, takes a reference on that
 * thread and publishes the buffer through an atomic pointer as its last step; the audio thread
 * reaches the buffer only through that pointer. A block that does not fit ends the stream. Closing
 * runs the other way: unpublish, drain and finish the file, free the buffer, give the thread
 * reference back. Separately, a mutex-guarded provider function decides where a take goes.
 */
#include "realtime/TakeDiskStream.h"

#include "Common/RenderPathGuard.h"

#include <mutex>

namespace
{
std::mutex& providerMutex()
{
    static std::mutex m;
    return m;
}

std::function<Virodad::TakeStreamTarget (const juce::String&)>& provider()
{
    static std::function<Virodad::TakeStreamTarget (const juce::String&)> p;
    return p;
}

struct TakeWriterThread
{
    std::mutex mutex;
    int references = 0;
    juce::TimeSliceThread thread{"Virodad take writer"};
};

TakeWriterThread& takeWriter()
{
    static TakeWriterThread t;
    return t;
}
} // namespace

namespace Virodad
{
TakeStreamTarget reserveTakeStreamTarget (const juce::String& baseName)
{
    warnIfOnRenderPath ("Virodad::reserveTakeStreamTarget");
    std::function<TakeStreamTarget (const juce::String&)> p;
    {
        // The provider is copied under the lock and called after it is released, so a slow
        // provider blocks nobody and one that installs another provider does not lock the same
        // mutex twice.
        const std::lock_guard<std::mutex> lock (providerMutex());
        p = provider();
    }
    return p ? p (baseName) : TakeStreamTarget{};
}

void setTakeStreamTargetProvider (std::function<TakeStreamTarget (const juce::String&)> next)
{
    const std::lock_guard<std::mutex> lock (providerMutex());
    provider() = std::move (next);
}
} // namespace Virodad

juce::TimeSliceThread& acquireTakeWriter()
{
    auto& t = takeWriter();
    const std::lock_guard<std::mutex> lock (t.mutex);
    // Two open streams count 0, 1, 2 and share one thread. The lock is held across start and stop,
    // so an acquire that meets the last release waits for the stop and then starts the thread
    // again.
    if (t.references++ == 0)
        t.thread.startThread (juce::Thread::Priority::normal);
    return t.thread;
}

void releaseTakeWriter()
{
    auto& t = takeWriter();
    const std::lock_guard<std::mutex> lock (t.mutex);
    // The test for a positive count keeps a surplus release from driving it below zero, which
    // would make the next acquire skip the start.
    if (t.references > 0 && --t.references == 0)
        t.thread.stopThread (4000);
}

//==============================================================================
// The FIFO between the audio thread and the take writer thread, and the file
// writer that only the writer thread (and, after it let go, close) touches.
class TakeStreamBuffer final : public juce::TimeSliceClient
{
public:
    TakeStreamBuffer (std::unique_ptr<juce::AudioFormatWriter> w, juce::TimeSliceThread& t, int capacity,
                      int samplesPerFlush)
        : fileWriter (std::move (w)), thread (t), fifo (capacity), buffer ((int)fileWriter->getNumChannels(), capacity),
          flushInterval (samplesPerFlush)
    {
        // This has to be the last step of construction: the thread may call useTimeSlice at once
        // and then needs every member ready.
        thread.addTimeSliceClient (this);
    }

    // After an explicit finish() the file writer is null, so this second call does nothing.
    ~TakeStreamBuffer() override { finish(); }

    // Takes the client off the thread, drains the FIFO into the file and
    // finishes it; returns the frames the file holds.
    int64_t finish()
    {
        if (fileWriter != nullptr)
        {
            // The FIFO allows a single reader. Only once the client is off the thread may the
            // closing thread call writePending itself.
            thread.removeTimeSliceClient (this); // waits while a slice of ours runs
            while (writePending() > 0)
            {
            }
            fileWriter.reset(); // finishes the header
        }
        return written.load();
    }

    // Audio thread: false when the FIFO has no room for the whole block.
    bool write (const float* const* data, int numSamples) noexcept
    {
        const auto scope = fifo.write (numSamples);
        if (scope.blockSize1 + scope.blockSize2 < numSamples)
            return false; // nothing written: the scope finishes an empty write
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            // Channel 0 reads data[0] and every later one data[1], so a file with two or more
            // channels needs two source pointers, while a mono file never touches the second.
            const float* src = data[std::min (ch, 1)];
            if (scope.blockSize1 > 0)
                buffer.copyFrom (ch, scope.startIndex1, src, scope.blockSize1);
            // The block wraps at the end of the ring. With 32768 slots, a start at 32700 and 512
            // frames, 68 go to the end and the other 444 to slot 0 onwards, read from src + 68.
            if (scope.blockSize2 > 0)
                buffer.copyFrom (ch, scope.startIndex2, src + scope.blockSize1, scope.blockSize2);
        }
        return true;
    }

    // Returning 0 asks for another slice as soon as possible, since more may have arrived
    // meanwhile; an empty FIFO is looked at again after 5 ms.
    int useTimeSlice() override { return writePending() > 0 ? 0 : 5; }

private:
    // Writer thread, or close once the thread let go. Returns the frames moved.
    int writePending()
    {
        const int ready = fifo.getNumReady();
        if (ready == 0)
            return 0;
        // The slots become free for the audio thread when this scope ends, after the file writes
        // below, so samples cannot be overwritten while they are still being saved.
        const auto scope = fifo.read (ready);
        bool ok = true;
        if (scope.blockSize1 > 0)
            ok = fileWriter->writeFromAudioSampleBuffer (buffer, scope.startIndex1, scope.blockSize1);
        if (ok && scope.blockSize2 > 0)
            ok = fileWriter->writeFromAudioSampleBuffer (buffer, scope.startIndex2, scope.blockSize2);
        if (ok && !failed)
            written.fetch_add (ready);
        else
            failed = true; // a full disk: the file ends at the last good block

        // Flushing a WAV writer rewrites its header with the length so far, which keeps the file
        // readable up to that point after a crash. At 48000 Hz the interval is 240000 frames.
        sinceFlush += ready;
        if (sinceFlush >= flushInterval && !failed)
        {
            sinceFlush = 0;
            fileWriter->flush();
        }
        return ready;
    }

    // Must stay declared before buffer, whose channel count the constructor reads from this
    // writer.
    std::unique_ptr<juce::AudioFormatWriter> fileWriter;
    juce::TimeSliceThread& thread;
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> buffer;
    const int flushInterval;
    int sinceFlush = 0;
    bool failed = false;
    std::atomic<int64_t> written{0};
};

//==============================================================================
TakeDiskStream::TakeDiskStream() = default;
// Defined here because the header only forward-declares TakeStreamBuffer, and the unique_ptr needs
// the full type to delete it.
TakeDiskStream::~TakeDiskStream()
{
    close();
}

bool TakeDiskStream::open (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample)
{
    Virodad::warnIfOnRenderPath ("TakeDiskStream::open");
    close();
    // close() leaves this flag and the frame count alone, so they can still be read after a take;
    // only the next open clears them.
    abandoned.store (false);
    file = juce::File();
    framesHanded.store (0);

    if (target == juce::File() || sampleRate <= 0.0 || numChannels < 1)
        return false;
    if (!target.getParentDirectory().isDirectory() && !target.getParentDirectory().createDirectory())
        return false;

    // FileOutputStream continues at the end of an existing file, so an older take of the same name
    // has to go first.
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target, 32768);
    if (!stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> fileWriter (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)numChannels, bitsPerSample, {}, 0));
    if (fileWriter == nullptr)
    {
        // A failed createWriterFor leaves the stream with the caller. It is closed before the
        // delete because an open file may refuse deletion.
        stream.reset();
        target.deleteFile();
        return false;
    }
    stream.release(); // the writer owns it now

    auto& thread = acquireTakeWriter();
    holdsWriterReference = true;
    // The FIFO holds about two seconds but at least 32768 slots: 96000 at 48000 Hz, while 8000 Hz
    // would give 16000 and gets the minimum.
    writer =
        std::make_unique<TakeStreamBuffer> (std::move (fileWriter), thread, std::max (32768, (int)(2.0 * sampleRate)),
                                            std::max (1, (int)(5.0 * sampleRate)));
    file = target;
    liveWriter.store (writer.get());
    return true;
}

void TakeDiskStream::write (const float* const* channels, int numSamples) noexcept
{
    auto* live = liveWriter.load (std::memory_order_acquire);
    if (live == nullptr || channels == nullptr || numSamples <= 0)
        return;
    if (live->write (channels, numSamples))
    {
        // Relaxed is enough for a plain tally that close reads once no write is running.
        framesHanded.fetch_add (numSamples, std::memory_order_relaxed);
        return;
    }
    // The writer thread fell behind: the file would have a hole, so it takes no more.
    abandoned.store (true);
    // Only the audio thread's pointer is cleared. The buffer stays owned and isOpen() stays true
    // until close() drains what was queued.
    liveWriter.store (nullptr, std::memory_order_release);
}

int64_t TakeDiskStream::close()
{
    liveWriter.store (nullptr);
    const bool wasOpen = writer != nullptr;
    int64_t writtenAtClose = 0;
    if (writer != nullptr)
    {
        writtenAtClose = writer->finish();
        writer.reset();
    }

    if (holdsWriterReference)
    {
        // The flag pairs each release with one acquire, so closing twice is harmless. The release
        // follows the buffer's removal, so the thread is not stopped while this stream is still
        // its client.
        holdsWriterReference = false;
        releaseTakeWriter();
    }
    if (!wasOpen)
        return 0;

    return std::max<int64_t> (0, framesHanded.load() - writtenAtClose);
}
