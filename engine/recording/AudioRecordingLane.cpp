/*
 * Records one track's take into a preallocated buffer and, when a target file is given, streams
 * the same blocks to disk. arm prepares buffer and stream, capture appends on the audio thread,
 * and disarm stops the appending and closes the stream. The memory copy is the reference: a stream
 * that ends incomplete is deleted, and the take is still there for copyRange and takeCopy.
 * Whatever reshapes the buffer or closes the stream must first clear the armed flag and see
 * waitForQuiesce succeed.
 */
#include "engine/recording/AudioRecordingLane.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <thread>

bool AudioRecordingLane::arm (const CaptureLaneRequest& request, int capacitySamples, int quiesceTimeoutMs,
                              const Virodad::TakeStreamTarget& target, double sampleRate)
{
    Virodad::warnIfOnRenderPath ("AudioRecordingLane::arm");
    // Cleared before the wait, so no later block can start capturing. If the wait fails, the lane
    // stays disarmed with its previous buffer and settings.
    armed.store (false);
    if (!waitForQuiesce (quiesceTimeoutMs))
    {
        Virodad::AppLog::write ("[RECORDING] lane for track " + juce::String (request.trackIndex) +
                                ": capture did not quiesce in " + juce::String (quiesceTimeoutMs) +
                                " ms - REFUSING to arm this take (the recording buffer cannot be re-shaped safely).");
        return false;
    }

    // Finishes a stream that an earlier disarm had to leave open. This may set takeFile to the old
    // take, so takeFile is emptied afterwards.
    closeStream();
    takeFile = juce::File();

    trackIndex = request.trackIndex;
    inputChannelIndex = request.inputChannelIndex;
    stereo = request.stereo;
    const int channels = stereo ? 2 : 1;
    const int capacity = std::max (capacitySamples, 1);
    // A buffer that already has the right shape is kept, which avoids a large reallocation at each
    // start.
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != capacity)
        buffer.setSize (channels, capacity, false, false, false);
    buffer.clear();
    capturedSamples.store (0);
    droppedSamples.store (0);
    truncated.store (false);

    // Without a target file or a valid rate the take lives in memory only. A stream that fails to
    // open does not stop the arming either.
    if (target.file != juce::File() && sampleRate > 0.0)
    {
        streaming = diskStream.open (target.file, sampleRate, channels, target.bitsPerSample);
        if (!streaming)
            Virodad::AppLog::write ("[RECORDING] lane for track " + juce::String (trackIndex) +
                                    ": could not stream the take to " + target.file.getFullPathName() +
                                    " - recording anyway, with no crash safety net.");
    }

    // Raised last: from here capture may run at any moment and relies on everything set above.
    armed.store (true);
    return true;
}

bool AudioRecordingLane::waitForQuiesce (int timeoutMs) const noexcept
{
    const auto start = juce::Time::getMillisecondCounter();
    while (captureInFlight.load())
    {
        // The unsigned difference survives the counter's wrap: a start at 4294967290 and a reading
        // of 10 give 16 ms. A negative timeout counts as 0.
        if ((int64_t)(juce::Time::getMillisecondCounter() - start) > std::max (timeoutMs, 0))
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool AudioRecordingLane::disarm (int timeoutMs)
{
    Virodad::warnIfOnRenderPath ("AudioRecordingLane::disarm");
    armed.store (false);
    const bool settled = waitForQuiesce (timeoutMs);
    // After a timeout the audio thread may still be writing to the stream, so it stays open until
    // a later arm or disarm settles.
    if (settled)
        closeStream();
    return settled;
}

void AudioRecordingLane::capture (const juce::AudioBuffer<float>& input, int n) noexcept
{
    if (n <= 0 || input.getNumChannels() == 0 || !armed.load())
        return;

    captureInFlight.store (true);
    // The second look closes the gap between the first check and raising captureInFlight. Either
    // this thread sees the lane disarmed, or the message thread sees the capture and waits.
    if (armed.load())
    {
        const int at = capturedSamples.load();
        // A block that does not fit is dropped whole, and so is each one after it, which keeps the
        // take free of gaps. With capacity 1000 and 900 captured, a block of 256 is dropped, and a
        // following block of 64 as well, though it would fit. The sum is 64-bit so that it cannot
        // overflow.
        if (truncated.load() || at + (int64_t)n > buffer.getNumSamples())
        {
            truncated.store (true);
            droppedSamples.fetch_add (n);
        }
        else
        {
            n = std::min (n, input.getNumSamples());
            const int inputs = input.getNumChannels();
            const int left = std::max (inputChannelIndex, 0);
            // A missing input records silence, so the take still advances in step with the other
            // lanes.
            if (left < inputs)
                buffer.copyFrom (0, at, input, left, 0, n);
            else
                buffer.clear (0, at, n);

            if (buffer.getNumChannels() > 1)
            {
                int right;
                // With four inputs, index -1 records inputs 0 and 1, index 2 records 2 and 3, and
                // index 3 has no neighbour and goes to both sides. Index 5 stays out of range and
                // gives silence.
                if (inputChannelIndex < 0)
                    right = inputs >= 2 ? 1 : 0;
                else
                    right = inputChannelIndex + 1 < inputs ? inputChannelIndex + 1 : inputChannelIndex;
                if (right < inputs)
                    buffer.copyFrom (1, at, input, right, 0, n);
                else
                    buffer.clear (1, at, n);
            }

            // Moved on only after the samples are in place, since copyRange and takeCopy read up
            // to this count during recording.
            capturedSamples.store (at + n);
            // A mono lane passes its one channel twice, so both pointers are valid.
            const float* block[2] = {buffer.getReadPointer (0, at),
                                     buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1), at)};
            diskStream.write (block, n);
        }
    }
    captureInFlight.store (false);
}

