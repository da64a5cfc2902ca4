/*
 * Holds one decoded sample with parallel arrays of slice starts, gains, pitches and reverse flags,
 * and plays the slices from MIDI notes through a pool of enveloped voices. Loading, slicing and
 * editing prepare their data first and change the store under sliceLock; render merely tries that
 * lock and queues its MIDI when it fails. Voices copy their slice's bounds and settings when they
 * start, so a change to the cut positions resets them. Listeners are told after the lock is
 * released. prepare sets the output rate and the shifters that render relies on.
 */
#include "instruments/slicer/SlicerEngine.h"

#include "Common/AudioFormats.h"
#include "Common/JsonReaders.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The sampler's rule: a damaged header can claim 2^31 frames; refuse before allocating.
constexpr juce::int64 maximumDecodedBytes = (juce::int64)1 << 30;

// Fills the whole arrays, not just the slices in use, so a slot that comes into use later starts
// out neutral: gain 1, no pitch change, forwards.
void resetSettings (float* gains, float* pitches, bool* reversed) noexcept
{
    std::fill (gains, gains + SlicerEngine::maxSlices, 1.0f);
    std::fill (pitches, pitches + SlicerEngine::maxSlices, 0.0f);
    std::fill (reversed, reversed + SlicerEngine::maxSlices, false);
}
} // namespace

SlicerEngine::SlicerEngine()
{
    Virodad::registerAudioFormats (formats);
    resetSettings (sliceGain, slicePitch, sliceReversed);
    // One more than the slices, for the closing marker at 1.0.
    markerCache.reserve (maxSlices + 1);
    reversedCache.reserve (maxSlices);
}

SlicerEngine::~SlicerEngine() = default;

// Mode 1 cuts on the beat grid, where a bpm of 0 falls back to 120. Any other mode cuts at
// transients at least 0.05 seconds apart and ignores bpm.
std::vector<int> SlicerEngine::computeSlices (const juce::AudioBuffer<float>& buffer, double rate, double bpm) const
{
    if (sliceMode.load() == 1)
        return SliceAnalysis::computeFixedSlices (buffer.getNumSamples(), rate, bpm, fixedDivision.load());
    return SliceAnalysis::detectTransientSlices (buffer, rate, sensitivity.load(), 0.05f, maxSlices);
}

// The caller must hold sliceLock. Per-slice settings return to neutral, so stored ones have to be
// applied after this call. Positions beyond maxSlices are dropped.
void SlicerEngine::storeSlices (const std::vector<int>& positions) noexcept
{
    sliceCount = 0;
    resetSettings (sliceGain, slicePitch, sliceReversed);
    for (const int p : positions)
    {
        if (sliceCount >= maxSlices)
            break;
        sliceStarts[sliceCount++] = p;
    }
    resetVoices();
}

// Ends every sounding note at once, without a release stage.
void SlicerEngine::resetVoices() noexcept
{
    for (auto& v : voices)
        v = Voice {};
}

// Must be called with sliceLock released: the spin lock is not re-entrant, so a listener that asks
// for the state again would wait forever.
void SlicerEngine::notifySlicesChanged()
{
    if (onSlicesChanged)
        onSlicesChanged();
}

