/*
 * Plays one region at a time, reading the start of the sample from preloaded memory and the rest
 * from two stream buffers that are filled on request. One buffer is read while the other is
 * written, and a generation number rejects chunks meant for an earlier start. A note given to a
 * busy voice waits in pendingStart until the old sound has faded. renderNextBlock works through
 * start delay, kill fade, pending start and normal playback in that order, and any of them may use
 * up the block.
 */
#include "instruments/SfzVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::int64 chunkStep = 32768;
constexpr juce::int64 prefetchMargin = 4096;
constexpr juce::int64 jumpBack = 16384;
constexpr int declickLength = 64;

// -6 dB gives about 0.5; -100 dB and below count as silence.
float dbToGain (float db) noexcept { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; }

// Rounds down to a chunk boundary, so 40000 becomes 32768. Nearby frames thus share one start,
// which lets readFrame see that it has already been asked for.
juce::int64 align (juce::int64 x) noexcept { return (x / chunkStep) * chunkStep; }
} // namespace

SfzVoice::SfzVoice (int slot) : slotInSynth (slot)
{
    for (auto& buffer : streamData)
        for (auto& channel : buffer)
            channel.reset (new float[(size_t)streamBufferFrames]); // left untouched until a fill writes it
    for (int b = 0; b < 2; ++b)
    {
        streamFirst[b].store (0);
        streamValid[b].store (0);
    }
}

SfzVoice::~SfzVoice()
{
    // Requests carry this voice's address, so they are withdrawn before it goes away.
    if (registeredSound != nullptr)
        registeredSound->withdrawVoice (this, slotInSynth);
}

void SfzVoice::clearCurrentNote() noexcept
{
    currentlyPlayingNote = -1;
    currentChannel = 0;
    playingSound = nullptr;
}

juce::int64 SfzVoice::clampStart (juce::int64 x) const noexcept
{
    const auto length = sample != nullptr ? sample->lengthFrames : 0;
    if (length <= 1 || x < 0)
        return 0;
    return std::min (x, length - 1);
}

void SfzVoice::resetStreaming() noexcept
{
    // The generation moves on first, so a chunk for the old start fails its check. A current
    // stream of -1 makes stream reads miss until a new chunk arrives.
    generation.fetch_add (1, std::memory_order_acq_rel);
    currentStream.store (-1, std::memory_order_release);
    for (int b = 0; b < 2; ++b)
    {
        streamFirst[b].store (0);
        streamValid[b].store (0);
    }
    lastRequestedStart = -1;
}

void SfzVoice::requestChunk (juce::int64 start)
{
    lastRequestedStart = start;
    if (sound == nullptr)
        return;
    // Kept apart from sound, which is cleared when a voice ends, so that silence() and the
    // destructor can still withdraw.
    registeredSound = sound;
    if (!sound->requestStreamChunk (this, slotInSynth, sampleIndex, start, currentGeneration()))
        lastRequestedStart = -1; // the request lock was busy: ask again on the next frame
}

void SfzVoice::writeStreamChunk (const juce::AudioBuffer<float>& source, int frames, juce::int64 firstFrame,
                                 std::uint64_t requestGeneration) noexcept
{
    if (requestGeneration != currentGeneration())
        return;
    // Writes to the buffer that is not being read; with no current stream (-1) that is buffer 0.
    // The release store of currentStream comes last, so a reader that acquires the new index also
    // sees the frames, first and valid written before it. A mono source fills both sides.
    const int target = currentStream.load (std::memory_order_acquire) == 0 ? 1 : 0;
    const int m = std::min (frames, streamBufferFrames);
    for (int c = 0; c < 2; ++c)
        std::copy_n (source.getReadPointer (std::min (c, source.getNumChannels() - 1)), m, streamData[target][c].get());
    streamFirst[target].store (firstFrame, std::memory_order_relaxed);
    streamValid[target].store (m, std::memory_order_relaxed);
    if (requestGeneration == currentGeneration())
        currentStream.store (target, std::memory_order_release);
}

