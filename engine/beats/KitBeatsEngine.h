#pragma once

#include "engine/BeatsEngine.h"
#include "engine/beats/DrumPatterns.h"
#include "engine/beats/DrumSamples.h"
#include "engine/beats/DrumStepKernel.h"
#include "engine/beats/DrumkitLibrary.h"
#include "realtime/PublishedPayload.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Track;

// The values of one drum row that the editor writes and the render reads:
// single values, so relaxed atomics are enough; a torn pair across two rows
// only lasts one block.
struct DrumRowParams
{
    std::atomic<float> volume{0.8f};
    std::atomic<float> pan{0.0f};
    std::atomic<float> pitch{0.0f}; // semitones
    std::atomic<bool> mute{false};
    std::atomic<bool> solo{false};
    std::atomic<int> midiNote{-1}; // -1: none
};

// One sounding (or idle) sample voice of a row. Audio thread, under the engine lock.
struct DrumVoice
{
    double position = -1.0; // in sample frames; -1 when idle
    float velocity = 0.0f;
    float panOffset = 0.0f;
    int startOffset = 0; // where it starts in the current block
    int layer = -1;      // chosen on its first block
    int sample = 0;

    bool playing() const noexcept { return position >= 0.0; }
};

namespace BeatsCommon
{
// Where the rows' MIDI-out notes go: kind 0 none, 1 a MIDI output device
// (id), 2 a track of the project (id). Immutable once published.
struct BeatsMidiOutSettings
{
    int kind = 0;
    juce::String id, name;
    int channel = 10; // 1..16

    bool operator== (const BeatsMidiOutSettings&) const = default;
};
} // namespace BeatsCommon

// The message thread's side of a row: its texts and note. The knob values,
// mute and solo live once, in the row's DrumRowParams, which the editor
// writes and the render reads, so no second copy can drift from them.
struct DrumRow
{
    juce::String name{"Track"};
    juce::String category;
    int midiNote = -1; // -1..127

    // One element of a stored state's "drumTracks": the texts and note into
    // the result, the values into `params`; missing keys take the defaults.
    static DrumRow fromJson (const juce::var& row, DrumRowParams& params);
};

// An audition hit from the editor, queued for the render.
struct DrumTrigger
{
    int row = 0;
    float velocity = 0.0f; // 0..1
    float panOffset = 0.0f;
};

// The drum engine of a drums track: the list of installed kits, the active
// kit's rows with their decoded sample layers, up to 16 voices per row, the
// rows' output routes and MIDI out, and the stored settings (kept as they
// came, with the rows' edits written into them, so no stored key is lost).
//
// Threads: everything public runs on the message thread except the render
// entry points of BeatsEngine. Samples are decoded on the message thread
// before the engine lock (BeatsEngine::voiceLock) is taken; the lock is held
// only to swap rows, layers, voices and the row count. The render only ever
// tries it, once per segment, and plays nothing in a segment that misses it.
// Retire rule for layers: the message thread swaps a row's layer vector
// under the lock and frees the old one after releasing it; the render reads
// layers only while it holds the lock, so nothing it can reach is freed.
// The object is handed to the track under the engine lock and destroyed only
// after it has been detached under that lock.
class KitBeatsEngine : public BeatsEngine
{
public:
    KitBeatsEngine();
    ~KitBeatsEngine() override;

    // A fresh kit list; its layers become the untouched ones. The active
    // kit stays active under its name with its row edits (appended when the
    // new list lacks it).
    void setKitList (std::vector<DrumKitEntry> kits);
    // The untouched layers: a copy of every listed kit's layer lists, in list order.
    void snapshotKitLayers();
    // True when the rows play layers other than the active kit's as listed
    // (rows added, removed or given other samples); only then does the
    // stored state carry "drumSamples".
    bool hasCustomDrumSamples() const;
    // "drumSamples" of a stored state: per row, the layers
    // [{"minVelocity", "files"}] to decode under the active kit's folder.
    // Nothing without an active kit or an array, or when they are the kit's own.
    void applyDrumSamples (const juce::var& rows);
    const std::vector<DrumKitEntry>& getKits() const noexcept { return kits; }
    juce::StringArray getKitNames() const;

    // A positive rate or block size replaces the stored one.
    void prepare (double sampleRate, int32_t blockSize) override;
    double getSampleRate() const noexcept { return sampleRate; }
    int32_t getBlockSize() const noexcept { return blockSize; }