// Reading and analysis work on local data, so playback goes on during the load and a false result
// leaves the previous sample in place.
bool SlicerEngine::loadSample (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return false;
    const int channels = std::min (2, (int)reader->numChannels);
    // The INT_MAX test comes first and keeps the byte product from overflowing. The limit of 2^30
    // bytes allows 134217728 stereo frames, or twice that in mono.
    if (reader->lengthInSamples > INT_MAX || reader->lengthInSamples * channels * (juce::int64)sizeof (float) > maximumDecodedBytes)
    {
        juce::Logger::writeToLog ("[Slicer] Not loading '" + file.getFullPathName() + "': "
                                  + juce::String (reader->lengthInSamples) + " frames is more than a sample may hold.");
        return false;
    }
    const int length = (int)reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, length);
    reader->read (&buffer, 0, length, 0, true, channels > 1);
    const double rate = reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;
    // Closes the file before the slow analysis starts.
    reader.reset();

    const auto path = file.getFullPathName();
    const double bpm = SliceAnalysis::estimateTempo (buffer, rate, path);
    const auto positions = computeSlices (buffer, rate, bpm);
    std::vector<float> minimum (SliceAnalysis::overviewBins), maximum (SliceAnalysis::overviewBins);
    SliceAnalysis::computePeakOverview (buffer, minimum.data(), maximum.data());

    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        // Swapping instead of copying keeps the lock short.
        std::swap (sample, buffer);
        fileSampleRate = rate;
        samplePath = path;
        sampleLoaded = true;
        detectedBpm = bpm;
        // Has to happen in the same locked block as the swap: old starts and voices could point
        // past the end of a shorter sample.
        storeSlices (positions);
        std::copy (minimum.begin(), minimum.end(), overviewMinimum);
        std::copy (maximum.begin(), maximum.end(), overviewMaximum);
    }
    buffer.setSize (0, 0); // the previous sample goes after the lock

    if (onSampleLoaded)
        onSampleLoaded (samplePath);
    notifySlicesChanged();
    return true;
}

// Cuts the loaded sample again with the current mode, sensitivity and division. Edits to slices
// are lost, including their gain, pitch and direction.
void SlicerEngine::reslice()
{
    if (!sampleLoaded)
        return;
    int length = 0;
    double rate = 44100.0, bpm = 0.0;
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        length = sample.getNumSamples();
        rate = fileSampleRate;
        bpm = detectedBpm;
    }
    if (length == 0)
        return;
    // Only the message thread replaces the sample, so it can be read here without the lock.
    const auto positions = computeSlices (sample, rate, bpm);
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        storeSlices (positions);
    }
    notifySlicesChanged();
}

// x is a fraction of the sample's length. Returns the new slice's index, or -1 when the list is
// full, nothing is loaded or a cut already sits there. The count and starts are read before the
// lock is taken, so edits must come from a single thread.
int SlicerEngine::addSliceAt (float x)
{
    if (!sampleLoaded || sliceCount >= maxSlices)
        return -1;
    const int length = sample.getNumSamples();
    // Position 0 belongs to the first slice, so a new cut starts at 1 or later.
    int p = std::clamp ((int)((float)length * x), 1, std::max (1, length - 1));
    p = snapToZeroCrossing (p);
    // Finds the first start at or after p, which keeps the list ascending: with 0, 1000 and 5000,
    // a cut at 3000 gets index 2.
    int index = sliceCount;
    for (int i = 0; i < sliceCount; ++i)
        if (sliceStarts[i] >= p)
        {
            if (sliceStarts[i] == p)
                return -1;
            index = i;
            break;
        }
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        // Runs from the top down, so no entry is overwritten before it has been moved.
        for (int i = sliceCount; i > index; --i)
        {
            sliceStarts[i] = sliceStarts[i - 1];
            sliceReversed[i] = sliceReversed[i - 1];
            sliceGain[i] = sliceGain[i - 1];
            slicePitch[i] = slicePitch[i - 1];
        }
        sliceStarts[index] = p;
        sliceReversed[index] = false;
        sliceGain[index] = 1.0f;
        slicePitch[index] = 0.0f;
        ++sliceCount;
        // Notes map to slices by index, and the later slices have just moved up by one.
        resetVoices();
    }
    notifySlicesChanged();
    return index;
}

// Slice 0 cannot be removed, which keeps the list starting where the sample does. The audio of a
// deleted slice joins the one before it.
bool SlicerEngine::deleteSlice (int index)
{
    if (index <= 0 || index >= sliceCount)
        return false;
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        for (int i = index; i < sliceCount - 1; ++i)
        {
            sliceStarts[i] = sliceStarts[i + 1];
            sliceReversed[i] = sliceReversed[i + 1];
            sliceGain[i] = sliceGain[i + 1];
            slicePitch[i] = slicePitch[i + 1];
        }
        --sliceCount;
        // The freed slot at the end goes back to neutral settings.
        sliceReversed[sliceCount] = false;
        sliceGain[sliceCount] = 1.0f;
        slicePitch[sliceCount] = 0.0f;
        resetVoices();
    }
    notifySlicesChanged();
    return true;
}

