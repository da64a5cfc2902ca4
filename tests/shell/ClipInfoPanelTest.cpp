#include "ShellMaker.h"
#include "shell/ShellStateListener.h"
#include "widgets/ChatMessageText.h"

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "engine/TrackContent.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ClipInfoPanel.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "sync/StateStoreSync.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>

// The floating clip information panel of the running window: what it says
// about a clip, where it appears, and that it never leaves the window.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class ClipInfoPanelShell : public VirodadTest::ShellWindowFixture
{
protected:
    static constexpr juce::int64 verseId = 7701, beatsId = 7702, audioId = 7703;

    void SetUp() override
    {
        openShellWindow (1200, 800);
        ThemePalette::resetToDefaultsForTesting();
        auto state = VirodadStore::makeDefaultAppState (4);
        state.tracks[2].type = VirodadStore::TrackState::Type::Drums;
        state.tracks[3].type = VirodadStore::TrackState::Type::Audio;
        store().replaceState (state, true);
        create (1, 0, verseId, "Verse", 4.0);
        create (2, 3, beatsId, "Groove", 8.0);
        create (3, 1, audioId, "Take", 4.0);
        juce::Array<juce::var> notes;
        for (const double at : {0.0, 1.5, 3.0})
        {
            auto* note = new juce::DynamicObject();
            note->setProperty ("note", 60);
            note->setProperty ("velocity", 100);
            note->setProperty ("start", at);
            note->setProperty ("duration", 0.5);
            notes.add (juce::var (note));
        }
        store().dispatch (
            VirodadStore::SetContentNotesAction{verseId, notes, VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
        ASSERT_TRUE (pumpMessagesUntil ([this] {
            return engineClip (verseId) != nullptr && engineClip (beatsId) != nullptr && engineClip (audioId) != nullptr;
        }));
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }

    void create (int track, int type, juce::int64 id, const char* name, double length)
    {
        VirodadStore::CreateContentAction a;
        a.trackIndex = track;
        a.type = type;
        a.startBeat = 2.0;
        a.lengthBeats = length;
        a.name = name;
        a.contentId = id;
        store().dispatch (a);
    }

    TrackContent* engineClip (juce::int64 id)
    {
        auto* sync = shell->getStateListener().getSyncHolder().get();
        return sync != nullptr ? sync->findEngineContent (id) : nullptr;
    }

    // The part of the panel inside the window.
    juce::Rectangle<int> visiblePart() const
    {
        return shell->getClipInfoPanel()->getBounds().getIntersection (shell->getLocalBounds());
    }

    void dragPanelBy (juce::Point<int> delta)
    {
        auto& panel = *shell->getClipInfoPanel();
        const juce::Point<float> down (40.0f, 60.0f);
        panel.mouseDown (VirodadTest::mouseEventOn (panel, down));
        panel.mouseDrag (VirodadTest::dragEventOn (panel, down, down + delta.toFloat()));
        panel.mouseUp (VirodadTest::dragEventOn (panel, down, down + delta.toFloat()));
    }
};

TEST_F (ClipInfoPanelShell, NotesAndBeatsClipsAreDescribedOtherKindsAndNoneAreNot)
{
    shell->showClipInfo (0, nullptr);
    EXPECT_EQ (shell->getClipInfoPanel(), nullptr) << "no clip: nothing";
    shell->showClipInfo (3, engineClip (audioId));
    EXPECT_EQ (shell->getClipInfoPanel(), nullptr) << "a sample clip has no information panel";

    shell->showClipInfo (1, engineClip (verseId));
    auto* panel = shell->getClipInfoPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isShowing());
    EXPECT_EQ (panel->getParentComponent(), shell.get());
    const auto& verse = panel->getRecord();
    EXPECT_EQ (verse.kind, 0);
    EXPECT_EQ (verse.label, "Verse");
    EXPECT_EQ (verse.detail, "4.0 beats, 3 notes");
    EXPECT_EQ (verse.contentId, verseId);
    EXPECT_DOUBLE_EQ (verse.clipLengthBeats, 4.0);
    // The first time: the default size in the middle of the window.
    EXPECT_EQ (panel->getBounds(), shell->getLocalBounds().withSizeKeepingCentre (Virodad::ClipInfoPanel::defaultWidth,
                                                                                  Virodad::ClipInfoPanel::defaultHeight));

    // An engine clip without a record in the store and without a name.
    TrackContent loose;
    loose.name = {};
    loose.lengthBeats = 2.5;
    shell->showClipInfo (1, &loose);
    EXPECT_EQ (panel->getRecord().label, "MIDI clip");
    EXPECT_EQ (panel->getRecord().detail, "2.5 beats");

    // A beats clip named with a track that does not exist takes its own track's kit.
    shell->showClipInfo (40, engineClip (beatsId));
    const auto& beats = panel->getRecord();
    const auto expected = shell->describeBeatsClipJson (beatsId, 2);
    EXPECT_EQ (beats.kind, 1);
    EXPECT_EQ (beats.label, "Groove");
    EXPECT_EQ (beats.detail, expected.detail);
    EXPECT_TRUE (beats.detail.startsWith ("8.0 beats, ")) << beats.detail;
    EXPECT_EQ (beats.contentId, beatsId);

    // A sample clip afterwards leaves the panel as it was.
    shell->showClipInfo (3, engineClip (audioId));
    EXPECT_EQ (panel->getRecord().contentId, beatsId);

    pumpMessages (10);
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    // Probes: the outline in the kind's colour, the ground in the dialog colour.
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                   + std::abs (a.getBlue() - b.getBlue()) < 12;
    };
    EXPECT_TRUE (near (image.getPixelAt (image.getWidth() / 2, 0), Virodad::WhatsAppChat::attachmentKindColour (1)));
    EXPECT_TRUE (near (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 8), ThemePalette::instance().dialog.background));
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden").getChildFile ("clip_info_beats.png")));
}

