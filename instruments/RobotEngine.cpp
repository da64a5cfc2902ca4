/*
 * Plays eight spoken phrases as a one-voice instrument, using syllable clips held by a phrase
 * cache. Normally each new key starts the next syllable of the selected phrase, pitched around
 * note 60; in whole-sentence mode a key picks a phrase and its syllables follow one another. The
 * settings are stored as base values, copied by syncParameters into the effective ones that
 * modulation and render use. Each block handles MIDI, then a panel preview, then sets smoother
 * targets and runs every sample through gain, delay, plate and pan. Clips and caches that the
 * voice lets go during playback are passed to retire.
 */
#include "RobotEngine.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
const char* const defaultPhrases[8] = {
    "hello world",   "i am a robot", "we are the machines", "the future is now", "take me to your leader",
    "system online", "sing with me", "good night"};

// In the default rounding mode ties go to the even number: 60.5 gives 60 and 61.5 gives 62.
float roundHalfEven (double v)
{
    return static_cast<float> (std::nearbyint (v));
}
} // namespace

RobotEngine::RobotEngine()
{
    for (int i = 0; i < 8; ++i)
    {
        phrasePitch[static_cast<std::size_t> (i)] = 0.0f;
        phraseVol[static_cast<std::size_t> (i)] = 1.0f;
        phrasePan[static_cast<std::size_t> (i)] = 0.0f;
        // Rows default to notes 60 to 67. setState and getState rely on the same 60 + i, so change
        // all three together.
        phraseNote[static_cast<std::size_t> (i)] = 60 + i;
        cache.setPhraseText (i, defaultPhrases[i]);
    }
    panLeft.snap (1.0f);
    panRight.snap (1.0f);
    // Modulation gets the addresses of the effective values, not of the stored settings, so it
    // never alters what getState saves. The ranges match the clamps in syncParameters.
    addModulationTarget ("pitch", &effectivePitch, 40.0f, 300.0f, 1);
    addModulationTarget ("reverb", &effectiveReverb, 0.0f, 1.0f);
    addModulationTarget ("delay", &effectiveDelay, 0.0f, 1.0f);
    addModulationTarget ("volume", &effectiveVolume, -60.0f, 6.0f);
    syncParameters();
    cache.setVoice (pitch, formantShift, speed, sampleRate);
    // Built at the default rate so a render before prepare stays in bounds.
    plate.prepare (static_cast<float> (sampleRate));
}

RobotEngine::~RobotEngine() = default;

// Overwrites the effective values with the clamped base values, which also discards any modulation
// applied to them since the last call.
void RobotEngine::syncParameters()
{
    effectivePitch = juce::jlimit (40.0f, 300.0f, pitch.load());
    effectiveVolume = juce::jlimit (-60.0f, 6.0f, volumeDb.load());
    effectiveReverb = juce::jlimit (0.0f, 1.0f, reverb.load());
    effectiveDelay = juce::jlimit (0.0f, 1.0f, delay.load());
}