bool SfzVoice::readFrame (juce::int64 p, float& left, float& right)
{
    if (sample == nullptr || p < 0 || p >= sample->lengthFrames)
        return false;
    if (p < sample->preloadedFrames)
    {
        left = sample->preloaded.getSample (0, (int)p);
        right = sample->preloaded.getSample (1, (int)p);
        return true;
    }

    const bool offline = sound != nullptr && sound->nonRealtime.load (std::memory_order_relaxed);
    const auto fromCurrent = [this, p, &left, &right] (int& validOut, juce::int64& firstOut)
    {
        const int cur = currentStream.load (std::memory_order_acquire);
        if (cur < 0)
            return false;
        firstOut = streamFirst[cur].load (std::memory_order_relaxed);
        validOut = streamValid[cur].load (std::memory_order_relaxed);
        if (p < firstOut || p >= firstOut + validOut)
            return false;
        left = streamData[cur][0][(size_t)(p - firstOut)];
        right = streamData[cur][1][(size_t)(p - firstOut)];
        return true;
    };

    int valid = 0;
    juce::int64 first = 0;
    if (fromCurrent (valid, first))
    {
        // Prefetch near the end of the chunk: if it starts at 32768 and holds 40960 frames, frame
        // 69632 is the first to ask for the next one, at 65536. lastRequestedStart keeps the
        // following frames from asking again.
        if (!offline && valid > 0 && p - first >= valid - prefetchMargin)
        {
            const auto next = clampStart (align (std::max ((juce::int64)sample->preloadedFrames, p)));
            if (next != lastRequestedStart)
                requestChunk (next);
        }
        return true;
    }

    // A miss starts the chunk at least 16384 frames back where the preload allows: frame 70000
    // asks for 32768, not 65536.
    const auto next = clampStart (align (std::max ((juce::int64)sample->preloadedFrames, p - jumpBack)));
    if (next == lastRequestedStart)
        return false; // on its way
    requestChunk (next);
    // Offline, the stream is read again at once, so a chunk written during the request already
    // serves this frame.
    return offline && fromCurrent (valid, first);
}

void SfzVoice::startNote (int midiNote, float midiVelocity, SfzInstrumentSound* s, int wheel)
{
    if (s == nullptr)
        return;
    const int v = juce::jlimit (1, 127, juce::roundToInt (midiVelocity * 127.0f));
    const float x = random.nextFloat();
    for (const auto& r : s->regions)
    {
        if (r.sampleIndex < 0 || r.trigger != "attack")
            continue;
        if (midiNote < r.lokey || midiNote > r.hikey || v < r.lovel || v > r.hivel)
            continue;
        // The upper bound is exclusive, so regions with ranges 0 to 0.5 and 0.5 to 1 never both
        // match one draw. The first matching region wins.
        if (!(r.lorand <= x && x < r.hirand))
            continue;
        // The wheel spans two semitones each way: 8192 gives 1.0, and 0 gives about 0.89.
        bendRatio = std::pow (2.0, ((wheel - 8192) / 8192.0) * 2.0 / 12.0);
        startRegion (s, &r, midiNote, v, 1.0f, 0);
        return;
    }
    clearCurrentNote();
}

void SfzVoice::startRegion (SfzInstrumentSound* s, const SfzRegion* r, int midiNote, int v, float gain, int offset)
{
    const auto* slot = s != nullptr && r != nullptr ? s->sampleToStart (r->sampleIndex) : nullptr;
    if (slot == nullptr)
    {
        clearCurrentNote();
        sound = nullptr;
        region = nullptr;
        sample = nullptr;
        pending = false;
        killing = false;
        return;
    }
    if (!isBusy())
    {
        beginRegion (s, r, slot, midiNote, v, gain, offset);
        return;
    }
    // The region waits while the old sound fades for 5 ms, which is 240 frames at 48 kHz. The
    // sample slot is not kept; startPendingRegion looks it up again.
    pendingStart = {s, r, midiNote, v, gain, false};
    pending = true;
    crossfadeLength = crossfadeCounter = juce::roundToInt (getSampleRate() * 0.005);
}

void SfzVoice::beginRegion (SfzInstrumentSound* s, const SfzRegion* r, const SfzSampleSlot* slot, int midiNote,
                            int v, float gain, int offset)
{
    sound = s;
    region = r;
    sample = slot;
    sampleIndex = r->sampleIndex;
    note = midiNote;
    velocity = v;
    startDelay = std::max (0, offset);
    position = 0.0;

    // Must precede the request, which carries the new generation; the other way round, the answer
    // would be rejected.
    resetStreaming();
    if (slot->lengthFrames > 0)
        requestChunk (clampStart (align (slot->preloadedFrames)));

    const double rate = getSampleRate();
    released = false;
    killing = false;
    releaseLevel = 1.0f;
    pressureGain = 1.0f;
    declick = false;
    declickLeft = 0;
    holdGain = 1.0f;
    last = {};
    holdCoefficient = (float)std::exp (-1.0 / (rate * 0.01));
    pending = false;
    samplesPlayed = 0;

    const float vel = v / 127.0f;
    // Velocity acts squared and is blended in by amp_veltrack. Velocity 64 gives about 0.25 at 100
    // percent and about 0.63 at 50 percent.
    voiceGain = dbToGain (r->volume) * (1.0f + (vel * vel - 1.0f) * juce::jlimit (0.0f, 1.0f, r->amp_veltrack / 100.0f))
                * gain;

    if (playbackRate <= 0.0)
        return;
    baseRatio = slot->sampleRate / playbackRate;
    keyTracking = r->pitch_keytrack != 0;
    if (keyTracking)
    {
        // A 44100 Hz sample at 48000 Hz advances 0.91875 frames per output frame, and twice that
        // one octave above the key centre. Without key tracking, neither tune nor the wheel
        // applies.
        baseRatio *= std::pow (2.0, ((midiNote - r->pitch_keycenter) + r->tune / 100.0) / 12.0);
        increment = baseRatio * bendRatio;
    }
    else
    {
        increment = baseRatio;
    }
    fadeInLength = std::max (1, juce::roundToInt (playbackRate * 0.005));
    fadeInLeft = fadeInLength;
    // ampeg_release is the time to fall to 1/e. Playback ends below 0.0001, about 9.2 times as
    // long, so 0.2 seconds rings for about 1.8.
    releaseCoefficient = (float)std::exp (-1.0 / (std::max (r->ampeg_release, 0.001f) * playbackRate));
    regionGroup = r->group;
    outputGroup = r->outputGroup;
    oneShot = r->loop_mode == "one_shot";
}