    // An index outside the list changes nothing.
    void loadKit (int index);
    // The name passes through the table of renamed kits; true when a kit of
    // exactly that name is listed (the first one is loaded), false with
    // nothing changed otherwise.
    bool loadKitByName (const juce::String& name);
    bool hasKitNamed (const juce::String& name) const;
    // A listed kit of that (trimmed) name that lies in a folder: the new kit
    // not saved yet is listed under its name but has nothing to replace.
    bool hasStoredKitNamed (const juce::String& name) const;
    // Null when no kit is active.
    const DrumKitEntry* getActiveKitEntry() const noexcept;

    // The stored settings in their order, with "kitName" the active kit
    // (where the applied state had it, else first; absent when no kit is
    // active). A fresh copy each time.
    juce::var toKitJson() const;
    // Loads the named kit when it is not the active one (an unknown name
    // keeps the current kit) and keeps the other keys as the settings. A
    // value that is not an object is ignored. Calls onChange when the state
    // sets rows ("numTracks" above 0 or a "drumTracks" array), as their
    // routes may differ.
    void applyKitJson (const juce::var& state);

    // The rows the editor shows: from the active kit's drums, or from the
    // applied state's "numTracks" and "drumTracks". At most rowCount.
    int getNumRows() const noexcept { return numRows; }
    const DrumRow& getRowInfo (int row) const noexcept;
    DrumRowParams& getRowParams (int row) noexcept;
    const DrumRowParams& getRowParams (int row) const noexcept;

    // Editor edits of a row (message thread): the value goes to the render at
    // once and into the stored settings, so toKitJson reports it. "volume",
    // "pan", "pitch", "mute", "solo"; other names and rows change nothing.
    void setRowValue (int row, const juce::String& key, float value);
    // Kept for tests: they name a row before saving a kit.
    void setRowName (int row, const juce::String& name);
    void setRowMidiNote (int row, int note);
    // A new kit list (archives unpacked since): a track whose stored kit was
    // not listed before loads it now, with its stored rows. Message thread.
    void rescanKits (std::vector<DrumKitEntry> newKits, const juce::String& wantedKit);
    // The user picked a kit: loads it and stores its rows in the settings.
    void chooseKit (int index);
    // Starts an empty kit of that name: every row goes, and the active kit
    // entry (if any) becomes that empty kit in place, without a folder.
    void newKit (const juce::String& name);
    // The rows as a kit entry of that name: their names, categories, notes
    // and knob values, with the active kit's sends, files, layers, folder and
    // patterns.
    DrumKitEntry makeKitEntry (const juce::String& name) const;
    // Saves the rows as the user kit of that (trimmed) name, with its
    // samples and patterns, then lists the kits afresh and makes the saved
    // one active (the rows already match it). Empty on success, else the
    // message to show; samples that could not be copied go to `missingFiles`.
    juce::String saveDrumkit (const juce::String& name, juce::StringArray& missingFiles);

    float getOutputGainDb() const noexcept { return outputGainDb; }
    void setOutputGainDb (float gainDb);
    // 10^(dB/20), 0 at -100 dB or below; read by the render.
    float getOutputGainLinear() const noexcept { return outputGainLinear.load (std::memory_order_relaxed); }

    // The active kit's patterns ("patterns.json", then "patterns_user.json"),
    // read when the kit loads.
    juce::StringArray getPatternNames() const;
    // Null outside the list.
    const DrumPattern* getPattern (int index) const noexcept;
    // The kit's pattern files afresh: "patterns.json", "patterns_user.json",
    // then the kit's user pattern file, each later one replacing by name;
    // patterns keyed by a kit drum's name follow a row renamed since.
    void reloadPatterns();
    // Whether the active kit has a pattern of that name, ignoring case.
    bool hasPattern (const juce::String& name) const;
    // One pattern file into the active kit's patterns: appended, or with
    // `replace` in place of the pattern of the same name.
    void readPatternFile (const juce::File& file, bool replace);
    // (the kit's name for the drum of row i, the row's name) for every row.
    DrumPatterns::DrumRenames rowRenames() const;
    // Re-keys the active kit's patterns from one row name to another (a map
    // that has the new name already keeps both).
    void renamePatternRows (const juce::String& oldName, const juce::String& newName);
    // Saves the clip's grid as a pattern of the active kit into its user
    // pattern file, and reads the patterns again. Not saved without an
    // active kit, a kit name that gives a file, or a writable folder.
    DrumPatterns::SaveResult savePattern (const juce::String& name, const TrackContent::BeatsStepData& grid);

    // The row names in row order, as patterns are keyed.
    juce::StringArray getRowNames() const;

