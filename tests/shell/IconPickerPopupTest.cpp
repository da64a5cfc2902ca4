/*
 * Checks the icon picker alone and through the application shell: its size arithmetic, what it
 * paints, the name a click passes on, where the icons folder is looked for, and what a choice does
 * to the store, the mixer and other windows. Tests that need icons write one-colour images into a
 * temporary folder, load them, and size the popup before they read its grid. The shell tests first
 * replace the state with default tracks and then choose through setTrackIcons or an open picker.
 */
#include "widgets/IconPickerPopup.h"
#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/AppShell.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellMixer.h"
#include "store/StateStore.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
void writePng (const juce::File& file, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    image.clear (image.getBounds(), colour);
    juce::FileOutputStream out (file);
    // A juce::FileOutputStream on an existing file starts at its end. Without the rewind and the
    // truncate, writing the same icon twice would leave the old picture in front of the new one.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// An icons folder of the test's own with `count` PNG files and one file
// that only has the extension.
juce::File makeIconsFolder (const juce::File& root, int count)
{
    auto icons = root.getChildFile ("Resources").getChildFile ("custom_icons");
    icons.createDirectory();
    for (int i = 0; i < count; ++i)
        writePng (icons.getChildFile (juce::String::formatted ("icon%02d.png", i)),
                  juce::Colour (0xff102030 + (juce::uint32)i));
    icons.getChildFile ("broken.png").replaceWithText ("not an image");
    return root.getChildFile ("Resources");
}
} // namespace

TEST (IconPickerPopup, HeightFollowsTheRowsWithinTheDisplay)
{
    struct Case
    {
        // With six 54-pixel steps to a row, 13 buttons make 3 rows: 3 * 54 - 6 = 156, plus 40
        // gives 196. No buttons still count as one row, 48 + 40 = 88. Two hundred exceed the
        // display, so 900 - 80 = 820 caps them; a display height of 0 gives 620, and 100 - 80 = 20
        // is lifted to the floor of 88.
        int buttons, userArea, height;
    } cases[] = {{13, 1000, 196}, {0, 1000, 88}, {200, 900, 820}, {200, 0, 620}, {200, 100, 88}};
    for (const auto& c : cases)
        EXPECT_EQ (IconPickerPopup::heightFor (c.buttons, c.userArea), c.height) << c.buttons << " " << c.userArea;
}