// Spreads the pan over a quarter circle, scaled by root 2 so that the centre has gain 1 on both
// sides and the squares add up to 2. For p = 0.5 the angle is 67.5 degrees, giving about 0.54 left
// and 1.31 right. The ends and the centre are set directly, so they are exact.
void RobotEngine::constantPowerPan (float p, float& left, float& right) noexcept
{
    constexpr float root2 = 1.41421356f;
    if (p <= -1.0f)
        left = root2, right = 0.0f;
    else if (p >= 1.0f)
        left = 0.0f, right = root2;
    else if (p == 0.0f)
        left = right = 1.0f;
    else
    {
        const float a = (p + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        left = root2 * std::cos (a);
        right = root2 * std::sin (a);
    }
}

// The cache gets the current voice first, so that all eight refreshes work from the same settings.
void RobotEngine::rebuildStalePhrases()
{
    cache.setVoice (pitch, formantShift, speed, sampleRate);
    for (int i = 0; i < 8; ++i)
        cache.refreshPhrase (i);
}

RobotEngine::VoiceValues RobotEngine::getVoiceValues() const noexcept
{
    return {pitch.load(), formantShift.load(), speed.load(), volumeDb.load(), reverb.load(), delay.load()};
}

// Stores base values only. The effective ones follow at the next syncParameters, and the cache
// hears of a new pitch, formant or speed at the next setVoice, for example through refreshPhrase.
void RobotEngine::setVoiceValues (const VoiceValues& v) noexcept
{
    pitch.store (juce::jlimit (40.0f, 300.0f, v.pitch));
    formantShift.store (juce::jlimit (0.5f, 1.6f, v.formantShift));
    speed.store (juce::jlimit (0.25f, 4.0f, v.speed));
    volumeDb.store (juce::jlimit (-60.0f, 6.0f, v.volumeDb));
    reverb.store (juce::jlimit (0.0f, 1.0f, v.reverb));
    delay.store (juce::jlimit (0.0f, 1.0f, v.delay));
}

// An unknown row is ignored, while values out of range are clamped. The pitch offset is in
// semitones: render turns 12 into a doubled speed.
void RobotEngine::setRowValues (int row, float pitchOffset, float volume, float pan) noexcept
{
    if (row < 0 || row > 7)
        return;
    const auto slot = static_cast<std::size_t> (row);
    phrasePitch[slot].store (juce::jlimit (-24.0f, 24.0f, pitchOffset));
    phraseVol[slot].store (juce::jlimit (0.0f, 1.0f, volume));
    phrasePan[slot].store (juce::jlimit (-1.0f, 1.0f, pan));
}

void RobotEngine::setRowNote (int row, int note) noexcept
{
    if (row >= 0 && row <= 7)
        phraseNote[static_cast<std::size_t> (row)].store (juce::jlimit (0, 127, note));
}

void RobotEngine::refreshPhrase (int phrase)
{
    cache.setVoice (pitch, formantShift, speed, sampleRate);
    cache.refreshPhrase (phrase);
}

void RobotEngine::rebuildPhrase (int phrase)
{
    cache.setVoice (pitch, formantShift, speed, sampleRate);
    cache.rebuildPhrase (phrase);
}

// A missing key resets its setting to the default, except for the phrase texts, the selected
// phrase and the preset name, which keep their current values. A state that isn't an object
// changes nothing.
void RobotEngine::setState (const juce::var& state)
{
    if (!state.isObject())
        return;
    pitch = juce::jlimit (40.0f, 300.0f, Virodad::readJsonFloat (state, "pitch", 80.0f));
    formantShift = juce::jlimit (0.5f, 1.6f, Virodad::readJsonFloat (state, "formantShift", 1.0f));
    speed = juce::jlimit (0.25f, 4.0f, Virodad::readJsonFloat (state, "speed", 1.0f));
    float db;
    if (state.hasProperty ("volumeDb"))
        db = Virodad::readJsonFloat (state, "volumeDb", -3.0980392f);
    else
    {
        // Without volumeDb the level comes from a linear gain: 0.7 gives 20 * log10 (0.7), about
        // -3.1 dB. Zero or less goes straight to the -60 dB floor, as the logarithm has no finite
        // value there.
        const float gain = Virodad::readJsonFloat (state, "volume", 0.7f);
        db = gain <= 0.0f ? -60.0f : 20.0f * std::log10 (gain);
    }
    volumeDb = juce::jlimit (-60.0f, 6.0f, db);
    reverb = juce::jlimit (0.0f, 1.0f, Virodad::readJsonFloat (state, "reverb", 0.3f));
    delay = juce::jlimit (0.0f, 1.0f, Virodad::readJsonFloat (state, "delay", 0.0f));
    if (state.hasProperty ("selectedPhrase"))
        selectedPhrase = juce::jlimit (0, 7, Virodad::readJsonInt (state, "selectedPhrase", 0));
    for (int i = 0; i < 8; ++i)
    {
        const auto key = "phrase" + juce::String (i);
        if (state.hasProperty (key))
            cache.setPhraseText (i, state[juce::Identifier (key)].toString());
        const auto slot = static_cast<std::size_t> (i);
        phrasePitch[slot] =
            juce::jlimit (-24.0f, 24.0f, Virodad::readJsonFloat (state, "phrasePitch" + juce::String (i), 0.0f));
        phraseVol[slot] =
            juce::jlimit (0.0f, 1.0f, Virodad::readJsonFloat (state, "phraseVol" + juce::String (i), 1.0f));
        phrasePan[slot] =
            juce::jlimit (-1.0f, 1.0f, Virodad::readJsonFloat (state, "phrasePan" + juce::String (i), 0.0f));
        const double note = state.hasProperty ("phraseNote" + juce::String (i))
                                ? static_cast<double> (state[juce::Identifier ("phraseNote" + juce::String (i))])
                                : 60.0 + i;
        // Rounded before it is clamped, so a fractional note in the state lands on a whole key
        // between 0 and 127.
        phraseNote[slot] = static_cast<int> (juce::jlimit (0.0f, 127.0f, roundHalfEven (note)));
    }
    wholeSentence = state.hasProperty ("wholeSentence") && static_cast<bool> (state["wholeSentence"]);
    if (state.hasProperty ("presetName"))
        presetName.set (state["presetName"].toString());
    // Both calls read the values stored above, so they come last.
    syncParameters();
    rebuildStalePhrases();
}

// Row values equal to their defaults are left out, as is a false wholeSentence; setState restores
// the same defaults for missing keys. A default changed in only one of the two would alter saved
// states.
juce::var RobotEngine::getState()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("pitch", pitch.load());
    o->setProperty ("formantShift", formantShift.load());
    o->setProperty ("speed", speed.load());
    o->setProperty ("volumeDb", volumeDb.load());
    o->setProperty ("reverb", reverb.load());
    o->setProperty ("delay", delay.load());
    o->setProperty ("selectedPhrase", selectedPhrase.load());
    // Texts are written even when they are the default ones, because setState keeps the current
    // text when the key is missing.
    for (int i = 0; i < 8; ++i)
        o->setProperty ("phrase" + juce::String (i), cache.getPhraseText (i));
    for (int i = 0; i < 8; ++i)
    {
        const auto slot = static_cast<std::size_t> (i);
        if (phrasePitch[slot] != 0.0f)
            o->setProperty ("phrasePitch" + juce::String (i), phrasePitch[slot].load());
        if (phraseVol[slot] != 1.0f)
            o->setProperty ("phraseVol" + juce::String (i), phraseVol[slot].load());
        if (phrasePan[slot] != 0.0f)
            o->setProperty ("phrasePan" + juce::String (i), phrasePan[slot].load());
        if (phraseNote[slot] != 60 + i)
            o->setProperty ("phraseNote" + juce::String (i), phraseNote[slot].load());
    }
    if (wholeSentence)
        o->setProperty ("wholeSentence", true);
    o->setProperty ("presetName", presetName.get());
    return juce::var (o);
}

