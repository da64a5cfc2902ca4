#pragma once

#include "editors/ContentEditorIntents.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class HostAudioProcessor;
class TransportCoordinator;
struct TrackContent;

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
class ContentEditorContainer;

// What the views' clip picks do: a selected clip becomes the store's
// selection (the state's apply then binds it to its editor), its track
// the selected track, and a running loop preview stops; "deselect all"
// empties the bottom editors. Message thread only.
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
        std::function<TrackContent* (juce::int64)> findContent;
        std::function<void (int)> selectTrackByIndex;
        std::function<void (TrackContent*)> setSelectedContent;
        std::function<void (TrackContent*)> selectContentInArrangement;
        std::function<void()> clearNoteSelection;   // the piano roll's, before another clip shows
        std::function<void()> ensureContentTab;
        std::function<void()> showContentTab;
        std::function<void (juce::int64)> setArrangementActiveContent;
    };

    explicit ContentEditorPresenter (Dependencies deps) : deps (std::move (deps)) {}

    void handleIntent (const ContentEditor::ContentEditorIntent& intent);
    void selectContent (int trackIndex, juce::int64 contentId);

private:
    void stopLoopPreview();

    Dependencies deps;
};
} // namespace Virodad