// The picker paints no ground of its own: under the title and between the
// icons the call-out box's background shows.
TEST (IconPickerPopup, TheCallOutBoxsGroundShowsAroundTheIcons)
{
    juce::TemporaryFile root;
    root.getFile().createDirectory();
    IconPickerPopup picker (makeIconsFolder (root.getFile(), 3));
    picker.loadIcons();
    picker.setSize (IconPickerPopup::popupWidth, 200);
    const auto alone = picker.createComponentSnapshot (picker.getLocalBounds(), true, 1.0f);
    for (const auto at : {juce::Point<int> (2, 2), juce::Point<int> (picker.getWidth() - 3, picker.getHeight() - 3)})
        EXPECT_EQ (alone.getPixelAt (at.x, at.y).getAlpha(), 0) << at.toString();

    juce::Component desk;
    desk.setSize (600, 400);
    {
        juce::CallOutBox box (picker, {250, 10, 20, 20}, &desk);
        const auto shot = desk.createComponentSnapshot (desk.getLocalBounds(), true, 1.0f);
        // The same point as (2, 2) above, now in desk coordinates: the picker's place in the box
        // plus the box's place on desk. Desk paints nothing itself, so the alpha found here comes
        // from the box.
        const auto corner = picker.getBoundsInParent().getPosition() + box.getPosition() + juce::Point<int> (2, 2);
        EXPECT_GT (shot.getPixelAt (corner.x, corner.y).getAlpha(), 200) << "the box's ground";
        if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("icon_picker_callout.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
}

TEST (IconPickerPopup, GridColumnsFollowTheWidthAndTheScrollBar)
{
    juce::TemporaryFile root;
    root.getFile().createDirectory();
    IconPickerPopup few (makeIconsFolder (root.getFile(), 7));
    few.loadIcons();
    ASSERT_EQ (few.getGrid().buttons.size(), 7u); // the undecodable file makes no button
    few.setSize (IconPickerPopup::popupWidth, 400);
    EXPECT_EQ (few.getGrid().getWidth(), 330);
    EXPECT_EQ (IconPickerPopup::IconGrid::columnsFor (330), 6);
    // Index 6 is the seventh button and opens the second row, one 54-pixel step down. Six 48-pixel
    // buttons with five gaps of 6 take 318 of 330 pixels, and half of the remaining 12 is the left
    // margin of 6.
    EXPECT_EQ (few.getGrid().buttons[6]->getBounds(), juce::Rectangle<int> (6, 54, 48, 48));
    EXPECT_EQ (few.getGrid().getHeight(), 2 * 54 - 6);

    IconPickerPopup many (root.getFile().getChildFile ("Resources"));
    many.getViewport().setScrollBarThickness (8);
    many.loadIcons();
    // Two rows need 102 pixels, so at this height the scroll bar appears and takes its 8 from 330.
    // Six steps of 54 are 324, which 322 no longer holds, so a column is lost.
    many.setSize (IconPickerPopup::popupWidth, 100);
    EXPECT_EQ (many.getGrid().getWidth(), 322);
    EXPECT_EQ (IconPickerPopup::IconGrid::columnsFor (322), 5);
    // TemporaryFile deletes a single file or an empty folder when it goes, not a filled one, so
    // the tree is removed by hand.
    root.getFile().deleteRecursively();
}

TEST (IconPickerPopup, AClickHandsTheIconNameOn)
{
    juce::TemporaryFile root;
    root.getFile().createDirectory();
    IconPickerPopup popup (makeIconsFolder (root.getFile(), 3));
    popup.loadIcons();
    popup.setSize (IconPickerPopup::popupWidth, 200);
    juce::String chosen;
    popup.onIconChosen = [&] (const juce::String& name) { chosen = name; };
    auto& button = *popup.getGrid().buttons[1];
    button.mouseEnter (VirodadTest::mouseEventOn (button, {10.0f, 10.0f}));
    EXPECT_TRUE (button.isHovered());
    button.mouseDown (VirodadTest::mouseEventOn (button, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (chosen, "icon01"); // the file name without its extension
    root.getFile().deleteRecursively();
}

TEST (IconPickerPopup, AResourcesFolderWithoutTheIconsFolderDoesNotQualify)
{
    juce::TemporaryFile root;
    root.getFile().createDirectory();
    // The working directory belongs to the whole process, so it is put back before the folder
    // goes. The checks in between are EXPECTs, which let a failing test still reach that line.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    root.getFile().setAsCurrentWorkingDirectory();
    auto resources = root.getFile().getChildFile ("Resources");
    resources.createDirectory();
    writePng (resources.getChildFile ("loose.png"), juce::Colours::red);
    EXPECT_NE (AppShell::findIconsResourcesFolder(), resources);
    resources.getChildFile ("custom_icons").createDirectory();
    EXPECT_EQ (AppShell::findIconsResourcesFolder(), resources);
    previous.setAsCurrentWorkingDirectory();
    root.getFile().deleteRecursively();
}

namespace
{
class TrackIconFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (TrackIconFixture, OneChoiceForThreeTracksIsOneUndoStep)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    store.replaceState (VirodadStore::makeDefaultAppState (4), true);
    shell->setTrackIcons ({0, 2, 3}, "guitar");
    const auto& tracks = store.getState().tracks;
    EXPECT_EQ (tracks[0].iconFileName, "guitar");
    EXPECT_EQ (tracks[1].iconFileName, "");
    EXPECT_EQ (tracks[3].iconFileName, "guitar");
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ({"Set track icon"}));
    store.dispatch (VirodadStore::UndoAction{});
    for (const auto& t : store.getState().tracks)
        EXPECT_EQ (t.iconFileName, "");
}

// An icon chosen for tracks is read again by the mixer, so a file changed on
// disk since the mixer last drew it shows as it is now.
TEST_F (TrackIconFixture, AChoiceMakesTheMixerReadTheIconsAgain)
{
    const juce::TemporaryFile root;
    const auto icons = makeIconsFolder (root.getFile(), 1).getChildFile ("custom_icons");
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->getStore().replaceState (VirodadStore::makeDefaultAppState (2), true);
    auto& mixer = shell->getMixer().getPanel();
    mixer.customIconsFolder = icons;
    // This first read matters: it makes the mixer draw the old colour once. Without it, the orange
    // below would also appear if the mixer never read a file twice.
    ASSERT_EQ (mixer.getCustomIcon ("icon00").getPixelAt (8, 8), juce::Colour (0xff102030));
    writePng (icons.getChildFile ("icon00.png"), juce::Colours::orange);
    shell->setTrackIcons ({1}, "icon00");
    EXPECT_EQ (mixer.getCustomIcon ("icon00").getPixelAt (8, 8), juce::Colours::orange);
    root.getFile().deleteRecursively();
}

// A picker still open after its shell went away does nothing with a choice:
// in particular it does not take another window out of its modal state.
TEST_F (TrackIconFixture, AChoiceAfterTheShellWentLeavesOtherWindowsModal)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->getStore().replaceState (VirodadStore::makeDefaultAppState (2), true);
    shell->showMultiTrackIconPicker ({0, 1}, {100, 100, 20, 20});
    IconPickerPopup* popup = nullptr;
    juce::CallOutBox* box = nullptr;
    // The picker opens through the message loop, so the desktop is searched again on each try
    // until a call-out box with a picker inside turns up.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* b = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                    for (auto* child : b->getChildren())
                        if (auto* p = dynamic_cast<IconPickerPopup*> (child))
                            popup = p, box = b;
            return popup != nullptr;
        },
        3000));
    shell.reset();

    juce::Component dialog;
    dialog.setSize (50, 50);
    dialog.addToDesktop (0);
    dialog.enterModalState (false);
    popup->onIconChosen ("guitar");
    // The argument false accepts the dialog anywhere among the modal components, not just in
    // front, as the call-out box may be modal too.
    EXPECT_TRUE (dialog.isCurrentlyModal (false));
    dialog.exitModalState (0);
    // A call-out box dismisses itself by a posted message, so the pump below is needed for it to
    // go before the test ends.
    box->dismiss();
    VirodadTest::pumpMessages (20);
}