void RobotEngine::prepare (double rate, int)
{
    sampleRate = rate;
    // The echo time is 20 ms: 960 samples at 48000 Hz. The upper limit keeps the read position
    // within the 4096-sample ring that render addresses with its mask.
    delaySamples = juce::jlimit (1, 4095, static_cast<int> (std::nearbyint (rate * 0.02)));
    std::fill (std::begin (delayLine), std::end (delayLine), 0.0f);
    delayWrite = 0;
    vibratoPhase = 0.0f;
    plate.prepare (static_cast<float> (rate));
    for (auto* s : {&gainSmoother, &reverbSmoother, &delaySmoother, &panLeft, &panRight})
    {
        s->rampSeconds = 0.02;
        s->sampleRate = rate;
        // The share of a full ramp covered per sample: at 48000 Hz a ramp takes 960 samples.
        s->step = 1.0 / (rate * 0.02);
    }
    snapSmoothers();
    // The cache is told the sample rate along with the voice, so a new rate needs a refresh of the
    // phrases.
    rebuildStalePhrases();
}

// Jumps to the present settings, so playback doesn't begin with a ramp from old values. The
// selected phrase is taken over first, because its row volume and pan are part of the targets.
void RobotEngine::snapSmoothers() noexcept
{
    currentPhrase = juce::jlimit (0, 7, selectedPhrase.load());
    const auto k = static_cast<std::size_t> (currentPhrase);
    gainSmoother.snap (std::pow (10.0f, juce::jlimit (-60.0f, 6.0f, volumeDb.load()) * 0.05f) * phraseVol[k]);
    reverbSmoother.snap (reverb);
    delaySmoother.snap (delay);
    float l, r;
    constantPowerPan (phrasePan[k], l, r);
    panLeft.snap (l);
    panRight.snap (r);
}

