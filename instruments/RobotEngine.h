#pragma once

#include "instruments/GuardedString.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/RobotPhraseCache.h"
#include "instruments/RobotPlateReverb.h"
#include "instruments/WaveformDisplayRing.h"

#include <array>
#include <atomic>

// The robot voice instrument: eight English phrases rendered into syllable
// clips on the message thread (RobotPhraseCache) and sung from MIDI on the
// audio thread, one syllable at a time, through a feedback comb, the plate
// reverb and a constant-power panner.
//
// Parameters are atomics written by setState and the panel and read once per
// block; phrase caches reach the audio thread by atomic shared-pointer loads
// and leave it only through the cache's retire ring. The preview request is
// claimed by compare-and-swap of its phrase index. The waveform the panel shows
// crosses through WaveformDisplayRing (its flag is the only thing shared).
class RobotEngine : public InternalInstrumentProcessor
{
public:
    RobotEngine();
    ~RobotEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    void syncParameters() override;
    juce::String getName() override { return "Robot"; }

    // The phrase caches the audio thread plays and their syllable clips.
    using PhraseCache = RobotPhraseCache::PhraseCache;
    using CachedSyllable = RobotPhraseCache::CachedSyllable;

    RobotPhraseCache& phrases() noexcept { return cache; }

    // Panel access.
    float getOutputLevel() const noexcept { return outputLevel.load(); }
    int getCurrentSyllable() const noexcept { return currentSyllable.load(); }
    int getSelectedPhrase() const noexcept { return selectedPhrase.load(); }
    void setSelectedPhrase (int index) noexcept { selectedPhrase.store (juce::jlimit (0, 7, index)); }
    void requestPreview (int phrase, bool wholeSentence, float speed) noexcept;
    // The value a pending preview request carries (1 when none is pending).
    float getPendingPreviewSpeed() const noexcept { return pendingPreviewSpeed.load(); }
    // The panel's edits, message thread: single stores the block reads, clamped
    // as setState clamps; no phrase is re-rendered here (see refreshPhrase).
    struct VoiceValues
    {
        float pitch = 80.0f, formantShift = 1.0f, speed = 1.0f, volumeDb = -3.0980392f, reverb = 0.3f, delay = 0.0f;
    };
    VoiceValues getVoiceValues() const noexcept;
    void setVoiceValues (const VoiceValues& values) noexcept;
    void setRowValues (int row, float pitchOffset, float volume, float pan) noexcept;
    void setRowNote (int row, int note) noexcept;
    void setWholeSentence (bool on) noexcept { wholeSentence.store (on); }
    // Message thread: renders the phrase again when its cache no longer matches the voice.
    void refreshPhrase (int phrase);
    // Message thread: renders the phrase with the current voice and publishes it.
    void rebuildPhrase (int phrase);
    // Any thread: the phrase's published cache, null for an index outside 0..7.
    std::shared_ptr<const PhraseCache> getPhraseCache (int phrase) const
    {
        return cache.getPhraseCache (phrase);
    }
    // Message thread: frees what the audio thread handed back.
    void collectRetired() { cache.collectRetired(); }
    // Audio thread: hands a reference it no longer needs to the message thread.
    void retire (std::shared_ptr<const void> reference) noexcept { cache.retire (std::move (reference)); }
    double getPlaybackRate() const noexcept { return playbackRate; }
    const SpeechClipPlayer& getPlayer() const noexcept { return player; }
    // The last 512 output samples (mono) and the ring position they were
    // copied at; false, leaving them as they were, while a block is copying.
    bool readWaveform (WaveformDisplayRing::Samples& samples, int& position) noexcept
    {
        return display.read (samples, position);
    }

    struct NoteEvent
    {
        int note = 0;
        float velocity = 0.0f;
    };
    // UI side of the note-event queue (single consumer).
    bool popNoteEvent (NoteEvent& event) noexcept;

    static void constantPowerPan (float pan, float& left, float& right) noexcept;

private:
    struct LinearSmoother
    {
        double rampSeconds = 0.02, sampleRate = 44100.0, step = 1.0 / (44100.0 * 0.02);
        float target = 0.0f, current = 0.0f;
        void snap (float v) noexcept { target = current = v; }
        float next() noexcept
        {
            const auto s = static_cast<float> (step);
            current = current < target ? std::min (target, current + s) : std::max (target, current - s);
            return current;
        }
    };

    void startSyllable (int phrase, int note, bool playThrough, float speed) noexcept;
    void releaseVoice() noexcept;
    void setSustain (bool down) noexcept;
    void snapSmoothers() noexcept;
    void setCurrentCache (std::shared_ptr<const PhraseCache> next) noexcept;
    void resetPlayer() noexcept;
    void rebuildStalePhrases();
    bool anyHeld() const noexcept;
    void handleMidi (const juce::MidiBuffer& midi) noexcept;

    RobotPhraseCache cache;

    std::atomic<float> pitch{80.0f}, formantShift{1.0f}, speed{1.0f}, volumeDb{-3.0980392f}, reverb{0.3f}, delay{0.0f};
    std::atomic<int> selectedPhrase{0};
    std::atomic<bool> wholeSentence{false};
    GuardedString presetName;
    std::array<std::atomic<float>, 8> phrasePitch{}, phraseVol{}, phrasePan{};
    std::array<std::atomic<int>, 8> phraseNote{};

    float effectivePitch = 80.0f, effectiveVolume = -3.0980392f, effectiveReverb = 0.3f, effectiveDelay = 0.0f;

    std::atomic<float> modWheel{0.0f}, pressure{0.0f}, bendSemitones{0.0f}, velocity{0.0f};
    std::atomic<float> outputLevel{0.0f};
    std::atomic<int> currentSyllable{0};
    std::atomic<bool> pendingPreviewSentence{false};
    std::atomic<float> pendingPreviewSpeed{1.0f};

    bool held[128]{}, sustained[128]{};
    bool sustainDown = false, sentenceActive = false;
    float sentenceSpeed = 1.0f;
    int currentPhrase = 0;
    double playbackRate = 1.0;
    float referencePitch = 80.0f;
    float vibratoPhase = 0.0f;

    SpeechClipPlayer player;
    std::shared_ptr<const PhraseCache> currentCache;
    std::shared_ptr<const std::vector<float>> currentAudio;

    LinearSmoother gainSmoother, reverbSmoother, delaySmoother, panLeft, panRight;
    float delayLine[4096]{};
    int delayWrite = 0;
    int delaySamples = 882;
    RobotPlateReverb plate;
    double sampleRate = 44100.0;

    // Note-event queue: audio thread pushes, UI pops; full drops the event.
    std::array<NoteEvent, 64> noteEvents{};
    std::atomic<std::uint32_t> noteWrite{0}, noteRead{0};

    WaveformDisplayRing display;
};
