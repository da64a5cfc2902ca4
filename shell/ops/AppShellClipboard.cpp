// The Edit menu's clipboard commands: the piano roll takes them while it
// shows selected notes (Select All while it shows at all); otherwise they
// copy, cut and paste the arrangement's selected clips through the state's
// own clip clipboard, so every step is undoable. Message thread.

#include "shell/AppShell.h"
#include "shell/state/ClipboardOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ContentEditorContainer.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "editors/AppClipboard.h"
#include "shell/ArrangementEditController.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
namespace A = Virodad::Arrangement;
}

// The Edit commands give their Ctrl key to the piano roll while it shows
// (with selected notes when `needsSelection`), else run `otherwise`.
bool ShellClipboardOps::pianoRollTakesClipboardKey (const AppShell& shell, bool needsSelection)
{
    const auto* active = shell.clipEditors->contentEditors.getActiveEditor();
    return active != nullptr && active->getEditorId() == "pianoroll"
           && (!needsSelection || !shell.pianoRoll.getRoll().getSelectedNotes().empty());
}

void ShellClipboardOps::runClipboardCommand (AppShell& shell, juce::juce_wchar key, bool needsSelection, const std::function<void()>& otherwise)
{
    if (ShellClipboardOps::pianoRollTakesClipboardKey (shell, needsSelection))
    {
        shell.pianoRoll.getRoll().keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
        return;
    }
    otherwise();
}

// The state's clipboard is checked too: an undone copy leaves the list but
// gives the state back its earlier clipboard, possibly empty.
bool ShellClipboardOps::hasPasteableTrackContent (const AppShell& shell)
{
    return shell.arrangementEditController != nullptr && appClipboard().kind == 1
           && ! shell.arrangementEditController->copiedContent.empty()
           && ! shell.store.getState().editorView.clipboardContents.empty();
}

// The clipboard of track content (shell/ops/AppShellClipboard.cpp): the
// copy and cut are the clip-edit controller's; false when nothing of
// track content can be pasted.
// The presenter dispatches the paste at the play position, through the tempo
// map, onto the selected track, after checking the clips fit its kind.
bool AppShell::pasteTrackContent (bool asAlias)
{
    if (arrangementPresenter == nullptr || ! ShellClipboardOps::hasPasteableTrackContent (*this))
        return false;
    if (asAlias)
        arrangementPresenter->handleIntent (A::PasteClipsAtPlayheadAsAliasIntent{currentTrackIndex});
    else
        arrangementPresenter->handleIntent (A::PasteClipsAtPlayheadIntent{currentTrackIndex});
    return true;
}

void ShellClipboardOps::selectAllTrackContent (AppShell& shell)
{
    if (shell.arrangementPanel != nullptr)
        shell.arrangementPanel->selectAllClips();
}