    // Audition hits from the editor, taken by the next render; a full queue
    // drops the hit. Message thread.
    void queueTrigger (int row, float gain, float pan) noexcept;
    // The notes the render heard on the track's MIDI, oldest first: note-ons
    // with their velocity 0..1, note-offs with 0. The rows' note pickers
    // learn a played note from them. Message thread.
    void drainMidiEvents (const std::function<void (int note, float velocity)>& sink);
    // Hits per row since the engine was made (audio thread writes, editor reads).
    int getHitCounter (int row) const noexcept;
    // Output peaks of the last rendered block, linear (0 while nothing sounds).
    float getOutputPeak (int channel) const noexcept;

    // Row edits (message thread). The file is decoded before the engine lock
    // is taken; the active kit entry follows every change, so a kit save and
    // the stored state describe the rows as they are. False, with nothing
    // changed, for a bad row, a 25th row, or a file no format reads.
    bool addDrum (const juce::File& sample);
    bool replaceDrumSample (int row, const juce::File& sample);
    // The last row is never removed. Playing voices and routes move with their rows.
    bool removeDrum (int row);
    void moveDrum (int from, int to);
    // The base (or "Drum"), else base + " 2" .. " 999" not used by another row.
    juce::String makeUniqueDrumName (const juce::String& base, int exceptRow) const;
    void setRowCategory (int row, const juce::String& category);

    // Rows the kit could not give a sample to (a file missing on disk).
    bool isDrumSampleMissing (int row) const;
    // Voices a row may sound at once, 1..16 (default 4); lowering it
    // silences the voices above the new limit at once.
    void setMaxVoicesPerDrum (int voices);
    int getMaxVoicesPerDrum() const noexcept { return maxVoices; }

    // A row's output targets ({-1}: the track's own output); bad rows give {-1}.
    std::vector<int64_t> getDrumOutputTargets (int row) const;
    // Repeats dropped (first seen kept), an empty list becomes {-1}; the graph follows.
    void setDrumOutputTargets (int row, std::vector<int64_t> targets);
    int copyDrumOutputTargets (int row, int64_t* targets, int capacity) const override;

    BeatsCommon::BeatsMidiOutSettings getMidiOutSettings() const { return midiOutSettings; }
    // A kind other than 0 with an id sends every fired step's note there; the
    // channel stays. The graph follows when a track target comes or goes.
    void setMidiOutTarget (int kind, const juce::String& id, const juce::String& name);
    void setMidiOutChannel (int channel);

    void triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept override;
    void renderRows (juce::AudioBuffer<float>& trackBuffer, int numSamples) noexcept override;
    void renderRowsRouted (juce::AudioBuffer<float>& trackBuffer, RowOutputs outputs, int numSamples) noexcept override;
    void playbackStopped() noexcept override;
    // Waits for the engine lock and silences every voice.
    void resetVoices() noexcept override;

    // Tests and the benchmark: the voice state of a row.
    const DrumVoice& getVoice (int row, int voice) const noexcept;

    // False once the engine is destroyed; editors keep a copy beside the pointer.
    std::shared_ptr<bool> getAliveFlag() const noexcept { return alive; }

private:
    void storeRowsInSettings();
    void takeUntouchedActiveLayers();
    juce::var drumSamplesJson() const;
    void samplesFromState (const juce::var& state);
    // Decodes the lists (one per row) and makes them the active kit's.
    void applyLayerLists (std::vector<std::vector<DrumLayerSpec>> lists);
    void applyUntouchedLayers();
    DrumKitEntry* activeEntry() noexcept;
    // The active kit's patterns; empty without an active kit.
    const std::vector<DrumPattern>& activePatterns() const noexcept;
    void copyRowLocked (int to, int from);
    void resetRowLocked (int row);
    void rowsFromKit (std::array<std::vector<DrumLayer>, rowCount>& decoded);
    // Every voice idle; the caller holds the voice lock.
    void silenceAllVoices() noexcept;
    void rowsFromState (const juce::var& state);
    void routingFromState (const juce::var& state);
    void midiOutFromState (const juce::var& state);
    // A deep copy of the published routing (or a fresh one) to edit and publish.
    std::shared_ptr<BeatsEngine::OutputRoutingSnapshot> copyOutputRouting() const;
    void publishOutputRouting (std::shared_ptr<BeatsEngine::OutputRoutingSnapshot> routing);
    void publishMidiOut (const BeatsCommon::BeatsMidiOutSettings& settings);
    // "numTracks", "outputGainDb", "drumTracks", "drumOutputTargets" and the
    // MIDI-out keys from the engine's current values.
    void writeRows (juce::DynamicObject& object) const;