// Silences the voice: with no source, render falls back to ownSamples, which is now empty. It also
// drops the raw pointer into currentAudio, so no later sample reads a clip the engine has let go.
void RobotEngine::resetPlayer() noexcept
{
    player.ownSamples.clear();
    player.source = nullptr;
    player.position = 0.0;
    player.released = false;
    player.loopStart = player.loopEnd = 0.0;
    player.forward = true;
    player.playThrough = false;
}

// Clears the playing state and the effect tails but leaves the settings and phrase texts alone.
// Zeroed counters make the next note start at a phrase's first syllable.
void RobotEngine::reset()
{
    snapSmoothers();
    resetPlayer();
    if (currentAudio != nullptr)
        retire (std::move (currentAudio));
    currentAudio = nullptr;
    currentCache = nullptr;
    std::fill (std::begin (held), std::end (held), false);
    std::fill (std::begin (sustained), std::end (sustained), false);
    sustainDown = sentenceActive = false;
    playbackRate = 1.0;
    bendSemitones = modWheel = pressure = 0.0f;
    for (auto& c : cache.syllableCounter)
        c = 0;
    currentSyllable = 0;
    std::fill (std::begin (delayLine), std::end (delayLine), 0.0f);
    delayWrite = 0;
    plate.clear();
    vibratoPhase = 0.0f;
    display.clear();
}

// The phrase number is stored last because render polls it: once it is seen, the sentence flag and
// the speed are already in place.
void RobotEngine::requestPreview (int phrase, bool sentence, float previewSpeed) noexcept
{
    pendingPreviewSentence = sentence;
    pendingPreviewSpeed = previewSpeed;
    cache.pendingPreviewPhrase = phrase;
}

// The reading end of a ring that handleMidi fills, for a single reader. The event is copied before
// noteRead moves on, since that store hands the slot back to the writer.
bool RobotEngine::popNoteEvent (NoteEvent& event) noexcept
{
    const auto read = noteRead.load (std::memory_order_relaxed);
    if (read == noteWrite.load (std::memory_order_acquire))
        return false;
    event = noteEvents[read % noteEvents.size()];
    noteRead.store (read + 1, std::memory_order_release);
    return true;
}

void RobotEngine::setCurrentCache (std::shared_ptr<const PhraseCache> next) noexcept
{
    // When both are the same, currentCache still owns the object, so dropping next frees nothing.
    if (next == currentCache)
        return;
    if (currentCache != nullptr)
        retire (std::move (currentCache));
    currentCache = std::move (next);
}

bool RobotEngine::anyHeld() const noexcept
{
    for (int n = 0; n < 128; ++n)
        if (held[n] || sustained[n])
            return true;
    return false;
}

