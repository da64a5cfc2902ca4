// Before a track goes: the clip editors let go of its clips, an emptied
// "Content" tab steps aside and the editor windows of the later tracks move
// up one index.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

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
    // The tab itself stays (opening a clip selects it by name); an empty one is not left in front.
    if (!isTabPoppedOut ("Content") && tabSets->bottomTabs.getCurrentTabName() == "Content")
        if (const int fallback = tabSets->bottomTabs.indexOfTab (getDefaultBottomTabName()); fallback >= 0)
            tabSets->bottomTabs.setCurrentTabIndex (fallback, false);
    renumberEditorWindowsAfterTrackRemoval (trackIndex);
    pianoRoll.setActive (false);
    clipEditors->sampleEditor->setActive (false);
}
