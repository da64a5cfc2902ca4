#pragma once

#include "editors/PianoRollNotes.h"
#include "engine/HostAudioProcessor.h"
#include "shell/StateUiApplier.h"
#include "store/AppState.h"

#include <functional>
#include <unordered_map>

struct TrackContent;

namespace VirodadStore
{
class StateStore;
class StateStoreSync;
class ContentRepository;
} // namespace VirodadStore

namespace Virodad
{
class ContentEditorContainer;
class IContentEditor;
class PianoRollContainer;
class SampleEditorContainer;

// The "content" step of the UI apply: keeps the engine clips' editor-side
// fields, the piano roll (notes, loop, placement, selection), the beats
// editor and the sample editor's loop in line with the clips of a state, and
// gives the piano roll the ghost notes of the other clips. Message thread only.
class ContentStateApplier
{
public:
    // What the shell lends; every part may be absent and is then skipped.
    struct Parts
    {
        HostAudioProcessor* engine = nullptr;
        const VirodadStore::StateStore* store = nullptr;
        std::function<VirodadStore::StateStoreSync*()> sync;
        PianoRollContainer* pianoRoll = nullptr;
        SampleEditorContainer* sampleEditor = nullptr;
        IContentEditor* beatsEditor = nullptr;
        ContentEditorContainer* contentEditors = nullptr;
        std::function<TrackContent*()> shownClip; // the engine clip in the bottom editor
        // The engine clip with a content id (null when none): the roll's own clip
        // is the one its ghost notes are built around.
        std::function<TrackContent* (juce::int64)> findClip;
        // A take being recorded lives in its engine clip, not yet in the state:
        // the roll showing it is given the take again after the state's notes.
        std::function<void()> showRecordingTake;
        const int* currentTrackIndex = nullptr;

        std::function<void()> refreshClipAutomationParameters;
        std::function<void (const VirodadStore::AppState&)> updateContentSidePanelToggle;
        std::function<void()> syncEditorTrackColour;
    };

    explicit ContentStateApplier (Parts parts) : parts (std::move (parts)) {}

    void applyContentStateToEditors (const VirodadStore::AppState& state);
    void applyTrackPropertiesToEditors (const VirodadStore::AppState& state);
    void applySampleEditorLoopRange (const VirodadStore::AppState& state, const TrackContent* shown);
    void refreshPianoRollGhostNotes (const TrackContent* shown);
    // Rebuilds the ghost notes when the roll's notes clip is another than the
    // one they were built for.
    void refreshGhostNotesIfContentChanged();

    // The shell lets go of an engine clip the sync is about to delete.
    void forgetContent (const TrackContent* clip) noexcept;

    // Set by the piano roll's own edits: the state they dispatch shows what
    // the roll already shows, so the next apply leaves the roll alone.
    bool suppressNextRefresh = false;
    // Set when the sample editor has just placed its loop itself.
    bool skipNextSampleLoop = false;
    // True while the roll is being given the state; its hooks dispatch nothing then.
    bool isApplyingState() const noexcept { return applyingState; }

    const TrackContent* getLastGhostNotesClip() const noexcept { return lastGhostClip; }

    static constexpr juce::uint32 ghostNoteColour = 0x5A9AA4B4;

private:
    const TrackContent* pianoRollClip() const;
    void refreshGhostNotesIfSourcesChanged (const VirodadStore::AppState& state);
    void applyToPianoRoll (const VirodadStore::ContentState& content, const PianoRollNoteList& parsed,
                           bool& automationChanged);

    Parts parts;
    bool applyingState = false;
    juce::int64 lastClipId = 0;
    juce::var lastClipAutomation;
    const TrackContent* lastGhostClip = nullptr; // compared, never read
    // The notes of the other notes clips as the last apply saw them, while
    // ghost notes are shown: a state that shares a clip's value left it alone.
    std::unordered_map<juce::int64, juce::var> ghostSourceNotes;
};

// Points the UI apply stage's trackProps and content hooks at `applier`.
void fillContentHooks (StateUiApplier::Hooks& hooks, ContentStateApplier& applier);

// The content repository's pitch-render and reload callbacks for the sample
// editor: unless shutting down, an adopted render of the shown clip is shown,
// and a reloaded clip that the editor shows is read again.
void installSampleEditorContentHooks (VirodadStore::ContentRepository& repository, SampleEditorContainer* sampleEditor,
                                      std::function<bool()> shuttingDown);
} // namespace Virodad
