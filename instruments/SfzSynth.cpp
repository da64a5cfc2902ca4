/*
 * Splits each audio block at its MIDI events, so that voices render up to an event before it
 * changes them. A note-on goes through findFreeVoice to startVoice, which fills in the voice's
 * bookkeeping and then lets the voice look for a matching region. Key and pedal releases end in
 * the voice's stopNote, with the flags on the voice deciding when. Sustain and wheel state is also
 * kept per channel, so that notes started later pick it up.
 */
#include "instruments/SfzSynth.h"

#include <algorithm>
#include <cmath>

void SfzSynth::setCurrentPlaybackSampleRate (double rate)
{
    if (sampleRate == rate)
        return;
    // Channel 0 reaches every voice. The stop comes before the rate change, so a fade started here
    // is measured at the rate the voice was running at.
    allNotesOff (0, false);
    sampleRate = rate;
    for (auto& v : voices)
        v->setCurrentPlaybackSampleRate (rate);
}

void SfzSynth::addVoice (std::unique_ptr<SfzVoice> voice)
{
    voice->setCurrentPlaybackSampleRate (sampleRate);
    voices.push_back (std::move (voice));
}

std::unique_ptr<SfzVoice> SfzSynth::removeLastVoice()
{
    if (voices.empty())
        return {};
    auto v = std::move (voices.back());
    voices.pop_back();
    return v;
}

void SfzSynth::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample,
                                int numSamples)
{
    const bool haveChannels = output.getNumChannels() > 0;
    const int end = startSample + numSamples;
    int position = startSample;
    // For a 512-frame block from 0 with events at 100 and 300, the voices render 0 to 100, 100 to
    // 300 and 300 to 512. Without output channels no voice renders, but the events still take
    // effect.
    const auto render = [&] (int upTo)
    {
        if (upTo > position && haveChannels)
            for (auto& v : voices)
                v->renderNextBlock (output, position, upTo - position);
        position = std::max (position, upTo);
    };
    for (const auto metadata : midi)
    {
        // An event stamped outside the block is handled at its nearest edge instead of being
        // dropped.
        const int at = juce::jlimit (startSample, end, metadata.samplePosition);
        render (at);
        handleMidiEvent (metadata.getMessage());
    }
    render (end);
}

void SfzSynth::handleMidiEvent (const juce::MidiMessage& m)
{
    const int channel = m.getChannel();
    if (m.isNoteOn())
        noteOn (channel, m.getNoteNumber(), m.getFloatVelocity());
    else if (m.isNoteOff())
        noteOff (channel, m.getNoteNumber(), true);
    else if (m.isAllNotesOff() || m.isAllSoundOff())
        allNotesOff (channel, true);
    else if (m.isPitchWheel())
    {
        // Stored even when no voice plays on the channel, because startVoice hands it to the next
        // note.
        if (channel >= 1 && channel <= 16)
            lastPitchWheelValues[channel - 1] = m.getPitchWheelValue();
        for (auto& v : voices)
            if (channel <= 0 || v->isPlayingChannel (channel))
                v->pitchWheelMoved (m.getPitchWheelValue());
    }
    else if (m.isAftertouch())
    {
        for (auto& v : voices)
            if (v->getCurrentlyPlayingNote() == m.getNoteNumber() && (channel <= 0 || v->isPlayingChannel (channel)))
                v->pressureChanged (m.getAfterTouchValue());
    }
    else if (m.isChannelPressure())
    {
        for (auto& v : voices)
            if (channel <= 0 || v->isPlayingChannel (channel))
                v->pressureChanged (m.getChannelPressureValue());
    }
    else if (m.isController())
    {
        if (m.getControllerNumber() == 0x40)
            handleSustainPedal (channel, m.getControllerValue() >= 64);
        else if (m.getControllerNumber() == 0x42)
            handleSostenutoPedal (channel, m.getControllerValue() >= 64);
    }
}

void SfzSynth::noteOn (int channel, int note, float velocity)
{
    if (sound == nullptr)
        return;
    // A note still ringing (pedals) is released before the new one starts.
    for (auto& v : voices)
        if (v->getCurrentlyPlayingNote() == note && v->isPlayingChannel (channel))
            v->stopNote (1.0f, true);
    startVoice (findFreeVoice (note, true), channel, note, velocity);
}

void SfzSynth::startVoice (SfzVoice* voice, int channel, int note, float velocity)
{
    if (voice == nullptr || sound == nullptr)
        return;
    // A stolen voice is stopped without a tail first. If it is still busy fading, startRegion
    // queues the new note behind the fade instead of cutting the old sound.
    if (voice->getCurrentlyPlayingSound() != nullptr)
        voice->stopNote (0.0f, false);
    // Set before startNote, which clears note, channel and sound again when no region matches. Set
    // afterwards, they would make a voice without a region look as if it played.
    voice->currentlyPlayingNote = note;
    voice->currentChannel = channel;
    voice->noteOnTime = ++lastNoteOnCounter;
    voice->playingSound = sound;
    voice->keyDown = true;
    voice->sostenutoPedalDown = false;
    voice->sustainPedalDown = channel >= 0 && channel <= 16 && sustainPedalsDown[channel];
    voice->startNote (note, velocity, sound.get(), channel >= 1 && channel <= 16 ? lastPitchWheelValues[channel - 1] : 8192);
}