// Index 0 is refused because the first slice stays at the sample's start.
bool SlicerEngine::moveSlice (int index, float x)
{
    if (index <= 0 || index >= sliceCount || !sampleLoaded)
        return false;
    const int length = sample.getNumSamples();
    int p = snapToZeroCrossing (std::clamp ((int)((float)length * x), 1, std::max (1, length - 1)));
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        const int previous = sliceStarts[index - 1];
        const int next = index + 1 < sliceCount ? sliceStarts[index + 1] : length;
        // Keeps 64 samples' distance from both neighbours: between starts at 1000 and 5000 the cut
        // may lie from 1064 to 4936. This runs after the snap, so a limited position need not be a
        // zero crossing.
        p = std::max (p, previous + 64);
        p = std::min (p, next - 64);
        p = std::max (p, 1);
        sliceStarts[index] = p;
        resetVoices();
    }
    notifySlicesChanged();
    return true;
}

// Returns the new direction, and also false for a bad index. Voices are not reset, as the starts
// stay the same; a sounding note keeps the direction it began with.
bool SlicerEngine::toggleSliceReversed (int index)
{
    if (index < 0 || index >= sliceCount)
        return false;
    bool flag = false;
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        flag = sliceReversed[index] = !sliceReversed[index];
    }
    notifySlicesChanged();
    return flag;
}

