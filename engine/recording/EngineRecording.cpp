/*
 * Runs a recording across a fixed set of capture lanes. startAudioRecording sizes and arms them,
 * feedCaptureLanes hands each input block to the lanes on the audio thread, and stopAudioRecording
 * disarms them but leaves the takes in place for the accessors at the end. Two flags guard the
 * whole set as armed and captureInFlight guard one lane: recordingActive opens the gate, and
 * captureInProgress marks a block being handed out.
 */
#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"
#include "engine/HostAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// Samples per lane: the requested length, within 921.6 MB of float samples
// for all lanes together and 115.2 MB for one channel.
int captureCapacity (double sampleRate, double maxTakeSeconds, int channels, int lanes)
{
    const double rate = std::max (sampleRate, 1.0);
    const double wanted = std::round (rate * std::max (maxTakeSeconds, 0.1));
    // Limited while still a double, because converting a value outside the integer's range is
    // undefined.
    int64_t c = (int64_t)std::clamp (wanted, 1.0, 2147483647.0);
    // The shared budget divides by the total channel count, so that must not be 0. For 16 channels
    // it allows 14400000 samples, 300 s at 48 kHz; the next line's limit is 600 s at that rate.
    c = std::min<int64_t> (c, 230400000 / (channels * lanes));
    c = std::min<int64_t> (c, 28800000);
    return (int)std::max<int64_t> (c, 1);
}

// Checks against the fixed number of lanes, not captureLaneCount, so a lane the current recording
// does not use is still a valid index.
bool validLane (int lane) noexcept
{
    return lane >= 0 && lane < HostAudioProcessor::maxCaptureLanes;
}
} // namespace

int HostAudioProcessor::startAudioRecording (const std::vector<CaptureLaneRequest>& requests, bool onlyWhilePlaying,
                                             double maxTakeSeconds, bool streamTakesToDisk)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::startAudioRecording");
    // The result can be ignored: each lane's arm waits again for its own capture and refuses if
    // that is still running.
    disarmCaptureLanes (250);
    captureLaneCount = 0;
    captureOnlyWhilePlaying.store (onlyWhilePlaying);
    if (requests.empty())
        return 0;

    const int count = (int)requests.size();
    int n = std::min (count, maxCaptureLanes);
    if (count > maxCaptureLanes)
        Virodad::AppLog::write ("[RECORDING] " + juce::String (count) + " armed sample tracks but only " +
                                juce::String (maxCaptureLanes) + " capture lanes - the last " +
                                juce::String (count - maxCaptureLanes) +
                                " will NOT record. Refusing them outright rather than folding them onto another "
                                "track's input, which is the bug per-track capture exists to fix.");

    // One stereo request makes the budget count two channels for all lanes. They share one
    // capacity, so they run full at the same point.
    const bool anyStereo = std::any_of (requests.begin(), requests.begin() + n, [] (auto& r) { return r.stereo; });
    const int capacity = captureCapacity (currentSampleRate, maxTakeSeconds, anyStereo ? 2 : 1, n);

    int armedCount = 0;
    bool refusedInFlight = false;
    // Stops at the first refusal, so the armed lanes are always the first ones and lane i belongs
    // to request i. If lane 2 of four refuses, 2 is returned, lane 2 keeps its buffer and the
    // lanes after it are released.
    for (; armedCount < n; ++armedCount)
    {
        const auto& request = requests[(size_t)armedCount];
        // File names count tracks from 1: track index 0 gives "Recording_1".
        const auto target =
            streamTakesToDisk
                ? Virodad::reserveTakeStreamTarget ("Recording_" + juce::String (std::max (request.trackIndex, 0) + 1))
                : Virodad::TakeStreamTarget{};
        if (!captureLanes[(size_t)armedCount].arm (request, capacity, 250, target, currentSampleRate))
        {
            refusedInFlight = true;
            break;
        }
    }
    n = armedCount;
    captureLaneCount = n;
    // Raised once all lanes are armed, so they start with the same block and their takes line up.
    if (n > 0)
        recordingActive.store (true);

    for (int i = n; i < maxCaptureLanes; ++i)
        if (!(refusedInFlight && i == n)) // a lane still being captured into keeps its buffer
            captureLanes[(size_t)i].releaseBuffer();
    return n;
}

bool HostAudioProcessor::disarmCaptureLanes (int timeoutMs)
{
    // Lowered before the wait, so no new block is handed out and only one already under way has to
    // finish.
    recordingActive.store (false);
    const auto start = juce::Time::getMillisecondCounter();
    bool settled = true;
    while (captureInProgress.load())
    {
        if ((int64_t)(juce::Time::getMillisecondCounter() - start) > std::max (timeoutMs, 0))
        {
            settled = false;
            break;
        }
        std::this_thread::yield();
    }
    for (auto& lane : captureLanes)
        settled = lane.disarm (timeoutMs) && settled;
    return settled;
}

