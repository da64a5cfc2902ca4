/*
 * Each change of kind empties the payloads that must not linger under it.
 */
#include "editors/AppClipboard.h"

void AppClipboard::markAsTrackContent()
{
    kind = 1;
    notes.clear();
    audio.setSize (0, 0);
    audioSampleRate = 0.0;
}

void AppClipboard::clearAll()
{
    kind = 0;
    notes.clear();
    notesReference = 0.0;
    audio.setSize (0, 0);
    audioSampleRate = 0.0;
    effectSlots.clear();
    midiEffectSlots.clear();
}

bool AppClipboard::hasAudio() const noexcept
{
    return kind == 3 && audio.getNumChannels() > 0 && audio.getNumSamples() > 0 && audioSampleRate > 0.0;
}

void AppClipboard::setAudio (juce::AudioBuffer<float> copied, double sampleRate)
{
    // Has to come first: it resets kind and empties the audio, so running it later would discard
    // what is stored here.
    clearAll();
    kind = 3;
    audio = std::move (copied);
    audioSampleRate = sampleRate;
}

AppClipboard& appClipboard()
{
    // Built on the first call and then shared by all callers.
    static AppClipboard clipboard;
    return clipboard;
}
