#pragma once

#include "editors/ContentEditorIntents.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class BeatsEngine;
class HostAudioProcessor;
class TransportCoordinator;
struct TrackContent;

namespace VirodadStore
{
class StateStore;
struct AppState;
} // namespace VirodadStore

namespace Virodad
{
class ContentEditorContainer;
class IContentEditor;

// What the bottom clip editors show. A clip picked in a view becomes the
// store's selection, its track the selected track, a running loop preview
// stops, and the editor of its kind shows it (a clip it shows already is read
// again); "deselect all" empties the editors. The shell hands every newly
// selected engine clip to showContentInEditors, which binds it to the editor
// of its kind and empties the others, and after every state change calls
// showBeatsContent, which brings the clip's editor forward and the "Content"
// tab only when the selection moved to another clip. Message thread only.
class ContentEditorPresenter
{
public:
    // Any part may be absent; its step is then skipped.
    struct Dependencies
    {
        HostAudioProcessor* engine = nullptr;
        VirodadStore::StateStore* store = nullptr;
        ContentEditorContainer* container = nullptr;
        TransportCoordinator* transport = nullptr;
        // Ends the open automation passes at the playhead, before a stop rewinds it.
        std::function<void()> endLiveAutomation;
        std::function<TrackContent* (juce::int64)> findContent;
        std::function<void (int)> selectTrackByIndex;
        std::function<void (TrackContent*)> setSelectedContent;
        std::function<void (TrackContent*)> selectContentInArrangement;
        std::function<void()> clearNoteSelection;   // the piano roll's, before another clip shows
        std::function<void()> ensureContentTab;
        std::function<void()> showContentTab;
        std::function<void (juce::int64)> setArrangementActiveContent;

        // The three editors; each may be absent.
        IContentEditor* pianoRoll = nullptr;
        IContentEditor* sampleEditor = nullptr;
        IContentEditor* beatsEditor = nullptr;
        std::function<juce::Colour (TrackContent*)> trackColourForContent;
        std::function<void()> reloadSampleContent;          // the sample editor reads its clip again
        // The pattern with its track's drum engine (null when its track has none); null unbinds.
        std::function<void (TrackContent*, BeatsEngine*)> bindBeatsContent;
        std::function<int (TrackContent*)> trackIndexForContent; // -1 none
        // A picked notes clip in the piano roll, scrolled to its notes.
        std::function<void (TrackContent*)> showNotesContent;
        // The project loop range mirrored into the sample editor.
        std::function<void (const VirodadStore::AppState&, TrackContent*)> syncSampleLoopRange;
        std::function<void (const VirodadStore::AppState&)> updateSidePanels;
        std::function<void (bool)> setNotesInteractionLocked; // while the shown notes clip records
        std::function<void (bool)> setSampleContentChanged;
        std::function<void()> refreshClipAutomationParameters;
        std::function<void()> refreshGhostNotesIfClipChanged; // the roll's ghosts follow its clip
        std::function<void()> refreshBeatsTrackChoices;
        std::function<void()> refreshInstrumentOutputChoices;
        std::function<void()> refreshSelectionViews;
        std::function<void (bool changed)> revealContentTab; // selects the tab only when `changed`
        std::function<void()> hideContentTab;
    };

    // Answers the container's clip-kind question from the store (or the state
    // being followed) while it lives.
    explicit ContentEditorPresenter (Dependencies deps);
    ~ContentEditorPresenter();
    ContentEditorPresenter (const ContentEditorPresenter&) = delete;
    ContentEditorPresenter& operator= (const ContentEditorPresenter&) = delete;

    void handleIntent (const ContentEditor::ContentEditorIntent& intent);
    void selectContent (int trackIndex, juce::int64 contentId);

    // Binds the clip (null: none) to the editor of its kind and empties the others.
    void showContentInEditors (TrackContent* clip);
    // Follows the state's selected clip after a change.
    void showBeatsContent (const VirodadStore::AppState& state);
    // A clip that recording is creating: its selection does not bring the tab forward.
    void setPendingContent (juce::int64 contentId) noexcept { pendingContentId = contentId; }

    juce::int64 getPendingContent() const noexcept { return pendingContentId; }

private:
    void stopLoopPreview();
    juce::Colour colourFor (TrackContent* clip) const;
    BeatsEngine* beatsEngineHolding (TrackContent* clip) const;
    int editorKindOf (juce::int64 contentId) const; // 1 notes, 2 audio, 3 beats, 0 none

    Dependencies deps;
    juce::int64 lastSampleContentId = 0;   // clip last bound to the sample editor
    juce::int64 lastSelectedContentId = 0; // clip whose editor was last brought forward
    juce::int64 pendingContentId = 0;      // clip that recording is creating
    const VirodadStore::AppState* followedState = nullptr; // only during showBeatsContent
};
} // namespace Virodad
