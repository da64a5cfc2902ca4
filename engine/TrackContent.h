#pragma once

#include "Common/AutomationLane.h"
#include "effects/dsp/SampleEditOp.h"
#include "engine/SharedAudioBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// The engine's clip: a note, sample (audio) or drum-step (beats) clip placed
// on a track. Plain data written on the message thread (under the track's
// contents lock while the track is live); the audio thread never reads it,
// only the track's clip snapshot built from it.
struct TrackContent
{
    enum Kind : int
    {
        notesKind = 0,
        sampleKind = 1,
        beatsKind = 3
    };

    // Which consecutive notes sing which lyric.
    struct SingerLyricGroup
    {
        int noteStartIndex = 0;
        int noteCount = 1;
        juce::String displayLyric;
    };

    struct BeatsStepData
    {
        static constexpr int rowCount = 24;
        static constexpr int maxSteps = 64;

        bool steps[rowCount][maxSteps];
        float velocity[rowCount][maxSteps];
        float pan[rowCount][maxSteps];
        int numSteps = 32; // steps in use per row
        juce::String patternName;

        BeatsStepData();
    };

    // A clip's grid, made on its first write: a clip that never has one (a
    // sample or notes clip) reads the one shared fresh grid and holds no
    // memory for it. A copy copies the grid. Written and read like the clip.
    class BeatsGridHolder
    {
    public:
        BeatsGridHolder() = default;
        BeatsGridHolder (const BeatsGridHolder& other);
        BeatsGridHolder& operator= (const BeatsGridHolder& other);
        BeatsGridHolder (BeatsGridHolder&&) noexcept = default;
        BeatsGridHolder& operator= (BeatsGridHolder&&) noexcept = default;
        BeatsGridHolder& operator= (const BeatsStepData& grid);

        const BeatsStepData& operator*() const noexcept { return grid != nullptr ? *grid : freshGrid(); }
        const BeatsStepData* operator->() const noexcept { return &**this; }
        BeatsStepData& operator*() { return edit(); }
        BeatsStepData* operator->() { return &edit(); }

    private:
        BeatsStepData& edit();
        static const BeatsStepData& freshGrid() noexcept;

        std::unique_ptr<BeatsStepData> grid; // null: the fresh grid
    };

    // Takes the next content id; every other field starts at its default.
    TrackContent();

    juce::int64 uniqueId;
    juce::int64 sourceContentId = 0; // the clip this one came from; 0 = none
    int type = notesKind;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    bool lengthIsManual = false;
    double contentStartOffset = 0.0; // beats into the material where playback begins
    double loopLengthBeats = 0.0;    // 0 or less = not set
    bool loopDisabled = false;
    juce::String name = "Untitled";
    bool selected = false;
    bool isRecording = false;
    int generatorType = 0;
    int generatorMode = 0;
    juce::var generatorState;
    juce::String singerLyrics;
    std::vector<SingerLyricGroup> singerLyricGroups;
    juce::String singerPhonemeOverrides;
    juce::String singerPhonemeTiming;
    juce::String singerSubbank;
    std::shared_ptr<const juce::AudioBuffer<float>> sungAudio;
    double sungAudioSampleRate = 44100.0;
    juce::String sungAudioFilePath;
    juce::String sungAudioSignature;
    juce::String loadedSungAudioPath;
    juce::MidiMessageSequence notes; // beats from the start of the material; note-ons linked to note-offs
    std::vector<AutomationLane> clipAutomationLanes;
    juce::var appliedNotesVar;
    juce::var appliedClipAutomationVar;
    int appliedNoteCount = -1;
    juce::String sampleFilePath;
    std::shared_ptr<const juce::AudioBuffer<float>> processedAudio = emptySharedAudioBuffer(); // never null
    // The decoded file, shared with every clip that plays it (never null).
    std::shared_ptr<const juce::AudioBuffer<float>> sourceAudio = emptySharedAudioBuffer();
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    double sourceSampleRate = 44100.0;
    double sourceSampleLengthSeconds = 0.0;
    float sampleGain = 1.0f;
    bool sampleLoaded = false;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f; // 0.5 = linear
    float fadeOutCurveY = 0.5f;
    bool sampleReverse = false;
    bool sampleRemoveDc = false;
    bool sampleReversePolarity = false;
    bool sampleNormalize = false;
    SampleEditOpList sampleEditOps;
    std::vector<int> slicePoints;
    double detectedBpm = 0.0;
    juce::var pitchEdits;
    std::shared_ptr<const juce::AudioBuffer<float>> unpitchedProcessedAudio;
    juce::uint64 changeCounter = 0;
    bool pitchRenderPending = false;
    BeatsGridHolder beatsStepData;