int SlicerEngine::findMarkerNear (float x, float tolerance) const
{
    const int length = sample.getNumSamples();
    if (!sampleLoaded || sliceCount < 2 || length == 0)
        return -1;
    int best = -1;
    // Starting at the tolerance with a strict comparison means a marker exactly that far away is
    // not hit, and on a tie the earlier one wins.
    float bestDistance = tolerance;
    // Marker 0 is left out because it can be neither moved nor deleted.
    for (int i = 1; i < sliceCount; ++i)
    {
        const float d = std::abs (x - (float)sliceStarts[i] / (float)length);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The last start at or before x decides, which relies on the ascending order. x = 1 gives the last
// slice.
int SlicerEngine::sliceIndexAt (float x) const
{
    if (!sampleLoaded || sliceCount == 0 || x < 0.0f || x > 1.0f)
        return -1;
    const int p = (int)((float)sample.getNumSamples() * x);
    int result = 0;
    for (int i = 0; i < sliceCount; ++i)
        if (sliceStarts[i] <= p)
            result = i;
    return result;
}

// Looks for a rising crossing in the first channel, up to 512 samples back and then as far ahead;
// without one, p is returned unchanged. Cuts at crossings avoid a click from a sudden step.
int SlicerEngine::snapToZeroCrossing (int p) const noexcept
{
    if (!sampleLoaded || sample.getNumChannels() == 0)
        return p;
    const int length = sample.getNumSamples();
    const float* s = sample.getReadPointer (0);
    // Returns the upper sample of the pair: -0.2 at 99 and 0.1 at 100 give 100. Samples that are
    // exactly 0 count as a crossing.
    for (int i = p; i >= std::max (p - 512, 1) + 1; --i)
        if (i < length && s[i - 1] <= 0.0f && s[i] >= 0.0f)
            return i;
    for (int i = std::max (p, 0); i <= std::min (p + 512, length - 1) - 1; ++i)
        if (s[i] <= 0.0f && s[i + 1] >= 0.0f)
            return i + 1;
    return p;
}

// The caches are reserved for the largest list and only the message thread
// touches them: they are refreshed under the lock and copied for the caller
// after it is released, so a render block never waits on an allocation.
std::vector<float> SlicerEngine::getNormalisedMarkers()
{
    {
        // If the lock is busy, the previous list is returned rather than waiting for it.
        const juce::SpinLock::ScopedTryLockType guard (sliceLock);
        if (guard.isLocked())
        {
            markerCache.clear();
            const int length = sample.getNumSamples();
            if (sampleLoaded && length > 0)
            {
                for (int i = 0; i < sliceCount; ++i)
                    markerCache.push_back ((float)sliceStarts[i] / (float)length);
                // Closes the last slice, so n slices give n + 1 markers.
                markerCache.push_back (1.0f);
            }
        }
    }
    return markerCache;
}

std::vector<bool> SlicerEngine::getReversedFlags()
{
    {
        // Locks separately from the marker list, so if one of the two attempts fails the lists can
        // differ in length for a moment.
        const juce::SpinLock::ScopedTryLockType guard (sliceLock);
        if (guard.isLocked())
            reversedCache.assign (sliceReversed, sliceReversed + sliceCount);
    }
    return reversedCache;
}

// Must run under sliceLock, since it reads the slice arrays. Notes count up from firstNote, one
// per slice; those outside the list are ignored.
void SlicerEngine::startSliceVoice (int note, float velocity) noexcept
{
    const int s = note - firstNote;
    if (s < 0 || s >= sliceCount)
        return;
    const int length = sample.getNumSamples();
    const double start = sliceStarts[s];
    // The last slice, or any slice with playToEnd set, runs to the end of the sample.
    const double end = playToEnd.load (std::memory_order_relaxed) || s + 1 >= sliceCount ? length : sliceStarts[s + 1];

    // A voice already on this note is reused first, so repeated hits do not pile up; next comes a
    // free voice, and finally the oldest is taken over.
    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (v.active && v.note == note)
        {
            chosen = &v;
            break;
        }
    if (chosen == nullptr)
        for (auto& v : voices)
            if (v.envelopeStage == 0)
            {
                chosen = &v;
                break;
            }
    if (chosen == nullptr)
    {
        chosen = &voices[0];
        for (auto& v : voices)
            if (v.age < chosen->age)
                chosen = &v;
    }
    auto& v = *chosen;
    v.start = start;
    v.end = end;
    v.reversed = sliceReversed[s];
    // Backwards playback begins on the slice's last sample, as end is exclusive.
    v.position = v.reversed ? end - 1.0 : start;
    v.velocity = velocity;
    v.gain = sliceGain[s];
    // Semitones to speed: 12 doubles it and -12 halves it, changing the length along with the
    // pitch.
    v.rate = std::pow (2.0, slicePitch[s] / 12.0);
    v.note = note;
    v.active = true;
    v.envelopeLevel = 0.0;
    v.envelopeStage = 1;
    // Higher means younger; voice stealing and the playhead both compare this.
    v.age = ++voiceCounter;
}

// Moves the note's voices to release instead of cutting them. It waits for the lock, unlike
// render.
void SlicerEngine::previewNoteOff (int note)
{
    const juce::SpinLock::ScopedLockType guard (sliceLock);
    for (auto& v : voices)
        if (v.active && v.note == note && v.envelopeStage != 0)
            v.envelopeStage = 4;
}

void SlicerEngine::prepare (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    GrainPitchShifter::Config configuration;
    configuration.grainLength44k = 600; // short grains: a slice's ends smear by a fraction of one
    configuration.jitter = 0.1f;
    for (auto& s : shifters)
        s.prepare (sampleRate, 1.0, 2.0, configuration);
    shifting = false;
    // Makes note-ons queued before this point stale: render drops them by their older epoch but
    // still handles release messages.
    deferredMidi.epoch.fetch_add (1);
    reset();
}

void SlicerEngine::reset()
{
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        resetVoices();
    }
    for (auto& s : shifters)
        s.reset();
    playPosition = -1.0f;
}

// Must run under sliceLock, as it starts and changes voices.
void SlicerEngine::handleMidi (const std::uint8_t* data, int size) noexcept
{
    if (size < 2)
        return;
    // Masks out the channel, so all channels play the same slices.
    const int status = data[0] & 0xF0;
    // A note-on with velocity 0 fails this test and is handled as a note-off below.
    if (status == 0x90 && size >= 3 && data[2] > 0)
        startSliceVoice (data[1], data[2] / 127.0f);
    else if (status == 0x80 || (status == 0x90 && size >= 3))
    {
        for (auto& v : voices)
            if (v.active && v.note == data[1] && v.envelopeStage != 0)
                v.envelopeStage = 4;
    }
    else if (status == 0xB0 && size >= 3 && (data[1] == 120 || data[1] == 123))
    {
        // Controller 120 silences voices at once, while 123 lets them go through their release.
        for (auto& v : voices)
            if (v.active)
                v.envelopeStage = data[1] == 120 ? 0 : 4;
        if (data[1] == 120)
            resetVoices();
    }
}

// Adds to the buffers rather than replacing their content. The caller must hold sliceLock, and
// right may be null for mono output.
void SlicerEngine::renderVoices (float* left, float* right, int n) noexcept
{
    const int length = sample.getNumSamples();
    if (!sampleLoaded || length == 0)
        return;
    const float* channel0 = sample.getReadPointer (0);
    // A mono sample feeds both sides.
    const float* channel1 = sample.getNumChannels() > 1 ? sample.getReadPointer (1) : channel0;
    // Compensates for differing rates: a 44100 Hz file on a 48000 Hz output advances 0.91875
    // frames per sample.
    const double speed = fileSampleRate / sampleRate;
    // The lower limits on the times keep the steps below from dividing by zero.
    const double a = std::max (0.0005f, attack.load (std::memory_order_relaxed));
    const double d = std::max (0.001f, decay.load (std::memory_order_relaxed));
    const double s = std::clamp (sustain.load (std::memory_order_relaxed), 0.0f, 1.0f);
    const double r = std::max (0.001f, release.load (std::memory_order_relaxed));
    const double attackStep = 1.0 / (a * sampleRate);
    // Decay is a time constant: after d seconds the level has covered about 63 percent of the way
    // to sustain.
    const double decayCoefficient = 1.0 - std::exp (-1.0 / (d * sampleRate));
    // exp(-4.6) is about 0.01, so after the release time the level has dropped to 1 percent. The
    // 1e-4 cut-off in the loop comes at about twice that time when starting from full level.
    const double releaseCoefficient = std::exp (-4.6 / (r * sampleRate));
    const float level = masterLevel.load (std::memory_order_relaxed);

    // Stays at -1 when no voice is sounding, which also is the value reset writes.
    double newest = -1.0;
    std::uint32_t newestAge = 0;
    for (auto& v : voices)
    {
        if (!v.active)
            continue;
        const double step = v.rate * speed;
        for (int i = 0; i < n; ++i)
        {
            // Stages are 1 attack, 2 decay, 3 sustain and 4 release; stage 3 falls to the default,
            // which holds the level.
            switch (v.envelopeStage)
            {
                case 1:
                    v.envelopeLevel += attackStep;
                    if (v.envelopeLevel >= 1.0)
                    {
                        v.envelopeLevel = 1.0;
                        v.envelopeStage = 2;
                    }
                    break;
                case 2:
                    v.envelopeLevel += (s - v.envelopeLevel) * decayCoefficient;
                    if (std::abs (v.envelopeLevel - s) < 1e-4)
                        v.envelopeStage = 3;
                    break;
                case 4:
                    v.envelopeLevel *= releaseCoefficient;
                    break;
                default:
                    break;
            }
            // Tested before the sample is read, so the position is still within the slice when it
            // is used as an index.
            const bool finished = v.reversed ? v.position < v.start : v.position >= v.end - 1.0;
            if (finished || (v.envelopeStage == 4 && v.envelopeLevel < 1e-4))
            {
                v = Voice {};
                break;
            }
            const int at = (int)v.position;
            // Needed for a reversed slice at the end of the sample: it begins on the last frame,
            // where at + 1 would lie outside.
            const int next = std::min (at + 1, length - 1);
            const auto frac = (float)(v.position - at);
            const float g = (float)(v.envelopeLevel * v.velocity * v.gain * level);
            left[i] += (channel0[at] + (channel0[next] - channel0[at]) * frac) * g;
            if (right != nullptr)
                right[i] += (channel1[at] + (channel1[next] - channel1[at]) * frac) * g;
            v.position += v.reversed ? -step : step;
        }
        // The playhead follows the youngest voice still sounding after this stretch.
        if (v.active && v.age >= newestAge)
        {
            newestAge = v.age;
            newest = v.position / length;
        }
    }
    playPosition.store ((float)newest, std::memory_order_relaxed);
}

// Adds the voices to the output, splitting the block at each MIDI event. The lock is held for the
// whole block, so the slices cannot change halfway through.
void SlicerEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const juce::SpinLock::ScopedTryLockType guard (sliceLock);
    if (!guard.isLocked())
    {
        // A writer holds the store: keep this block's MIDI for the next one and add nothing.
        deferredMidi.capture (midi);
        return;
    }

    // Events held back from blocked calls are handled before this block's own, which keeps their
    // order; their notes start at the block's beginning.
    if (deferredMidi.count > 0 || deferredMidi.overflowChannelMask != 0)
    {
        const int epoch = deferredMidi.epoch.load();
        for (int i = 0; i < deferredMidi.count; ++i)
        {
            const auto& r = deferredMidi.records[i];
            if (r.epoch == epoch || DeferredMidiQueue::isReleaseMessage (&r, r.size))
                handleMidi (r.bytes, r.size);
        }
        // Voices do not remember their channel, so any bit in the mask releases all of them,
        // including notes just started from the queue.
        if (deferredMidi.overflowChannelMask != 0)
            for (auto& v : voices)
                if (v.active)
                    v.envelopeStage = 4;
        deferredMidi.count = 0;
        deferredMidi.overflowChannelMask = 0;
    }

    const int n = output.getNumSamples();
    const int channels = output.getNumChannels();
    if (channels == 0)
        return;
    float* left = output.getWritePointer (0);
    float* right = channels > 1 ? output.getWritePointer (1) : nullptr;
    const float semitones = std::clamp (pitchShift.load (std::memory_order_relaxed), -12.0f, 12.0f);
    const bool shift = std::abs (semitones) > 0.001f;
    // Switching the shift on or off clears the shifters, so leftovers from an earlier use are not
    // heard.
    if (shift != shifting)
    {
        for (auto& s : shifters)
            s.reset();
        shifting = shift;
    }
    if (shift)
        for (auto& s : shifters)
            s.setRatio (std::pow (2.0, semitones / 12.0));

    // Events split the block so notes start on their sample; with a shift the
    // voices go through the shifters, which keep their length and move their pitch.
    int position = 0;
    auto renderTo = [&] (int end)
    {
        if (end <= position)
            return;
        const int count = end - position;
        if (!shift)
            renderVoices (left + position, right != nullptr ? right + position : nullptr, count);
        else
        {
            // Voices are rendered into empty buffers first, because the output may already contain
            // sound that must not be shifted. Fixed arrays with chunks of 256 avoid allocating
            // during playback.
            float dryLeft[256], dryRight[256];
            for (int done = 0; done < count; done += 256)
            {
                const int k = std::min (256, count - done);
                std::fill (dryLeft, dryLeft + k, 0.0f);
                std::fill (dryRight, dryRight + k, 0.0f);
                renderVoices (dryLeft, dryRight, k);
                for (int i = 0; i < k; ++i)
                {
                    left[position + done + i] += shifters[0].process (dryLeft[i]);
                    if (right != nullptr)
                        right[position + done + i] += shifters[1].process (dryRight[i]);
                }
            }
        }
        position = end;
    };
    for (const auto metadata : midi)
    {
        // Sound up to the event is rendered before the event takes effect. In a block of 512 with
        // a note at 100, samples 0 to 99 are rendered without it and the final call does 100 to
        // 511. Events at the same position render nothing in between.
        renderTo (std::clamp (metadata.samplePosition, 0, n));
        handleMidi (metadata.data, metadata.numBytes);
    }
    renderTo (n);
}