bool HostAudioProcessor::stopAudioRecording()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::stopAudioRecording");
    // False means that the wait ran out, not that the take is lost. Buffers and captureLaneCount
    // are kept, so the takes can be read after the stop.
    const bool ok = disarmCaptureLanes (2000);
    if (!ok)
        Virodad::AppLog::write ("[RECORDING] a capture was still in flight after " + juce::String (2000) +
                                " ms at stop - the audio thread has not run for that whole time. The take is VALID "
                                "but may be missing its final block; the caller decides whether that is "
                                "committable.");
    for (int i = 0; i < captureLaneCount; ++i)
    {
        const auto& lane = captureLanes[(size_t)i];
        if (lane.isTruncated())
            Virodad::AppLog::write ("[RECORDING] take on lane " + juce::String (i) + " (track " +
                                    juce::String (lane.getTrackIndex()) +
                                    ") TRUNCATED at its buffer capacity - the tail of the take was discarded");
    }
    return ok;
}

void HostAudioProcessor::feedCaptureLanes (const juce::AudioBuffer<float>& inputs, bool transportPlaying) noexcept
{
    if (!recordingActive.load() || exportInProgress.load() || (!transportPlaying && captureOnlyWhilePlaying.load()) ||
        inputs.getNumChannels() < 1 || inputs.getNumSamples() < 1)
        return;
    // Raised before recordingActive is read again, so disarmCaptureLanes either sees this block
    // and waits or has already closed the gate.
    captureInProgress.store (true);
    // All lanes are offered the block; those not armed return at once. Each armed lane gets the
    // same length, which keeps the takes aligned.
    if (recordingActive.load())
        for (auto& lane : captureLanes)
            lane.capture (inputs, inputs.getNumSamples());
    captureInProgress.store (false);
}

//==============================================================================
juce::AudioBuffer<float> HostAudioProcessor::getCaptureLaneTake (int lane) const
{
    return validLane (lane) ? captureLanes[(size_t)lane].takeCopy() : juce::AudioBuffer<float> (0, 0);
}

int HostAudioProcessor::getCaptureLaneNumChannels (int lane) const noexcept
{
    return validLane (lane) ? captureLanes[(size_t)lane].getNumChannels() : 0;
}

int HostAudioProcessor::getCaptureLaneLength (int lane) const noexcept
{
    return validLane (lane) ? captureLanes[(size_t)lane].getCapturedSamples() : 0;
}

// For an invalid lane dest is left untouched, not cleared.
void HostAudioProcessor::copyCaptureLaneRange (juce::AudioBuffer<float>& dest, int destStart, int srcStart,
                                               int numSamples, int lane) const
{
    if (validLane (lane))
        captureLanes[(size_t)lane].copyRange (dest, destStart, srcStart, numSamples);
}

// Empty until the lane's stream has closed with a complete file. An empty result after the stop
// means the take has to come from memory.
juce::File HostAudioProcessor::getCaptureLaneTakeFile (int lane) const
{
    return validLane (lane) ? captureLanes[(size_t)lane].getTakeFile() : juce::File();
}

// Only forgets the path; the file itself stays on disk.
void HostAudioProcessor::clearCaptureLaneTakeFile (int lane)
{
    if (validLane (lane))
        captureLanes[(size_t)lane].clearTakeFile();
}

// The counterpart of getCaptureLaneTakeFile: it names the file only while the stream is open.
juce::File HostAudioProcessor::getCaptureLaneStreamFile (int lane) const
{
    return validLane (lane) ? captureLanes[(size_t)lane].getStreamFile() : juce::File();
}

// -1 stands for an invalid lane and also for one that has never been armed.
int HostAudioProcessor::getCaptureLaneTrackIndex (int lane) const noexcept
{
    return validLane (lane) ? captureLanes[(size_t)lane].getTrackIndex() : -1;
}

bool HostAudioProcessor::isCaptureLaneTruncated (int lane) const noexcept
{
    return validLane (lane) && captureLanes[(size_t)lane].isTruncated();
}

// Counts samples per channel: a dropped stereo block of 256 adds 256, not 512.
int64_t HostAudioProcessor::getCaptureLaneDroppedSamples (int lane) const noexcept
{
    return validLane (lane) ? captureLanes[(size_t)lane].getDroppedSamples() : 0;
}