    // First lane with exactly this id, or null.
    const AutomationLane* findClipAutomationLane (const juce::String& parameterId) const;

    // First lane with this id; appends an empty enabled one when there is none.
    AutomationLane* getOrCreateClipAutomationLane (const juce::String& parameterId);

    // Length to the end of the last note (whole beats), at least one beat.
    void fitLengthToNotes();

    // Length to the loaded sample at the given tempo; nothing without a sample.
    // Only tests call it: a sample clip's length comes from the store.
    void fitLengthToSample (double bpm);

    // Makes every outstanding pitch render stale.
    void markEdited();

    //==============================================================================
    // Processed audio (message thread, inside the track's contents lock or
    // modify guard while the track is live; a job's own copy on any thread).
    // The shared buffers are replaced, never modified.
    // The audio is immutable and shared: clips that process one source the
    // same way play one buffer (the source itself when there is nothing to do).
    struct ProcessedAudioResult
    {
        std::shared_ptr<const juce::AudioBuffer<float>> audio = emptySharedAudioBuffer();
        double sampleRate = 44100.0;
        double lengthSeconds = 0.0;
        bool hasAudio = false;
        std::shared_ptr<const juce::AudioBuffer<float>> unpitchedAudio; // only with pitchApplied
        bool pitchApplied = false;
    };

    // Reads sampleFilePath into sourceAudio, then rebuilds; false (clip
    // unchanged) when the file cannot be read.
    // Reads sampleFilePath (an absolute path; a relative one names no file
    // here) into the source; false leaves the clip as it was.
    bool readSourceFromFile();
    // Only tests call it: the sync hands clips their audio; kept as the one-step file load.
    bool loadSampleFromFile();
    ProcessedAudioResult renderFromFile (bool applyPitch);
    void setSourceAudio (const juce::AudioBuffer<float>& buffer, double rate);
    ProcessedAudioResult setSourceAudioAndRender (const juce::AudioBuffer<float>& buffer, double rate,
                                                  bool applyPitch);
    ProcessedAudioResult renderProcessedAudio (bool applyPitch) const;
    void adoptProcessedAudio (const ProcessedAudioResult& result);
    bool rebuildProcessedAudio();
    void setSampleAudio (std::shared_ptr<const juce::AudioBuffer<float>> audio);
    // Loaded or recorded audio played as it is (a take shares its growing buffer).
    void adoptLoadedSample (std::shared_ptr<const juce::AudioBuffer<float>> audio, double rate);
    juce::String processingSignature() const;

    // The guard of the asynchronous pitch render: a ticket stays valid until
    // the next edit (markEdited) or the next ticket.
    juce::uint64 beginPitchRender();
    bool adoptPitchRender (juce::uint64 ticket, const juce::String& signature,
                           std::shared_ptr<const juce::AudioBuffer<float>> base,
                           std::shared_ptr<const juce::AudioBuffer<float>> pitched);

    juce::var sampleEditOpsToVar() const;
    void setSampleEditOpsFromVar (const juce::var& v);
};

// A fresh grid: every step off, velocities 1, pans 0, 32 steps, no pattern name.
void initBeatsGrid (TrackContent::BeatsStepData& grid);

// Steps off, velocities 1, pans 0; the step count and pattern name stay.
void clearBeatsGridCells (TrackContent::BeatsStepData& grid);

// The engine clip JSON (message thread).
juce::var trackContentToVar (const TrackContent& content);