bool SfzVoice::startPendingRegion()
{
    if (!pending)
    {
        endVoice();
        return false;
    }
    const auto p = pendingStart;
    pending = false;
    const auto* slot = p.sound != nullptr ? p.sound->sampleToStart (p.region->sampleIndex) : nullptr;
    if (slot == nullptr)
    {
        endVoice();
        return false;
    }
    beginRegion (p.sound, p.region, slot, p.note, p.velocity, p.gain, 0);
    // Applied after beginRegion, which resets released.
    if (p.releasedWhilePending)
        released = true;
    return true;
}

void SfzVoice::kill() noexcept
{
    killing = true;
    killLength = killCounter = juce::roundToInt (getSampleRate() * 0.005);
}

void SfzVoice::stopNote (float, bool allowTailOff)
{
    if (pending)
    {
        if (pendingStart.region->loop_mode != "one_shot" || !allowTailOff)
        {
            // The waiting note has not begun, so a release with tail is only recorded here and
            // takes effect once it starts. A one-shot ignores it.
            if (!allowTailOff)
                pending = false;
            else
                pendingStart.releasedWhilePending = true;
        }
        return;
    }
    if (allowTailOff)
    {
        if (!oneShot)
            released = true;
        return;
    }
    if (isBusy())
    {
        // A fade already running is not restarted, which would jump back to full level.
        if (!killing)
            kill();
    }
    else
    {
        clearCurrentNote();
    }
}

void SfzVoice::pitchWheelMoved (int wheel) noexcept
{
    bendRatio = std::pow (2.0, ((wheel - 8192) / 8192.0) * 2.0 / 12.0);
    if (keyTracking)
        increment = baseRatio * bendRatio;
}

void SfzVoice::pressureChanged (int value) noexcept { pressureGain = 1.0f + juce::jlimit (0, 127, value) / 127.0f; }

void SfzVoice::silence() noexcept
{
    if (registeredSound != nullptr)
        registeredSound->withdrawVoice (this, slotInSynth);
    registeredSound = nullptr;
    resetStreaming();
    sound = nullptr;
    region = nullptr;
    sample = nullptr;
    pending = false;
    pendingStart = {};
    startDelay = 0;
    crossfadeCounter = 0;
    killing = false;
    killCounter = 0;
    released = false;
    sustained = false;
    releaseLevel = 1.0f;
    clearCurrentNote();
}

void SfzVoice::endVoice() noexcept
{
    // The peak is reported first, since it needs the sound that is cleared below.
    if (sound != nullptr && outputGroup >= 0 && outputGroup < 16)
        sound->raiseGroupPeak (outputGroup, blockPeak);
    clearCurrentNote();
    sound = nullptr;
    region = nullptr;
    sample = nullptr;
    killing = false;
}

juce::AudioBuffer<float>& SfzVoice::targetBuffer (juce::AudioBuffer<float>& main) const noexcept
{
    if (sound != nullptr && sound->groupBuffers != nullptr && outputGroup >= 0 && outputGroup < sound->numGroupBuffers)
        return sound->groupBuffers[outputGroup];
    return main;
}

float SfzVoice::groupLevel() const noexcept
{
    return sound != nullptr && outputGroup >= 0 && outputGroup < 16 ? sound->groupLevels[outputGroup] : 1.0f;
}

bool SfzVoice::interpolatedFrame (float& left, float& right)
{
    const auto base = (juce::int64)std::floor (position);
    float l0, r0;
    if (!readFrame (base, l0, r0))
        return false;
    float l1 = l0, r1 = r0;
    // With no next frame, at the sample's end or before its chunk arrives, the current frame is
    // held.
    if (!readFrame (base + 1, l1, r1))
    {
        l1 = l0;
        r1 = r0;
    }
    const auto frac = (float)(position - (double)base);
    left = l0 + (l1 - l0) * frac;
    right = r0 + (r1 - r0) * frac;
    return true;
}