void SfzSynth::noteOff (int channel, int note, bool allowTailOff)
{
    for (auto& v : voices)
        if (v->getCurrentlyPlayingNote() == note && v->isPlayingChannel (channel) && v->getCurrentlyPlayingSound() != nullptr)
        {
            // The key is marked up even while a pedal holds the voice, so that handleSustainPedal
            // can stop it later.
            v->keyDown = false;
            if (!(v->isSustainPedalDown() || v->isSostenutoPedalDown()))
                v->stopNote (0.0f, allowTailOff);
        }
}

void SfzSynth::allNotesOff (int channel, bool allowTailOff)
{
    for (auto& v : voices)
        if (channel <= 0 || v->isPlayingChannel (channel))
            v->stopNote (1.0f, allowTailOff);
    std::fill (std::begin (sustainPedalsDown), std::end (sustainPedalsDown), false);
}

void SfzSynth::handleSustainPedal (int channel, bool down)
{
    if (channel < 1 || channel > 16)
        return;
    if (down)
    {
        sustainPedalsDown[channel] = true;
        for (auto& v : voices)
            if (v->isPlayingChannel (channel) && v->isKeyDown())
                v->sustainPedalDown = true;
        return;
    }
    for (auto& v : voices)
        if (v->isPlayingChannel (channel))
        {
            v->sustainPedalDown = false;
            if (!(v->isKeyDown() || v->isSostenutoPedalDown()))
                v->stopNote (1.0f, true);
        }
    sustainPedalsDown[channel] = false;
}

void SfzSynth::handleSostenutoPedal (int channel, bool down)
{
    // Pressing the pedal marks only voices already playing on the channel; startVoice clears the
    // mark for later notes.
    for (auto& v : voices)
        if (v->isPlayingChannel (channel))
        {
            if (down)
                v->sostenutoPedalDown = true;
            else if (v->isSostenutoPedalDown())
                v->stopNote (1.0f, true);
        }
}

SfzVoice* SfzSynth::findFreeVoice (int note, bool steal) const
{
    for (auto& v : voices)
        if (!v->isBusy())
            return v.get();
    if (!steal)
        return nullptr;
    for (auto& v : voices)
        if (v->isBusy() && v->getCurrentlyPlayingNote() == note)
            return v.get();

    SfzVoice* best = nullptr;
    double bestScore = 0.0;
    // The highest score is stolen, and a tie keeps the earlier voice. A released voice at level
    // 0.2 that has played 4 seconds, 12 semitones away, scores 1000 + 400 + 120 + 10 = 1530; a
    // held one of the same age and distance scores 130. The 2000 penalty protects notes younger
    // than 30 ms, and a sustained note goes before a held one.
    for (auto& v : voices)
    {
        if (!v->isBusy())
            continue;
        const double rate = v->getSampleRate();
        double score = 0.0;
        if (v->isReleased())
            score += 1000.0;
        score += (1.0 - v->getReleaseLevel()) * 500.0;
        score += std::min ((double)v->getSamplesPlayed() / rate, 10.0) * 30.0;
        if ((double)v->getSamplesPlayed() < rate * 0.03)
            score -= 2000.0;
        score += std::min (std::abs (v->getNote() - note) / 24.0, 1.0) * 20.0;
        if (v->isSustained())
            score += 200.0;
        if (best == nullptr || score > bestScore)
        {
            best = v.get();
            bestScore = score;
        }
    }
    if (best != nullptr)
        return best;
    return voices.empty() ? nullptr : voices.front().get();
}

void SfzSynth::clearSustainFlags() noexcept
{
    for (auto& v : voices)
        v->setSustained (false);
}

void SfzSynth::setNoteSustained (int note, bool on) noexcept
{
    for (auto& v : voices)
        if (v->isBusy() && !v->isReleased() && v->getNote() == note)
            v->setSustained (on);
}

void SfzSynth::startExtraRegion (const SfzRegion& region, int note, int velocity, float gain, int startOffset)
{
    if (sound == nullptr)
        return;
    const int g = region.group;
    if (g != 0)
    {
        // Waiting starts are cancelled before ringing voices are killed, because the second loop
        // skips a voice that still has a start pending. Group 0 chokes nothing.
        for (auto& v : voices)
            if (v->hasPendingStart() && v->getPendingRegion() != nullptr && v->getPendingRegion()->off_by == g)
                v->cancelPendingStart();
        for (auto& v : voices)
            if (v->isBusy() && v->getRegion() != nullptr && v->getRegion()->off_by == g && !v->isBeingKilled()
                && !v->hasPendingStart())
                v->kill();
    }
    // Without stealing, the region is dropped when every voice is busy. The voice keeps the
    // region's address, so the region must outlive its playback.
    if (auto* v = findFreeVoice (note, false))
        v->startRegion (sound.get(), &region, note, velocity, gain, startOffset);
}
