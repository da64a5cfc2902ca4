// The track icons that come with the program, in the running window: the
// picker a track header's icon or a mixer strip's "Change icon" opens lists
// them, a click gives the track that icon in one undo step, and the header and
// the mixer draw it.

#include "arrangement/TrackIconCaches.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "platform/ResourceFolders.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/IconPickerPopup.h"

#include <gtest/gtest.h>

// Defined in the file the build generates (see tests/CMakeLists.txt).
const char* virodadTestShippedProgram();

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Icons", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 40,
  "tracks": [
    {"trackId": 31, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 7, "index": 1, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

IconPickerPopup* openPicker()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<IconPickerPopup*> (child))
                    return popup;
    return nullptr;
}

// Pixels of a component's area, to tell whether what it draws there changed.
juce::Image pictureOf (juce::Component& c, juce::Rectangle<int> area)
{
    return c.createComponentSnapshot (area, true, 1.0f);
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class ShippedTrackIcons : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        // The shell stands where the program is installed, with what the build puts beside it.
        Virodad::Platform::setProgramFolderForTesting (juce::File (virodadTestShippedProgram()));
    }
    void TearDown() override
    {
        juce::CallOutBox* box = nullptr;
        if (auto* popup = openPicker())
            box = popup->findParentComponentOfClass<juce::CallOutBox>();
        if (box != nullptr)
            box->dismiss();
        ProjectWindowFixture::TearDown();
        Virodad::Platform::setProgramFolderForTesting ({});
        Virodad::setTrackIconsFolder ({});
        Virodad::clearTrackIconCaches();
    }

    IconPickerPopup* waitForPicker()
    {
        pumpMessagesUntil ([] { return openPicker() != nullptr && openPicker()->getGrid().isShowing(); }, 3000);
        return openPicker();
    }
};

TEST_F (ShippedTrackIcons, ThePickerOfAHeaderOrAStripOffersThemAndAClickSetsTheIcon)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (20);

    struct Door
    {
        const char* name;
        int track;
        const char* icon;
    } doors[] = {{"header icon", 0, "guitar"}, {"mixer strip menu", 1, "mic"}};
    for (const auto& door : doors)
    {
        SCOPED_TRACE (door.name);
        auto* header = panel.getHeader (door.track);
        ASSERT_NE (header, nullptr);
        const auto iconBefore = pictureOf (*header, header->getIconBounds());
        MixerPanel* mixer = nullptr;
        if (juce::String (door.name) == "header icon")
        {
            shell->selectTrack (1); // another track selected: the click is for this header's track alone
            pumpMessages (10);
            clickAt (*header, header->getIconBounds().getCentre().toFloat());
        }
        else
        {
            ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
            ASSERT_TRUE (pumpMessagesUntil ([&] {
                mixer = find<MixerPanel>();
                return mixer != nullptr && mixer->channels().size() >= 2;
            }));
            pumpMessages (10);
            auto& canvas = mixer->getStripsCanvas();
            clickAt (canvas, canvas.layoutFor (door.track).icon.getCentre().toFloat(), {},
                     juce::ModifierKeys::rightButtonModifier);
            ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Change icon") != nullptr; }, 3000));
            ASSERT_TRUE (chooseOpenMenuItem ("Change icon"));
        }

        auto* picker = waitForPicker();
        ASSERT_NE (picker, nullptr) << "no icon picker opened";
        auto& buttons = picker->getGrid().buttons;
        juce::StringArray names;
        for (const auto& b : buttons)
            names.add (b->getIconName());
        EXPECT_GE (buttons.size(), 20u) << names.joinIntoString ("|");
        for (const char* expected : {"drums", "kick", "snare", "hihat", "bass", "guitar", "piano", "keys", "synth",
                                     "strings", "brass", "vocals", "mic", "fx"})
            EXPECT_TRUE (names.contains (expected)) << expected;
        if (door.track == 0)
            screenshotOf (*picker->findParentComponentOfClass<juce::CallOutBox>(), "track_icon_picker");

        const int index = names.indexOf (door.icon);
        ASSERT_GE (index, 0);
        auto& button = *buttons[(size_t)index];
        ASSERT_TRUE (button.isShowing()) << "the icon's button is out of sight";
        const auto undoBefore = shell->getStore().getUndoLabels();
        clickAt (button, button.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpMessagesUntil ([] { return openPicker() == nullptr; }, 3000)) << "the picker stayed open";
        pumpMessages (20);

        const auto& tracks = shell->getStore().getState().tracks;
        EXPECT_EQ (tracks[(size_t)door.track].iconFileName, door.icon);
        if (door.track == 0)
        {
            EXPECT_EQ (tracks[1].iconFileName, "") << "the selected track took the icon too";
        }
        auto undoLabels = shell->getStore().getUndoLabels();
        EXPECT_EQ (undoLabels.size(), undoBefore.size() + 1) << undoLabels.joinIntoString ("|");
        EXPECT_TRUE (undoLabels.contains ("Set track icon")) << undoLabels.joinIntoString ("|");

        header = panel.getHeader (door.track);
        ASSERT_NE (header, nullptr);
        EXPECT_EQ (header->getIconName(), door.icon);
        EXPECT_FALSE (samePicture (iconBefore, pictureOf (*header, header->getIconBounds())))
            << "the header still draws its kind icon";
        if (mixer == nullptr)
        {
            ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
            pumpMessagesUntil ([&] { return (mixer = find<MixerPanel>()) != nullptr; });
        }
        ASSERT_NE (mixer, nullptr);
        EXPECT_TRUE (mixer->getCustomIcon (door.icon).isValid()) << "the mixer reads another folder";
        if (door.track == 1)
            screenshot ("track_icons_set");
    }
}
TEST_F (ShippedTrackIcons, AHeaderOfASelectionGivesTheIconToEveryTrackSelected)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (20);
    for (int t : {1, 0})
    {
        auto* h = panel.getHeader (t);
        clickAt (*h, {(float) h->getWidth() - 6.0f, (float) h->getHeight() - 4.0f},
                 t == 0 ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys());
        pumpMessages (10);
    }
    auto* header = panel.getHeader (0);
    clickAt (*header, header->getIconBounds().getCentre().toFloat());
    auto* picker = waitForPicker();
    ASSERT_NE (picker, nullptr) << "no icon picker opened";
    IconPickerPopup::IconButton* chosen = nullptr;
    for (const auto& b : picker->getGrid().buttons)
        if (b->getIconName() == "strings")
            chosen = b.get();
    ASSERT_NE (chosen, nullptr);
    clickAt (*chosen, chosen->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openPicker() == nullptr; }, 3000)) << "the picker stayed open";
    pumpMessages (20);

    const auto& tracks = shell->getStore().getState().tracks;
    EXPECT_EQ (tracks[0].iconFileName, "strings");
    EXPECT_EQ (tracks[1].iconFileName, "strings") << "the other selected track kept its icon";
    EXPECT_EQ (panel.getHeader (1)->getIconName(), "strings");
}

// One track's picker, as the mixer's strip asks for it: an index that names
// no track slot opens nothing.
TEST_F (ShippedTrackIcons, OneTracksPickerOpensOnlyForATrackSlot)
{
    ASSERT_TRUE (openWindow (project));
    const juce::Rectangle<int> area (200, 200, 20, 20);
    for (const int index : {-1, 128, 500})
    {
        shell->showTrackIconPicker (index, area);
        pumpMessages (50);
        EXPECT_EQ (openPicker(), nullptr) << index;
    }
    shell->showTrackIconPicker (1, area);
    EXPECT_NE (waitForPicker(), nullptr);
}
} // namespace