void AudioRecordingLane::closeStream()
{
    if (!streaming)
    {
        diskStream.close();
        return;
    }
    streaming = false;
    const bool wasAbandoned = diskStream.isAbandoned();
    const auto streamFile = diskStream.getFile();
    const int64_t missing = diskStream.close();

    // The file becomes the take only if the stream kept up, lost no samples and left a non-empty
    // file. Otherwise it is deleted below and takeFile stays empty.
    if (!wasAbandoned && missing == 0 && streamFile.existsAsFile() && streamFile.getSize() > 0)
    {
        takeFile = streamFile;
        return;
    }

    takeFile = juce::File();
    if (wasAbandoned)
        Virodad::AppLog::write (
            "[RECORDING] lane for track " + juce::String (trackIndex) +
            ": the take's disk stream fell behind and was abandoned - the take is intact and will be "
            "written at stop.");
    else
        Virodad::AppLog::write ("[RECORDING] lane for track " + juce::String (trackIndex) + ": the take's file " +
                                streamFile.getFullPathName() + " lacks " + juce::String (missing) +
                                " samples (disk full or unwritable) - the take is intact in memory and will be written "
                                "at stop.");
    streamFile.deleteFile();
}

void AudioRecordingLane::copyRange (juce::AudioBuffer<float>& dest, int d, int s, int n) const
{
    Virodad::warnIfOnRenderPath ("AudioRecordingLane::copyRange");
    if (n < 1 || s < 0 || d < 0 || buffer.getNumChannels() == 0)
        return;
    const int fill = std::min (std::max (dest.getNumSamples() - d, 0), n);
    if (fill < 1)
        return;
    // The count is read once, so all channels split at the same place while the take grows. With
    // 1000 captured, s 900, n 200 and room for 150, 100 samples are copied and 50 cleared.
    const int avail = std::min (std::max (capturedSamples.load() - s, 0), fill);
    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        // Destination channels beyond the lane's own repeat its last one, so a mono take fills
        // both sides of a stereo buffer.
        const int source = std::min (ch, buffer.getNumChannels() - 1);
        // From the channel's samples, not through the buffer's own copy: that reads the buffer's
        // cleared flag, which every captured block writes.
        if (avail > 0)
            dest.copyFrom (ch, d, buffer.getReadPointer (source, s), avail);
        if (fill > avail)
            dest.clear (ch, d + avail, fill - avail);
    }
}

juce::AudioBuffer<float> AudioRecordingLane::takeCopy() const
{
    Virodad::warnIfOnRenderPath ("AudioRecordingLane::takeCopy");
    const int length = capturedSamples.load();
    if (length == 0 || buffer.getNumChannels() == 0)
        return juce::AudioBuffer<float> (0, 0);
    juce::AudioBuffer<float> copy (buffer.getNumChannels(), length);
    for (int ch = 0; ch < copy.getNumChannels(); ++ch)
        copy.copyFrom (ch, 0, buffer.getReadPointer (ch), length);
    return copy;
}

// Does not wait for the audio thread: the lane must already be disarmed and quiet. With no
// channels left, copyRange and takeCopy return early.
void AudioRecordingLane::releaseBuffer()
{
    Virodad::warnIfOnRenderPath ("AudioRecordingLane::releaseBuffer");
    if (buffer.getNumChannels() > 0 || buffer.getNumSamples() > 0)
        buffer.setSize (0, 0);
    capturedSamples.store (0);
}