juce::var SlicerEngine::getState()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("sensitivity", (double)sensitivity.load());
    o->setProperty ("sliceMode", sliceMode.load());
    o->setProperty ("fixedDivision", fixedDivision.load());
    o->setProperty ("attack", (double)attack.load());
    o->setProperty ("decay", (double)decay.load());
    o->setProperty ("sustain", (double)sustain.load());
    o->setProperty ("release", (double)release.load());
    o->setProperty ("masterLevel", (double)masterLevel.load());
    o->setProperty ("playToEnd", playToEnd.load());
    o->setProperty ("pitchShift", (double)pitchShift.load());
    o->setProperty ("detectedBpm", detectedBpm.load());
    juce::Array<juce::var> slices;
    {
        // Held across path and slices, so both describe the same sample.
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        o->setProperty ("samplePath", samplePath);
        for (int i = 0; i < sliceCount; ++i)
        {
            auto* s = new juce::DynamicObject();
            s->setProperty ("start", sliceStarts[i]);
            // Written only when set; setState reads a missing flag as false.
            if (sliceReversed[i])
                s->setProperty ("reversed", true);
            s->setProperty ("gain", (double)sliceGain[i]);
            s->setProperty ("pitch", (double)slicePitch[i]);
            slices.add (juce::var (s));
        }
    }
    o->setProperty ("slices", slices);
    return juce::var (o);
}

