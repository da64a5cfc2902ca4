// The floating clip information panel: a notes or beats clip described from
// the engine clip and the store's record of it, shown over the window where
// the user left the panel and never more than partly outside.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "engine/TrackContent.h"
#include "shell/ClipInfoPanel.h"
#include "widgets/FloatingPanelBounds.h"
#include "rack/RackTabComponent.h"

namespace
{
constexpr juce::Point<int> minimumPanelSize{Virodad::ClipInfoPanel::minimumWidth, Virodad::ClipInfoPanel::minimumHeight};
constexpr juce::Point<int> maximumPanelSize{Virodad::ClipInfoPanel::maximumWidth, Virodad::ClipInfoPanel::maximumHeight};
} // namespace

// The floating clip information panel shows a notes or beats clip
// (shell/ops/AppShellClipInfo.cpp): at the bounds the user left it at, its
// default size in the middle the first time, always partly inside the
// window. Other kinds or no clip change nothing.
void AppShell::showClipInfo (int trackIndex, const TrackContent* clip)
{
    if (clip == nullptr)
        return;
    const auto& state = store.getState();
    const auto* stored = state.findContent (clip->uniqueId);
    Virodad::ClipInfoPanel::Record record;
    if (clip->type == TrackContent::notesKind)
    {
        record.kind = 0;
        record.label = clip->name.isNotEmpty() ? clip->name : juce::String ("MIDI clip");
        record.contentId = clip->uniqueId;
        record.clipLengthBeats = clip->lengthBeats;
        record.detail = juce::String (clip->lengthBeats, 1) + " beats";
        if (stored != nullptr)
        {
            const int notes = stored->notesData.isArray() ? stored->notesData.size() : 0;
            record.detail << ", " << notes << " notes";
        }
    }
    else if (clip->type == TrackContent::beatsKind && stored != nullptr)
        record = describeBeatsClipJson (stored->id, trackIndex);
    else
        return;

    if (clipEditors->clipInfoPanel == nullptr)
    {
        clipEditors->clipInfoPanel = std::make_unique<Virodad::ClipInfoPanel>();
        clipEditors->clipInfoPanel->onMoved = [this] {
            clipEditors->clipInfoBounds = clipEditors->clipInfoPanel->getBounds();
            ShellWindowOps::layoutClipInfoPanel (*this);
        };
        addChildComponent (*clipEditors->clipInfoPanel);
    }
    clipEditors->clipInfoPanel->setRecord (record);
    if (! clipEditors->clipInfoBounds.has_value())
        clipEditors->clipInfoBounds = getLocalBounds().withSizeKeepingCentre (Virodad::ClipInfoPanel::defaultWidth,
                                                                  Virodad::ClipInfoPanel::defaultHeight);
    clipEditors->clipInfoPanel->setVisible (true);
    ShellWindowOps::layoutClipInfoPanel (*this);
    clipEditors->clipInfoPanel->toFront (false);
}

void ShellWindowOps::layoutClipInfoPanel (AppShell& shell)
{
    // The bounds the user chose stay the wish: a window grown again brings
    // the panel back to them.
    if (shell.clipEditors->clipInfoPanel != nullptr && shell.clipEditors->clipInfoBounds.has_value())
        Virodad::clampFloatingPanelBounds (*shell.clipEditors->clipInfoPanel, *shell.clipEditors->clipInfoBounds, minimumPanelSize, maximumPanelSize);
}