    // Audio thread, under the engine lock.
    void triggerDrum (int row, float velocity, float panOffset, int startOffset) noexcept;
    void sendStepNote (int row, float velocity, int offset, DeviceMidiOut& out) noexcept;
    void sendOwedNoteOff (int row, int offset, DeviceMidiOut* out) noexcept;
    void handleMidiInput (const juce::MidiBuffer& midi) noexcept;
    void renderVoices (juce::AudioBuffer<float>& trackBuffer, const RowOutputs& outputs, int numSamples) noexcept;
    void renderDrumRow (int row, juce::AudioBuffer<float>& out, int numSamples, float gain, float pan,
                        std::array<float, 2>& peaks) noexcept;

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    int numRows = 0;
    std::array<DrumRow, rowCount> rowInfo{};
    std::array<DrumRowParams, rowCount> rowParams{};
    float outputGainDb = 0.0f;
    std::atomic<float> outputGainLinear{1.0f};
    std::array<std::atomic<int>, rowCount> hitCounters{};
    std::array<std::atomic<float>, 2> outputPeaks{};
    // The peak decay per block and what it was worked out for (render only).
    float peakDecay = 0.95f;
    double peakRate = 0.0;
    int peakBlock = 0;

    // Message thread pushes, render pops: single producer, single consumer.
    // Retire rule: a slot is reused only after the render moved the read index past it.
    static constexpr int triggerQueueSize = 32;
    std::array<DrumTrigger, triggerQueueSize> triggerQueue{};
    juce::AbstractFifo triggerFifo{triggerQueueSize};

    // Render pushes the notes it heard, the message thread drains them:
    // single producer, single consumer; a full queue drops the event.
    // Retire rule: a slot is rewritten only after the drain moved the read index past it.
    struct DrumMidiEvent
    {
        int note = 0;
        float velocity = 0.0f; // 0 for a note-off
    };
    static constexpr int midiEventQueueSize = 64;
    std::array<DrumMidiEvent, midiEventQueueSize> midiEvents{};
    juce::AbstractFifo midiEventFifo{midiEventQueueSize};

    juce::AudioFormatManager formats;
    int maxVoices = 4;
    std::array<DrumRowLayers, rowCount> rowLayers{};
    std::array<std::array<DrumVoice, voicesPerRow>, rowCount> voices{};
    // Per row, the read weights of its last step above 1 (render only; made
    // with the engine, so the render allocates nothing). Not cleared: a row's
    // weights are written before they are read, so an engine touches none of
    // this until a voice plays faster than its file. One block per row: a
    // single one for all rows (850 KB) is mapped afresh for every engine by
    // the sanitizer builds' allocator, which cost more than building the rest.
    std::array<std::unique_ptr<DrumStepKernel>, rowCount> stepKernels = makeStepKernels();
    static std::array<std::unique_ptr<DrumStepKernel>, rowCount> makeStepKernels()
    {
        std::array<std::unique_ptr<DrumStepKernel>, rowCount> made;
        for (auto& kernel : made)
            kernel.reset (new DrumStepKernel);
        return made;
    }

    // Steps the clip scheduler fired for the segment about to render; audio
    // thread only (filled by triggerVoice, emptied by the render).
    struct StepHit
    {
        int row = 0;
        float velocity = 0.0f, pan = 0.0f;
        int offset = 0;
    };
    static constexpr int maxStepHits = 512;
    std::array<StepHit, maxStepHits> stepHits{};
    int stepHitCount = 0;
    // A stop that met an edit holding the voice lock: the next render silences the voices.
    std::atomic<bool> voicesStopPending{false};

    // Routes and MIDI out as the render reads them. Hand-off: published
    // under the engine lock, read by the render only while it holds that
    // lock. Retire rule: a replaced payload stays parked in the slot and is
    // freed by a later publish on the message thread, never by the render
    // (which holds no reference, only the pointer it read under the lock).
    struct MidiOutTarget
    {
        int kind = 0;
        int channel = 10;
        std::array<char, 128> device{}; // UTF-8, zero-terminated
    };
    PublishedPayload<BeatsEngine::OutputRoutingSnapshot> routing;
    PublishedPayload<MidiOutTarget> midiOutTarget;
    std::shared_ptr<const BeatsEngine::OutputRoutingSnapshot> routingCopy; // message thread's view of the routing
    BeatsCommon::BeatsMidiOutSettings midiOutSettings;

    std::vector<DrumKitEntry> kits;
    // The kits' layer lists as listed, and the active kit's sized to its rows
    // when it loaded: what the rows play unless the user gave them others.
    std::vector<std::vector<std::vector<DrumLayerSpec>>> untouchedKitLayers;
    std::vector<std::vector<DrumLayerSpec>> untouchedActiveLayers;
    int activeKit = -1;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    juce::var settings; // the last applied state object, or void
};

// The track's drum engine when it is one of ours, else null.
KitBeatsEngine* kitBeatsEngineOf (const Track& track) noexcept;