int SfzVoice::renderFade (juce::AudioBuffer<float>& main, int start, int n, int& counter, int length)
{
    auto& target = targetBuffer (main);
    const bool stereo = target.getNumChannels() > 1;
    const float level = voiceGain * releaseLevel * groupLevel();
    int i = 0;
    for (; i < n && counter > 0; ++i)
    {
        float l, r;
        if (sample == nullptr || position >= (double)sample->lengthFrames - 1.0 || !interpolatedFrame (l, r))
        {
            // Running out of data ends the fade early; a zero counter tells the caller it is
            // finished.
            counter = 0;
            break;
        }
        const float g = std::sin ((float)counter / (float)std::max (1, length) * juce::MathConstants<float>::halfPi) * level;
        target.addSample (0, start + i, g * l);
        if (stereo)
            target.addSample (1, start + i, g * r);
        position += increment;
        --counter;
    }
    return i;
}

void SfzVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n)
{
    // The delay carries over blocks: 700 frames with blocks of 512 skip the first block and start
    // at frame 188 of the second.
    if (startDelay > 0)
    {
        const int skip = std::min (n, startDelay);
        startDelay -= skip;
        start += skip;
        n -= skip;
        if (n <= 0)
            return;
    }

    if (killing)
    {
        const int used = renderFade (buffer, start, n, killCounter, killLength);
        start += used;
        n -= used;
        if (killCounter > 0)
            return;
        killing = false;
        sound = nullptr;
        region = nullptr;
        sample = nullptr;
        if (!pending)
        {
            clearCurrentNote();
            return;
        }
        // The kill fade has already silenced the old sound, so the pending region starts in the
        // rest of this block without a second fade.
        crossfadeCounter = 0;
    }

    if (pending)
    {
        if (crossfadeCounter > 0 && isBusy())
        {
            const int used = renderFade (buffer, start, n, crossfadeCounter, crossfadeLength);
            start += used;
            n -= used;
            if (crossfadeCounter > 0)
                return;
        }
        if (!startPendingRegion())
            return;
    }

    if (!isBusy() || n <= 0)
        return;

    auto& target = targetBuffer (buffer);
    const bool stereo = target.getNumChannels() > 1;
    const float level = groupLevel();
    blockPeak = 0.0f;
    bool ended = false;

    for (int i = 0; i < n; ++i)
    {
        float l, r;
        if (interpolatedFrame (l, r))
        {
            if (declick)
            {
                // The first frame after a gap starts from the last value heard, scaled by
                // holdGain, and blends into the sample over 64 frames. holdGain decays with a 10
                // ms time constant during the gap, so after a long one the blend starts near zero.
                if (declickLeft == 0)
                {
                    held = {holdGain * last.left, holdGain * last.right};
                    declickLeft = declickLength;
                }
                const float k = 1.0f - (float)declickLeft / (float)declickLength;
                l = held.left + (l - held.left) * k;
                r = held.right + (r - held.right) * k;
                if (--declickLeft == 0)
                {
                    declick = false;
                    holdGain = 1.0f;
                }
            }
            last = {l, r};

            float fade = 1.0f;
            if (fadeInLeft > 0)
            {
                fade = std::sin ((1.0f - (float)fadeInLeft / (float)fadeInLength) * juce::MathConstants<float>::halfPi);
                --fadeInLeft;
            }
            if (released)
                releaseLevel *= releaseCoefficient;

            const float g = voiceGain * releaseLevel * fade * level * pressureGain;
            target.addSample (0, start + i, g * l);
            if (stereo)
                target.addSample (1, start + i, g * r);
            position += increment;
            ++samplesPlayed;
            blockPeak = std::max ({blockPeak, std::abs (g * l), std::abs (g * r)});
            if (released && releaseLevel < 0.0001f)
            {
                ended = true;
                break;
            }
        }
        else
        {
            // A failed read means the end only from the last frame on; before that the data is
            // just late. Position and release keep moving through a gap, so the note stays in
            // time.
            if (position >= (double)sample->lengthFrames - 1.0)
            {
                ended = true;
                break;
            }
            // Underrun: silence while the chunk is on its way, a declick when data returns.
            position += increment;
            ++samplesPlayed;
            declick = true;
            declickLeft = 0;
            holdGain *= holdCoefficient;
            if (released)
                releaseLevel *= releaseCoefficient;
        }
    }

    if (ended)
        endVoice();
    else if (sound != nullptr && outputGroup >= 0 && outputGroup < 16)
        sound->raiseGroupPeak (outputGroup, blockPeak);
}
