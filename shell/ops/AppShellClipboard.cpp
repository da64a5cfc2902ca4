// The Edit menu's clipboard commands: the piano roll takes them while it
// shows selected notes (Select All while it shows at all); otherwise they
// copy, cut and paste the arrangement's selected clips through the state's
// own clip clipboard, so every step is undoable. Message thread.

#include "shell/AppShell.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "editors/AppClipboard.h"

namespace
{
namespace A = Virodad::Arrangement;
}

bool AppShell::pianoRollTakesClipboardKey (bool needsSelection) const
{
    const auto* active = contentEditors.getActiveEditor();
    return active != nullptr && active->getEditorId() == "pianoroll"
           && (!needsSelection || !pianoRoll.getRoll().getSelectedNotes().empty());
}

void AppShell::runClipboardCommand (juce::juce_wchar key, bool needsSelection, const std::function<void()>& otherwise)
{
    if (pianoRollTakesClipboardKey (needsSelection))
    {
        pianoRoll.getRoll().keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
        return;
    }
    otherwise();
}

bool AppShell::copySelectedTrackContent (bool cut)
{
    // Clips in track order, then by start, as the paste keeps their layout.
    const auto& state = store.getState();
    std::vector<const VirodadStore::ContentState*> clips;
    for (const auto id : state.editorView.selectedContentIds)
        if (const auto* clip = state.findContent (id); clip != nullptr && clip->trackIndex >= 0)
            clips.push_back (clip);
    // Nothing selected: the earlier copy stays pasteable.
    if (clips.empty() || arrangementPresenter == nullptr)
        return false;
    std::stable_sort (clips.begin(), clips.end(), [] (const auto* a, const auto* b)
                      { return a->trackIndex != b->trackIndex ? a->trackIndex < b->trackIndex : a->startBeat < b->startBeat; });
    std::vector<AppClipboard::CopiedClip> copied;
    for (const auto* clip : clips)
        copied.push_back ({clip->trackIndex, clip->id, *clip, clip->startBeat});
    // Read before the dispatch: a cut deletes the engine clip the editors show.
    const auto shownId = activeContent != nullptr ? activeContent->uniqueId : (juce::int64) 0;
    if (cut)
        arrangementPresenter->handleIntent (A::CutClipsIntent{});
    else
        arrangementPresenter->handleIntent (A::CopyClipsIntent{});
    auto& clipboard = appClipboard();
    clipboard.markAsTrackContent();
    clipboard.copiedContent = std::move (copied);
    // A cut of the clip the editors show leaves no clip shown.
    if (cut && shownId != 0)
        for (const auto& record : clipboard.copiedContent)
            if (record.clipId == shownId)
            {
                showClipInContentEditors (nullptr);
                break;
            }
    return true;
}

bool AppShell::hasPasteableTrackContent() const
{
    return appClipboard().kind == 1 && ! store.getState().editorView.clipboardContents.empty();
}

bool AppShell::pasteTrackContent (bool asAlias)
{
    if (arrangementPresenter == nullptr || ! hasPasteableTrackContent())
        return false;
    if (asAlias)
        arrangementPresenter->handleIntent (A::PasteClipsAtPlayheadAsAliasIntent{currentTrackIndex});
    else
        arrangementPresenter->handleIntent (A::PasteClipsAtPlayheadIntent{currentTrackIndex});
    return true;
}

void AppShell::selectAllTrackContent()
{
    if (arrangementPresenter != nullptr)
        arrangementPresenter->handleIntent (A::SelectAllClipsIntent{});
}
