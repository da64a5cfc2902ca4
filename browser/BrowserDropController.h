#pragma once

// Where items dropped from the browser or the desktop go: samples, cloud
// samples, MIDI files and devices become tracks, clips and devices, one undo
// step per drop. The controller reads and changes the project only through
// the store and reaches the window only through its dependency record, which
// the shell fills. The arrangement hands every field over unchanged (it calls
// the virtual handlers, so it needs no link to this layer). Message thread.

#include "store/StateStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Virodad
{
enum class DropFileKind
{
    None = 0,
    Audio = 1,
    Midi = 2,
    Clip = 3
};

DropFileKind classifyDroppedFile (const juce::String& path);
DropFileKind firstDroppedFileKind (const juce::StringArray& paths);
int countSupportedDroppedFiles (const juce::StringArray& paths);
int indexOfFirstSupportedDroppedFile (const juce::StringArray& paths);
// 0 accept on this track, 1 accept but it lands on an Audio track, 2 refuse.
int dropVerdictForTrack (DropFileKind file, int trackKind);
juce::String dropHintForTrack (DropFileKind file, int trackKind);
juce::String dropHintForEmptyArea (const juce::StringArray& paths);
// Track names for stems: numbering and the shared prefix taken off.
juce::StringArray deriveStemTrackNames (const juce::Array<juce::File>& files);

// One new track of a MIDI file import: its name, the notes of the MIDI
// tracks that feed it (converted by the caller) and its instrument.
struct MidiImportTrackPlan
{
    juce::String name;
    juce::var notes; // note objects in beats from the import's start beat
    double lengthBeats = 4.0;
    juce::String instrumentId; // a built-in instrument, or
    juce::String pluginId;     // a hosted plug-in (only when instrumentId is empty)
    int pluginUid = 0;
    // The part's General MIDI program, given to the built-in instrument as
    // its matching preset; -1 for none (drums, merged parts).
    int generalMidiProgram = -1;
};

struct MidiImportOptions
{
    double startBeat = 0.0;
    // Where the new tracks go: the n-th made moves to insertIndex + n; -1 appends.
    int insertIndex = -1;
    // Select the first new track and show its clip in the piano roll.
    bool selectAndShow = true;
    // A new Instrument track's index, or -1 (the import then stops); unset:
    // the dependency record's addTrack.
    std::function<int()> createTrack;
};

// A MIDI file read for a drop: its parts (the notes one instrument plays,
// each as a new-track plan, in file order; none without notes) and the whole
// file's notes with its lyrics, which a file of one part places.
struct MidiDropRead
{
    enum class Failure
    {
        none,
        open,
        parse
    } failure = Failure::none;
    std::vector<MidiImportTrackPlan> parts;
    MidiImportTrackPlan whole;
};

class BrowserDropController
{
public:
    struct Dependencies
    {
        std::function<int (int kind)> addTrack;
        std::function<void (int from, int to)> moveTrack;
        std::function<int()> getTrackCount;
        std::function<int (int index)> getTrackType;
        std::function<void (int)> selectTrack;
        std::function<void()> refreshViews, showRack;
        std::function<void (int track, const juce::String& instrumentId)> loadInternalInstrument;
        std::function<void (int track, const juce::String& pathOrId, int uid)> replaceInstrument;
        std::function<void (int track, int presetIndex, const juce::String& presetName)> rememberPendingPreset;
        std::function<void (int track)> noteDroppedInstrumentTrack;
        std::function<void (int track, int slot)> noteDroppedEffectSlot;
        std::function<void (const juce::String& key, std::function<void (const juce::File&)>)> fetchCloudSample;
        std::function<juce::var (const juce::String& typeId)> defaultInternalEffectState, defaultInternalMidiEffectState;
        std::function<juce::File (const juce::String& path)> resolveSampleFile;
        std::function<void (const juce::String& code, const juce::String& summary, const juce::String& details,
                            const juce::String& source)>
            reportCondition;
        std::function<void (int track, int64_t contentId, const juce::String& kindName)> onContentPlaced;
        // Whether the engine holds an audio clip with the id (the owner looks
        // it up in the engine's tracks); unset: the store's clip is trusted.
        std::function<bool (int64_t contentId)> engineHoldsAudioClip;
        std::function<void (int track, int64_t contentId, const juce::String& path)> addProjectSample;
        std::function<void (const juce::String& path)> showSampleLoadError;
        // A themed message (title, text).
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        std::function<void (int track, int slot)> shiftEffectLanesOnInsert, shiftMidiEffectLanesOnInsert;
        // A MIDI file split into parts by the owner's import analysis.
        std::function<MidiDropRead (const juce::File&)> readMidiFileParts;
        std::function<void (int track, const juce::String& instrumentId, int program)> applyGeneralMidiProgram;
        // A clip file's clip; none for a missing or invalid file.
        std::function<std::optional<VirodadStore::ContentState> (const juce::File&)> readClipFile;
        // A notes clip as steps of the drums track's kit.
        std::function<VirodadStore::ContentState (int track, const VirodadStore::ContentState& notesClip)> notesClipToBeats;
        // Make the placed clip the one the bottom editor shows, in the piano roll.
        std::function<void (int track, int64_t contentId)> showClipInPianoRoll;
        // The piano roll as the active clip editor; a bottom tab forward (0: the content tab).
        std::function<void()> showPianoRollEditor;
        std::function<void (int tab)> showBottomTab;
        // Defers a call to the message loop (the shell posts it; tests may run it at once).
        std::function<void (std::function<void()>)> post;
    };

    struct StemImportResult
    {
        int imported = 0, skipped = 0, failed = 0;
    };

    static constexpr int maxTracks = 128;
    static constexpr int maxEffectSlots = 32;

    BrowserDropController (VirodadStore::StateStore& store, Dependencies deps);
    virtual ~BrowserDropController();

    // ---- samples
    bool handleSampleDrop (int track, const juce::File& file, double beat);
    virtual void handleSampleDrop (int track, const juce::String& filePath, double beat);
    virtual void handleSampleDropOnContent (int track, int64_t contentId, const juce::String& filePath);
    virtual void handleSampleDropOnTrack (int track, const juce::String& filePath, const juce::String& sampleName);
    virtual void handleSampleDropOnInstrument (int track, const juce::String& filePath, const juce::String& sampleName);
    virtual void handleSampleDropToNewTrack (const juce::String& filePath, const juce::String& sampleName);
    virtual void handleSampleDropToNewSamplerTrack (const juce::String& filePath, const juce::String& sampleName);
    virtual void handleSampleDropToInsertedTrack (const juce::String& filePath, const juce::String& sampleName,
                                                  int insertIndex);
    virtual void handleSampleDropToNewTrackAtBeat (const juce::String& filePath, double beat);

    // ---- cloud samples (fetched first; the track is found again by its uid)
    virtual void handleCloudSampleDrop (int track, const juce::String& key, const juce::String& name);
    virtual void handleCloudSampleDropAtBeat (int track, const juce::String& key, const juce::String& name, double beat);
    virtual void handleCloudSampleDropOnContent (int track, int64_t contentId, const juce::String& key,
                                                 const juce::String& name);
    virtual void handleCloudSampleDropOnInstrument (int track, const juce::String& key, const juce::String& name);
    virtual void handleCloudSampleDropToNewTrack (const juce::String& key, const juce::String& name);
    virtual void handleCloudSampleDropToNewSamplerTrack (const juce::String& key, const juce::String& name);
    virtual void handleCloudSampleDropToInsertedTrack (const juce::String& key, const juce::String& name,
                                                       int insertIndex);

    // ---- MIDI files, clip files and chord clips
    // A file of several parts: the first on the track, the others on new
    // tracks right below it.
    virtual void handleMidiDrop (int track, const juce::String& filePath, double beat);
    // Each part of each file on a new track of its own.
    virtual void handleMidiDropToNewTracks (const juce::StringArray& filePaths, double beat);
    // A chord clip dragged from the harmony lane (at least a quarter beat long).
    virtual void createChordClip (int track, const juce::var& notes, double lengthBeats, const juce::String& name,
                                  double startBeat);
    // A track named by another panel: the track with that id is selected;
    // without one a track of the named kind ("Audio", "Drums", "Bus", else an
    // instrument track) is added under the name, one "Add track" step.
    void addOrSelectTrack (int64_t trackId, const juce::String& name, const juce::String& kindName);
    // Every plan with notes as a new track with its clip and instrument, one
    // undo group under the label; the tracks made. The plans carry their
    // notes already converted at the engine's tempo: the MIDI analysis and
    // conversion live in interchange/, above this layer.
    int importMidiParts (const std::vector<MidiImportTrackPlan>& plans, const MidiImportOptions& options,
                         const juce::String& undoLabel);
    void placeImportedNotesOnTrack (int track, const juce::var& notes, double lengthBeats, const juce::String& name,
                                    double beat);
    bool importClipFileOnTrack (int track, const juce::File& file, double beat);
    bool createTrackFromClipFile (const juce::File& file, double beat);
    // The new clip's id; 0 when the clip does not fit the track.
    int64_t placeClipOnTrack (int track, VirodadStore::ContentState clip, double beat);

    // ---- devices
    virtual void handleEffectDrop (int track, const juce::String& deviceId, const juce::String& name, int insertIndex,
                                   int pluginUid);
    virtual void handleMidiEffectDrop (int track, const juce::String& deviceId, int insertIndex, int pluginUid);
    virtual void handleInstrumentDrop (int track, const juce::String& deviceId, int presetIndex,
                                       const juce::String& presetName, int pluginUid);
    virtual void handleInstrumentDropToNewTrack (const juce::String& deviceId, const juce::String& name,
                                                 int presetIndex, const juce::String& presetName, int pluginUid);
    virtual void handleInstrumentDropToInsertedTrack (const juce::String& deviceId, const juce::String& name,
                                                      int presetIndex, const juce::String& presetName, int insertIndex,
                                                      int pluginUid);

    StemImportResult importStems (const std::vector<std::pair<juce::File, juce::File>>& pairs, double beat);

    // The lowest track whose uid is this text; -1 for an empty text or none.
    int findTrackIndexByUid (const juce::String& uid) const;

    static void setSamplerSamplePath (juce::var& state, const juce::String& path);

private:
    bool validTrack (int track) const;
    int trackKind (int track) const;
    void nameTrack (int track, const juce::String& name);
    int placeNewTrack (int kind, int insertIndex);
    void loadSampleIntoSampler (int track, const juce::File& file);
    bool sampleToNewSamplerTrack (const juce::File& file, const juce::String& name);
    void sampleToInsertedTrack (const juce::File& file, const juce::String& name, int insertIndex);
    void sampleToNewTrack (const juce::File& file, const juce::String& name);
    int64_t placeNotesClip (int track, double beat, const juce::String& name, const juce::var& notes, double lengthBeats,
                            const juce::String& source);
    bool loadMidiFileParts (const juce::File& file, MidiDropRead& read);
    struct MidiTracksMade
    {
        int made = 0, firstTrack = -1;
        int64_t firstContent = 0;
    };
    // The new-track loop, inside the caller's undo group.
    MidiTracksMade importMidiToNewTracks (const std::vector<MidiImportTrackPlan>& plans, const MidiImportOptions& options);
    void showFirstMadeTrack (const MidiTracksMade& made);
    void revealPlacedClip (int track, int64_t contentId, bool open);
    void showRackLater();
    void report (const juce::String& code, const juce::String& summary, const juce::String& details,
                 const juce::String& source) const;
    template <typename Fn>
    void fetchCloud (const juce::String& key, Fn&& onFile, std::function<void (const juce::String& path)> onMissing);

    VirodadStore::StateStore& store;
    Dependencies deps;
    // Callbacks that outlive a call (downloads, the deferred rack display)
    // hold a copy; the destructor clears it first.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace Virodad
