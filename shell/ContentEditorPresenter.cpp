#include "shell/ContentEditorPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "editors/IContentEditor.h"
#include "shell/ContentEditorContainer.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
namespace
{
VirodadStore::ActionUndoInfo noEntry (const char* label)
{
    return VirodadStore::makeActionUndoInfo (label, false, false);
}
} // namespace

void ContentEditorPresenter::handleIntent (const ContentEditor::ContentEditorIntent& intent)
{
    if (const auto* select = std::get_if<ContentEditor::SelectContentIntent> (&intent))
    {
        selectContent (select->trackIndex, select->contentId);
    }
    else if (const auto* open = std::get_if<ContentEditor::OpenContentIntent> (&intent))
    {
        selectContent (open->trackIndex, open->contentId);
        if (deps.showContentTab)
            deps.showContentTab();
    }
    else
    {
        if (deps.store != nullptr)
            deps.store->dispatch (VirodadStore::DeselectAllAction{noEntry ("Deselect all")});
        if (deps.setSelectedContent)
            deps.setSelectedContent (nullptr);
        if (deps.setArrangementActiveContent)
            deps.setArrangementActiveContent (0);
        if (deps.container != nullptr)
            deps.container->clearActiveEditor();
    }
}

void ContentEditorPresenter::selectContent (int trackIndex, juce::int64 contentId)
{
    TrackContent* clip = contentId != 0 && deps.findContent ? deps.findContent (contentId) : nullptr;
    if (clip != nullptr)
    {
        if (deps.clearNoteSelection)
            deps.clearNoteSelection();
        if (deps.store != nullptr)
            deps.store->dispatch (VirodadStore::SelectContentAction{contentId, false, noEntry ("Select clip")});
    }
    if (deps.selectTrackByIndex)
        deps.selectTrackByIndex (trackIndex);
    if (deps.setSelectedContent)
        deps.setSelectedContent (clip);
    if (deps.selectContentInArrangement)
        deps.selectContentInArrangement (clip);
    stopLoopPreview();
    if (deps.ensureContentTab)
        deps.ensureContentTab();
}

void ContentEditorPresenter::stopLoopPreview()
{
    if (deps.engine == nullptr)
        return;
    auto& loop = deps.engine->loopState;
    // A preview that no clip owns (the browser's sample preview) keeps playing.
    if (loop.state.load() == LoopStateManager::playingWithoutSource)
        return;
    const bool midiLoop = loop.active.load() == 1 && loop.kind.load() == LoopStateManager::midiPreview;
    if (midiLoop && deps.engine->playing.load() && deps.transport != nullptr)
        deps.transport->stopEngineAndSyncStore();
    loop.stopPreview();
    if (deps.container != nullptr)
        for (auto* editor : deps.container->getEditors())
            editor->clearLoopRange();
}
} // namespace Virodad
