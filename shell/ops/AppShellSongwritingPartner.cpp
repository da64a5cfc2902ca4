// A clip handed to the songwriting partner from the tracks' clip menu: the
// partner's window floats over the main window, docked at its right until
// the user moves it, and each attached clip waits there as a chip.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/ChatMessageText.h"

#include "shell/ops/NotesClipDescription.h"
#include "widgets/SongwritingPartnerPanel.h"

namespace
{
juce::Rectangle<int> dockedPartnerBounds (int width, int height)
{
    return {juce::jmax (width - 416, 10), 104, 400, juce::jlimit (220, 580, height - 132)};
}
} // namespace

// A notes or beats clip waits in the songwriting partner's window as a
// chip (shell/ops/AppShellSongwritingPartner.cpp); other clips are not offered.
void AppShell::attachClipToSongwritingPartner (int trackIndex, const TrackContent* clip)
{
    const auto* stored = clip != nullptr ? store.getState().findContent (clip->uniqueId) : nullptr;
    if (stored == nullptr)
        return;
    using Type = VirodadStore::ContentState::Type;
    Virodad::WhatsAppChat::Attachment attachment;
    if (stored->type == Type::Beats)
        attachment = describeBeatsClipJson (stored->id, trackIndex);
    else if (stored->type == Type::Notes)
        attachment = Virodad::describeNotesClip (*stored);
    else
        return;

    if (clipEditors->partnerWindow == nullptr)
    {
        clipEditors->partnerPanel = std::make_unique<SongwritingPartnerPanel>();
        clipEditors->partnerWindow = std::make_unique<SongwritingPartnerWindow>();
        clipEditors->partnerWindow->panel = clipEditors->partnerPanel.get();
        clipEditors->partnerWindow->addAndMakeVisible (*clipEditors->partnerPanel);
        clipEditors->partnerDockedBounds = dockedPartnerBounds (getWidth(), getHeight());
        clipEditors->partnerWindow->rememberedBounds = clipEditors->partnerDockedBounds;
        clipEditors->partnerWindow->setBounds (clipEditors->partnerDockedBounds);
        addChildComponent (*clipEditors->partnerWindow);
    }
    showSongwritingPartnerWithAttachment (*clipEditors->partnerWindow, attachment);
}

void ShellWindowOps::layoutSongwritingPartner (AppShell& shell)
{
    if (shell.clipEditors->partnerWindow == nullptr)
        return;
    // A window the user moved stays where it was put.
    const bool docked = shell.clipEditors->partnerWindow->getBounds() == shell.clipEditors->partnerDockedBounds;
    shell.clipEditors->partnerDockedBounds = dockedPartnerBounds (shell.getWidth(), shell.getHeight());
    if (docked)
        shell.clipEditors->partnerWindow->setBounds (shell.clipEditors->partnerDockedBounds);
}
