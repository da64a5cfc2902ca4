// Before a track goes: the clip editors let go of its clips, the "Content"
// tab leaves the bar and the editor windows of the later tracks move
// up one index.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ops/ContentTabPresence.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/TabSetsState.h"

void AppShell::releaseTrackClipsFromEditors (int trackIndex)
{
    const auto* track = trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? engine.getTrack (trackIndex)
                                                                                       : nullptr;
    if (track != nullptr)
    {
        for (const auto* clip : track->contents)
        {
            if (clip == nullptr)
                continue;
            clipEditors->sampleEditor->detachIfShowing (clip->uniqueId);
            const auto editors = clipEditors->contentEditors.getEditors(); // an editor may re-register while told
            for (auto* editor : editors)
                editor->contentRemoved (clip->uniqueId);
        }
        if (auto* active = clipEditors->contentEditors.getActiveEditor(); active != nullptr && active->getContent() == 0)
        {
            clipEditors->contentEditors.clearActiveEditor();
            clipEditors->contentEditors.resetAllEditorPlayheads();
        }
    }
    activeContent = nullptr;
    arrangementPanel->setActiveContent (0);
    // The emptied "Content" tab leaves the bar (opening a clip puts it back).
    Virodad::hideContentTab (tabSets->bottomTabs, getDefaultBottomTabName());
    renumberEditorWindowsAfterTrackRemoval (trackIndex);
    pianoRoll.setActive (false);
    clipEditors->sampleEditor->setActive (false);
}
