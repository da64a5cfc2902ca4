#pragma once

#include "SpeechLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The robot voice's eight phrase slots: texts, the rendered syllable clips of
// each phrase, and the ring that carries references the audio thread let go
// of back to the message thread.
//
// Hand-off: a cache is built whole on the message thread and published with
// an atomic shared-pointer store; it is never changed afterwards. The audio
// thread takes counted references by atomic load and gives them up only
// through retire(); collectRetired() (message thread) frees them. With 32
// entries pending the audio thread drops a reference itself.
class RobotPhraseCache
{
public:
    static constexpr int phraseCount = 8;
    static constexpr int retireCapacity = 32;
    // Longer texts are cut here: a phrase is sung, and a page of text would take minutes and gigabytes to render.
    static constexpr int maxPhraseCharacters = 2000;

    struct CachedSyllable
    {
        std::shared_ptr<const std::vector<float>> audio;
        std::int64_t vowelStart = 0;
        std::int64_t vowelEnd = 0;
    };

    struct PhraseCache
    {
        std::vector<juce::String> syllableTexts;
        std::vector<CachedSyllable> syllables;
        juce::String text;
        float pitch = 0.0f, formantShift = 0.0f, speed = 0.0f;
        double sampleRate = 0.0;
    };

    // Voice settings the caches are rendered with; message thread.
    void setVoice (float pitchHz, float formantShift, float speed, double sampleRate);
    void setPhraseText (int index, const juce::String& text);
    juce::String getPhraseText (int index) const;

    // Message thread.
    void rebuildPhrase (int index);
    void refreshPhrase (int index);
    bool isStale (int index) const;
    void collectRetired();

    // Any thread; null outside 0..7 or for an empty phrase.
    std::shared_ptr<const PhraseCache> getPhraseCache (int index) const;

    // Audio thread: hands a reference it no longer needs to the message thread.
    void retire (std::shared_ptr<const void> reference) noexcept;

    // The next syllable to sing per phrase (advanced by the player).
    std::array<std::atomic<int>, phraseCount> syllableCounter{};

    // The pending preview (owned by the voice that plays it): clearing a
    // phrase cancels a preview of it.
    std::atomic<int> pendingPreviewPhrase{-1};
    std::atomic<bool> pendingPreviewWholeSentence{false};

    float limitedPitch() const { return juce::jlimit (40.0f, 300.0f, pitch); }
    float limitedFormantShift() const { return juce::jlimit (0.5f, 1.6f, formantShift); }
    float limitedSpeed() const { return juce::jlimit (0.25f, 4.0f, speed); }

private:
    mutable juce::SpinLock phraseLock; // guards phraseText only
    std::array<juce::String, phraseCount> phraseText;
    std::array<std::atomic<std::shared_ptr<const PhraseCache>>, phraseCount> phraseCache;

    std::array<std::shared_ptr<const void>, retireCapacity> retired;
    std::atomic<std::uint64_t> retireWrite{0};
    std::atomic<std::uint64_t> retireRead{0};

    float pitch = 120.0f, formantShift = 1.0f, speed = 1.0f;
    double sampleRate = 44100.0;
};