// The order matters: settings come first because loadSample cuts with them, then the sample is
// loaded, and last the stored slices replace that fresh cut.
void SlicerEngine::setState (const juce::var& state)
{
    auto number = [&] (const char* key, float def, float lo, float hi)
    { return Virodad::readJsonFloatInRange (state, key, def, lo, hi); };
    sensitivity = number ("sensitivity", 0.5f, 0.0f, 1.0f);
    sliceMode = std::clamp (Virodad::readJsonInt (state, "sliceMode", 0), 0, 1);
    fixedDivision = std::clamp (Virodad::readJsonInt (state, "fixedDivision", 0), 0, 4);
    attack = number ("attack", 0.001f, 0.0f, 5.0f);
    decay = number ("decay", 0.1f, 0.0f, 5.0f);
    sustain = number ("sustain", 1.0f, 0.0f, 1.0f);
    release = number ("release", 0.05f, 0.0f, 10.0f);
    masterLevel = number ("masterLevel", 0.8f, 0.0f, 1.0f);
    playToEnd = Virodad::readJsonBool (state, "playToEnd", false);
    pitchShift = number ("pitchShift", 0.0f, -12.0f, 12.0f);

    const auto path = Virodad::readJsonString (state, "samplePath", {});
    const auto bpm = Virodad::readJsonDouble (state, "detectedBpm", 0.0);
    // Restoring a state with the same path skips decoding and keeps the sample in memory.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && path != samplePath)
        loadSample (juce::File (path));

    const auto slices = state.getProperty ("slices", {});
    if (!sampleLoaded || !slices.isArray() || slices.size() == 0)
        return;
    const int length = sample.getNumSamples();
    std::vector<int> starts;
    for (int i = 0; i < std::min (slices.size(), maxSlices); ++i)
    {
        const int start = Virodad::readJsonInt (slices[i], "start", -1);
        // A usable list starts at 0, rises strictly and stays inside the sample; 0, 500, 500 is
        // refused. A missing start reads as -1 and fails as well.
        if ((starts.empty() && start != 0) || (!starts.empty() && start <= starts.back()) || start >= length)
            return; // not a usable slice list: keep the cut the load made
        starts.push_back (start);
    }
    {
        const juce::SpinLock::ScopedLockType guard (sliceLock);
        // Must come before the loop, since it sets the slice count and resets the settings the
        // loop fills in.
        storeSlices (starts);
        for (int i = 0; i < sliceCount; ++i)
        {
            sliceReversed[i] = Virodad::readJsonBool (slices[i], "reversed", false);
            const auto g = Virodad::readJsonFloat (slices[i], "gain", 1.0f);
            const auto p = Virodad::readJsonFloat (slices[i], "pitch", 0.0f);
            // Clamping would let NaN through, so values that are not finite are replaced by
            // neutral ones first.
            sliceGain[i] = std::isfinite (g) ? std::clamp (g, 0.0f, 2.0f) : 1.0f;
            slicePitch[i] = std::isfinite (p) ? std::clamp (p, -12.0f, 12.0f) : 0.0f;
        }
        // The stored tempo takes the place of the estimate made by the load, and later calls to
        // reslice use it.
        if (std::isfinite (bpm) && bpm >= 0.0 && bpm < 1000.0)
            detectedBpm = bpm;
    }
    notifySlicesChanged();
}