// Starts the syllable at the phrase's counter and moves the counter on. Until a usable clip is
// found, the voice and the counter stay as they were, so a phrase that isn't ready leaves the
// sounding clip playing.
void RobotEngine::startSyllable (int phrase, int note, bool playThrough, float playSpeed) noexcept
{
    if (phrase < 0 || phrase > 7)
        return;
    setCurrentCache (cache.getPhraseCache (phrase));
    if (currentCache == nullptr || currentCache->syllables.empty())
        return;
    auto& counter = cache.syllableCounter[static_cast<std::size_t> (phrase)];
    const int count = static_cast<int> (currentCache->syllables.size());
    // The counter may stem from a version of the phrase with more syllables; out of range, it
    // starts over.
    int d = counter.load();
    if (d < 0 || d >= count)
        d = 0;
    const auto& syllable = currentCache->syllables[static_cast<std::size_t> (d)];
    if (syllable.audio == nullptr || syllable.audio->empty())
        return;

    // Note 60 plays the clip at its own speed, note 72 twice as fast and note 48 at half speed,
    // before the factors render adds.
    playbackRate = juce::jlimit (0.25f, 4.0f, playSpeed) * std::pow (2.0, (note - 60) / 12.0);
    referencePitch = currentCache->pitch > 1.0f ? currentCache->pitch : 80.0f;
    currentPhrase = phrase;

    if (currentAudio != nullptr)
        retire (std::move (currentAudio));
    currentAudio = syllable.audio;

    const auto n = static_cast<double> (currentAudio->size());
    player.ownSamples.clear();
    // The player holds only a raw pointer, so currentAudio must keep the clip alive while it
    // plays.
    player.source = currentAudio.get();
    player.playThrough = playThrough;
    player.sampleRate = sampleRate;
    player.position = 0.0;
    player.released = false;
    player.forward = true;
    player.loopStart = std::max (0.0, static_cast<double> (syllable.vowelStart));
    player.loopEnd = std::min (static_cast<double> (syllable.vowelEnd), n - 2.0);
    // Without a usable vowel range the middle fifth is looped: samples 4000 to 6000 of a
    // 10000-sample clip.
    if (player.loopStart >= player.loopEnd)
    {
        player.loopStart = 0.4 * n;
        player.loopEnd = 0.6 * n;
    }
    currentSyllable = d;
    // Wraps to 0 after the last syllable. Render takes that 0 as the end of a sentence: three
    // syllables leave the counter at 1, 2, 0.
    counter = (d + 1) % count;
}

// Ends a running sentence and lets the clip play out from the end of its loop. A position already
// past the loop stays where it is, and the released flag keeps a second call from jumping again.
void RobotEngine::releaseVoice() noexcept
{
    sentenceActive = false;
    sentenceSpeed = 1.0f;
    if (!player.released)
    {
        player.released = true;
        if (player.loopEnd > player.position)
            player.position = player.loopEnd;
    }
}

// Lifting the pedal drops the notes only it was holding, and the voice is released if no key is
// still down.
void RobotEngine::setSustain (bool down) noexcept
{
    if (sustainDown && !down)
    {
        std::fill (std::begin (sustained), std::end (sustained), false);
        sustainDown = false;
        if (!anyHeld())
            releaseVoice();
    }
    sustainDown = down;
}

// Events are taken in order before the block's first sample; their positions within the block
// aren't used. All keys share one voice, so the latest velocity applies to whatever sounds.
void RobotEngine::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
        {
            const int note = m.getNoteNumber();
            velocity = m.getFloatVelocity();
            // With the ring full, the event is lost to popNoteEvent's reader but the note still
            // plays.
            if (const auto w = noteWrite.load (std::memory_order_relaxed);
                w - noteRead.load (std::memory_order_acquire) < noteEvents.size())
            {
                noteEvents[w % noteEvents.size()] = {note, m.getFloatVelocity()};
                noteWrite.store (w + 1, std::memory_order_release);
            }
            sustained[note] = false;
            // A repeated note-on for a key already down must not step to another syllable.
            if (held[note])
                continue;
            held[note] = true;
            if (wholeSentence)
            {
                // If two rows share a note, the lower row wins. A key that matches no row starts
                // nothing but still counts as held.
                int chosen = -1;
                for (int i = 0; i < 8 && chosen < 0; ++i)
                    if (phraseNote[static_cast<std::size_t> (i)] == note)
                        chosen = i;
                if (chosen < 0)
                    continue;
                selectedPhrase = chosen;
                // The sentence begins at its first syllable, and the fixed note 60 below keeps the
                // key that picks it from transposing it.
                cache.syllableCounter[static_cast<std::size_t> (chosen)] = 0;
                currentSyllable = 0;
                sentenceSpeed = 1.0f;
                sentenceActive = true;
                startSyllable (chosen, 60, true, 1.0f);
            }
            else
            {
                sentenceActive = false;
                startSyllable (selectedPhrase, note, false, 1.0f);
            }
        }
        else if (m.isNoteOff())
        {
            const int note = m.getNoteNumber();
            held[note] = false;
            // The pedal takes over the hold, so anyHeld stays true until it is lifted.
            if (sustainDown)
                sustained[note] = true;
            if (!anyHeld())
                releaseVoice();
        }
        else if (m.isController())
        {
            const int cc = m.getControllerNumber(), value = m.getControllerValue();
            if (cc == 1)
                modWheel = static_cast<float> (value) / 127.0f;
            else if (cc == 2)
            {
                // Spreads 0 to 127 over the eight phrases by whole-number division: 18 gives 0, 19
                // gives 1, 64 gives 3, and only 127 reaches 7.
                selectedPhrase = std::min (7, value * 7 / 127);
                currentSyllable = 0;
            }
            else if (cc == 64)
                setSustain (value >= 64);
            else if (cc == 123 || cc == 120)
            {
                // The pedal's notes are cleared along with the keys, so the voice is released even
                // while the pedal is down.
                std::fill (std::begin (held), std::end (held), false);
                std::fill (std::begin (sustained), std::end (sustained), false);
                releaseVoice();
            }
            else if (cc == 121)
            {
                // Resetting the controllers also lifts the pedal, so notes held only by it have to
                // be let go here.
                bendSemitones = modWheel = pressure = 0.0f;
                if (sustainDown)
                {
                    std::fill (std::begin (sustained), std::end (sustained), false);
                    if (!anyHeld())
                        releaseVoice();
                }
                sustainDown = false;
            }
        }
        else if (m.isChannelPressure())
            pressure = static_cast<float> (m.getChannelPressureValue()) / 127.0f;
        else if (m.isAftertouch())
        {
            // Pressure from a key that isn't down is ignored, even if the pedal still sustains its
            // note.
            if (held[m.getNoteNumber()])
                pressure = static_cast<float> (m.getAfterTouchValue()) / 127.0f;
        }
        else if (m.isPitchWheel())
            bendSemitones =
                juce::jlimit (-2.0f, 2.0f, static_cast<float> (m.getPitchWheelValue() - 8192) / 8192.0f * 2.0f);
    }
}

