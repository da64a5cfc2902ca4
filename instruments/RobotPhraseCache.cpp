/*
 * Keeps the text of each phrase slot and turns it into syllable clips that other threads can read
 * without seeing them half built. setVoice and setPhraseText only store values; nothing is
 * rendered until rebuildPhrase runs, directly or through refreshPhrase, which first asks isStale.
 * A finished cache replaces the old one in a single atomic store. References given up by the audio
 * thread travel back through a ring that retire fills and collectRetired empties.
 */
#include "RobotPhraseCache.h"

namespace
{
bool validIndex (int index)
{
    return index >= 0 && index < RobotPhraseCache::phraseCount;
}
} // namespace

void RobotPhraseCache::setVoice (float pitchHz, float shift, float newSpeed, double rate)
{
    pitch = pitchHz;
    formantShift = shift;
    speed = newSpeed;
    sampleRate = rate;
}

void RobotPhraseCache::setPhraseText (int index, const juce::String& text)
{
    if (!validIndex (index))
        return;
    // The cut text is what gets stored, so isStale later compares like with like and a long phrase
    // does not look changed each time.
    const auto kept = text.length() > maxPhraseCharacters ? text.substring (0, maxPhraseCharacters) : text;
    const juce::SpinLock::ScopedLockType lock (phraseLock);
    phraseText[static_cast<std::size_t> (index)] = kept;
}

juce::String RobotPhraseCache::getPhraseText (int index) const
{
    if (!validIndex (index))
        return {};
    const juce::SpinLock::ScopedLockType lock (phraseLock);
    return phraseText[static_cast<std::size_t> (index)];
}

std::shared_ptr<const RobotPhraseCache::PhraseCache> RobotPhraseCache::getPhraseCache (int index) const
{
    if (!validIndex (index))
        return nullptr;
    return phraseCache[static_cast<std::size_t> (index)].load();
}

void RobotPhraseCache::rebuildPhrase (int index)
{
    if (!validIndex (index))
        return;
    collectRetired();
    const auto slot = static_cast<std::size_t> (index);
    const auto text = getPhraseText (index);

    if (text.isEmpty())
    {
        phraseCache[slot].store (nullptr);
        syllableCounter[slot] = 0;
        // The exchange writes -1 only if the pending preview is for this phrase; a preview of
        // another slot stays untouched.
        int expected = index;
        if (pendingPreviewPhrase.compare_exchange_strong (expected, -1))
            pendingPreviewWholeSentence = false;
        return;
    }

    const auto layout = buildSpeechLayout (text, 1.0f);
    FormantVoice voice;
    // The same phrase in the same slot sounds the same in every render.
    voice.rng.setSeed ((juce::int64)text.hashCode64() ^ ((juce::int64)index << 56));
    // The clamped values are rendered and recorded, so moving a pitch from 400 to 500 Hz leaves
    // 300 in both cases and causes no new render.
    voice.pitchHz = limitedPitch();
    voice.formantShift = limitedFormantShift();
    voice.speed = limitedSpeed();

    auto cache = std::make_shared<PhraseCache>();
    cache->text = text;
    cache->pitch = voice.pitchHz;
    cache->formantShift = voice.formantShift;
    cache->speed = voice.speed;
    cache->sampleRate = sampleRate;

    const auto add = [&] (const std::vector<SpeechSegment>& segments, const juce::String& label)
    {
        auto clip = voice.render (segments, sampleRate);
        cache->syllableTexts.push_back (label);
        cache->syllables.push_back (
            {std::make_shared<const std::vector<float>> (std::move (clip.samples)), clip.vowelStart, clip.vowelEnd});
    };
    for (const auto& syllable : layout.syllables)
        add (syllable.segments, syllable.text);
    // A layout without syllables becomes one clip of the whole phrase, so a published cache has at
    // least one entry.
    if (cache->syllables.empty())
        add (layout.segments, text);

    // The previous cache's reference is dropped here, on the message thread.
    phraseCache[slot].store (std::move (cache));
    syllableCounter[slot] = 0;
}

bool RobotPhraseCache::isStale (int index) const
{
    if (!validIndex (index))
        return false;
    const auto text = getPhraseText (index);
    const auto cache = getPhraseCache (index);
    if (text.isEmpty())
        return cache != nullptr;
    // Exact float comparison works here because the cache holds results of these same clamps.
    return cache == nullptr || cache->syllables.empty() || cache->text != text || cache->pitch != limitedPitch() ||
           cache->formantShift != limitedFormantShift() || cache->speed != limitedSpeed() ||
           cache->sampleRate != sampleRate;
}

void RobotPhraseCache::refreshPhrase (int index)
{
    if (validIndex (index) && isStale (index))
        rebuildPhrase (index);
}

void RobotPhraseCache::retire (std::shared_ptr<const void> reference) noexcept
{
    const auto write = retireWrite.load (std::memory_order_relaxed);
    // The indices only grow, and their difference is the number pending: write 40 and read 10
    // leave 30, so the reference goes into slot 8. The acquire pairs with the release in
    // collectRetired, which ensures a slot has been emptied before it is reused.
    if (write - retireRead.load (std::memory_order_acquire) < retireCapacity)
    {
        retired[write % retireCapacity] = std::move (reference);
        retireWrite.store (write + 1, std::memory_order_release);
    }
    // Otherwise the reference goes out of scope here, on the audio thread.
}

void RobotPhraseCache::collectRetired()
{
    const auto write = retireWrite.load (std::memory_order_acquire);
    for (auto n = retireRead.load (std::memory_order_relaxed); n < write; ++n)
        retired[n % retireCapacity].reset();
    // Advancing the read index only after the resets keeps retire from filling a slot that is
    // still being freed.
    retireRead.store (write, std::memory_order_release);
}