// The panel keeps 120 x 70 pixels inside the window when it is dragged away
// or the window shrinks, and returns to where it was left when the window
// grows again; closed and shown again, it is where the user left it.
TEST_F (ClipInfoPanelShell, ThePanelStaysPartlyInsideTheWindow)
{
    shell->showClipInfo (1, engineClip (verseId));
    auto* panel = shell->getClipInfoPanel();
    ASSERT_NE (panel, nullptr);
    const int width = shell->getWidth();

    // Dragged so that only 50 pixels would stay on the right: back to 120.
    dragPanelBy ({width - 50 - panel->getX(), 0});
    EXPECT_EQ (panel->getX(), width - 120);
    EXPECT_EQ (visiblePart().getWidth(), 120);
    const auto left = panel->getBounds();

    // Dragged up past the top: 70 pixels of its height stay.
    dragPanelBy ({0, -panel->getY() - panel->getHeight()});
    EXPECT_EQ (panel->getBottom(), 70);

    // Back down; then the window shrinks under it.
    dragPanelBy ({0, left.getY() - panel->getY()});
    ASSERT_EQ (panel->getBounds(), left);
    window->setSize (window->getWidth() - 500, window->getHeight() - 400);
    pumpMessages (5);
    ASSERT_LT (shell->getWidth(), width);
    EXPECT_EQ (visiblePart().getWidth(), 120);
    EXPECT_GE (visiblePart().getHeight(), 70);
    EXPECT_EQ (panel->getX(), shell->getWidth() - 120);
    EXPECT_EQ (panel->getWidth(), Virodad::ClipInfoPanel::defaultWidth) << "its size is kept";

    window->setSize (window->getWidth() + 500, window->getHeight() + 400);
    pumpMessages (5);
    EXPECT_EQ (panel->getBounds(), left) << "where the user left it";

    panel->getCloseButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (panel->isVisible());
    shell->showClipInfo (2, engineClip (beatsId));
    EXPECT_TRUE (panel->isShowing());
    EXPECT_EQ (panel->getBounds(), left);
    EXPECT_EQ (panel->getRecord().contentId, beatsId);
}
// The clip's own menu in the arrangement asks for its information: notes
// and drum-step clips offer "Clip info...", which shows the panel for that clip.
TEST_F (ClipInfoPanelShell, TheClipMenusClipInfoShowsThePanelForThatClip)
{
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getLane (1) != nullptr && arrangement.getLane (1)->findClip (verseId) != nullptr; }));
    auto& lane = *arrangement.getLane (1);
    const auto& verse = *lane.findClip (verseId);
    const auto context = lane.clipMenuContext (verse);
    const auto items = lane.clipMenuItems (verse, context);
    const auto info = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item.text == "Clip info..."; });
    ASSERT_NE (info, items.end());
    ASSERT_EQ (shell->getClipInfoPanel(), nullptr);
    lane.handleClipMenuResult (info->id, context);
    pumpMessages (10);
    auto* panel = shell->getClipInfoPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isShowing());
    EXPECT_EQ (panel->getRecord().contentId, verseId);
    EXPECT_EQ (panel->getRecord().detail, "4.0 beats, 3 notes");
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("clip-info-from-menu.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot (shell->getLocalBounds()), out);
    }

    auto& audioLane = *arrangement.getLane (3);
    ASSERT_NE (audioLane.findClip (audioId), nullptr);
    const auto& take = *audioLane.findClip (audioId);
    for (const auto& item : audioLane.clipMenuItems (take, audioLane.clipMenuContext (take)))
        EXPECT_NE (item.text, "Clip info...") << "a sample clip has no information panel";
}
} // namespace