// Adds to the output instead of replacing it, so the buffer must already hold valid samples.
void RobotEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    handleMidi (midi);

    // Preview requested by the panel.
    if (const int p = cache.pendingPreviewPhrase.load(); p >= 0 && p <= 7)
    {
        // If the phrase has no syllables yet, the request stays posted and the next block tries
        // again. The exchange clears it only if it still names this phrase, so a newer request
        // isn't lost.
        setCurrentCache (cache.getPhraseCache (p));
        int expected = p;
        if (currentCache != nullptr && !currentCache->syllables.empty() &&
            cache.pendingPreviewPhrase.compare_exchange_strong (expected, -1))
        {
            const bool sentence = pendingPreviewSentence.exchange (false);
            selectedPhrase = p;
            currentSyllable = 0;
            cache.syllableCounter[static_cast<std::size_t> (p)] = 0;
            const float previewSpeed = juce::jlimit (0.5f, 1.0f, pendingPreviewSpeed.exchange (1.0f));
            sentenceSpeed = previewSpeed;
            sentenceActive = sentence;
            startSyllable (p, 60, sentence, previewSpeed);
        }
    }

    const int k = currentPhrase;
    const bool inRange = k >= 0 && k <= 7;
    const auto slot = static_cast<std::size_t> (inRange ? k : 0);
    const float kPitch = inRange ? phrasePitch[slot].load() : 0.0f;
    const float kVol = inRange ? phraseVol[slot].load() : 1.0f;
    const float kPan = inRange ? phrasePan[slot].load() : 0.0f;
    const double phraseRatio = kPitch == 0.0f ? 1.0 : std::pow (2.0, kPitch / 12.0);
    constantPowerPan (kPan, panLeft.target, panRight.target);
    const double bendRatio = std::pow (2.0, bendSemitones.load() / 12.0);
    // The stronger of pressure and mod wheel sets the vibrato, at most 5 percent: the step then
    // swings between 0.95 and 1.05 of its base value, five times a second.
    const float vibratoDepth = std::max (pressure.load(), modWheel.load()) * 0.05f;
    const float vibratoIncrement = static_cast<float> (juce::MathConstants<double>::twoPi * 5.0 / sampleRate);
    // Corrects for a pitch that differs from the one noted with the clip: 120 against 80 plays 1.5
    // times as fast. This lets modulation bend the pitch without new clips.
    const double pitchRatio =
        referencePitch > 1.0f ? juce::jlimit (0.25, 4.0, static_cast<double> (effectivePitch / referencePitch)) : 1.0;
    const double baseStep = playbackRate * pitchRatio * bendRatio * phraseRatio;
    gainSmoother.target = std::pow (10.0f, effectiveVolume * 0.05f) * kVol;
    reverbSmoother.target = effectiveReverb;
    delaySmoother.target = effectiveDelay;

    const int numSamples = output.getNumSamples(), numChannels = output.getNumChannels();
    // The level at the end divides by the sample count, so an empty block has to leave here.
    if (numSamples <= 0)
        return;
    float lastMix = reverbSmoother.current * 0.5f;
    plate.setMix (juce::jlimit (0.0f, 1.0f, lastMix));
    const float noteVelocity = velocity.load();

    double sumSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = gainSmoother.next();
        const float delayAmount = delaySmoother.next();
        const float wet = reverbSmoother.next() * 0.5f;

        // With an empty clip s stays 0, but the effects below still run so that their tails can
        // ring out.
        const auto* clip = player.source != nullptr ? player.source : &player.ownSamples;
        float s = 0.0f;
        if (!clip->empty())
        {
            const double step =
                vibratoDepth > 0.0f ? baseStep * (1.0 + std::sin (vibratoPhase) * vibratoDepth) : baseStep;
            vibratoPhase += vibratoIncrement;
            if (vibratoPhase >= juce::MathConstants<float>::twoPi)
                vibratoPhase -= juce::MathConstants<float>::twoPi;
            s = player.nextSample (step);
            // A released clip has reached its last sample. It is let go first, and only then is it
            // decided whether another syllable follows.
            if (player.released && player.position >= static_cast<double> (clip->size() - 1))
            {
                if (currentAudio != nullptr)
                    retire (std::move (currentAudio));
                currentAudio = nullptr;
                resetPlayer();
                const auto next = cache.getPhraseCache (currentPhrase);
                // A counter of 0 means the last syllable has just played, so the sentence goes on
                // only while it is not 0.
                if (sentenceActive && next != nullptr && !next->syllables.empty() &&
                    cache.syllableCounter[static_cast<std::size_t> (juce::jlimit (0, 7, currentPhrase))] != 0)
                {
                    setCurrentCache (next);
                    startSyllable (currentPhrase, 60, true, sentenceSpeed);
                }
                else
                {
                    // The reference taken above isn't needed, and goes to retire like the others
                    // instead of being dropped inside the sample loop.
                    if (next != nullptr)
                        retire (next);
                    sentenceActive = false;
                    sentenceSpeed = 1.0f;
                }
            }
        }
        s *= gain * 1.4125376f * noteVelocity;

        // The mask wraps a negative index back into the ring: write position 100 with a delay of
        // 960 gives -860, which becomes 3236.
        const float r = delayLine[(delayWrite - delaySamples) & 4095];
        // Feedback is at most 0.85, so echoes die away. The line is fed even with the delay at
        // zero, so turning it up finds recent sound there.
        delayLine[delayWrite] = delayAmount * 0.85f * r + s;
        delayWrite = (delayWrite + 1) & 4095;
        if (delayAmount > 0.001f)
            s = juce::jlimit (-1.0f, 1.0f, s + r * delayAmount);

        // The plate's mix is updated only after a noticeable change, not for every tiny step of
        // the ramp.
        if (std::abs (wet - lastMix) > 0.0001f)
        {
            plate.setMix (juce::jlimit (0.0f, 1.0f, wet));
            lastMix = wet;
        }
        float l, rr;
        plate.process (s, s, l, rr);
        l *= panLeft.next();
        rr *= panRight.next();
        const float mono = (l + rr) * 0.5f;
        // Stereo goes to the first two channels and any further ones are untouched; a single
        // channel gets the average of both sides.
        if (numChannels >= 2)
        {
            output.addSample (0, i, l);
            output.addSample (1, i, rr);
        }
        else if (numChannels == 1)
            output.addSample (0, i, mono);
        display.push (mono);
        sumSquares += static_cast<double> (mono) * mono;
    }
    // The root mean square of the mono signal over this block, taken after all effects and
    // panning.
    outputLevel = static_cast<float> (std::sqrt (sumSquares / numSamples));
    display.publish();
}
