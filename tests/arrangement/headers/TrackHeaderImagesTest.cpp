/*
 * Checks the pictures in a track header by painting it into an image and reading pixels, and
 * drives the icon picker with synthetic presses. The tests with custom icons create an IconsFolder
 * before the header, so the header is destroyed while that folder is still in place. Boxes on the
 * desktop close through the message loop, so the picker test pumps messages before it opens the
 * next one.
 */
#include "arrangement/TrackIconCaches.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "widgets/IconPickerPopup.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::mouseEventOn;

namespace
{
// A resources folder of the test's own: "custom_icons" with a few icons, each
// an opaque ring on a transparent ground, so a mask paint shows its shape.
struct IconsFolder
{
    // Only supplies a unique path. The constructor turns that path into a directory, which is why
    // the destructor has to delete it recursively.
    juce::TemporaryFile root;

    IconsFolder()
    {
        auto icons = root.getFile().getChildFile ("custom_icons");
        icons.createDirectory();
        for (const auto* name : {"drum.png", "guitar.png", "voice.png"})
        {
            juce::Image image (juce::Image::ARGB, 48, 48, true);
            {
                juce::Graphics g (image);
                g.setColour (juce::Colours::black);
                // The stroke is centred on the outline, so its 8 pixels cover x 2 to 10 on the
                // left of the middle row and leave a hole from 10 to 38. The pixel positions
                // sampled in the tests follow from these numbers.
                g.drawEllipse (6.0f, 6.0f, 36.0f, 36.0f, 8.0f);
            }
            // The stream closes at the end of each pass, so every icon is complete on disk before
            // the folder is announced below.
            juce::FileOutputStream out (icons.getChildFile (name));
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        Virodad::setTrackIconsFolder (root.getFile());
    }
    // Clears the global folder setting before deleting the files, so that later tests do not
    // inherit a path that is gone.
    ~IconsFolder()
    {
        Virodad::setTrackIconsFolder ({});
        root.getFile().deleteRecursively();
    }
};

// Paints the header and its children over an opaque ground. Without the fill, translucent pixels
// would keep their alpha and could not be compared with plain colours.
juce::Image paint (TrackInfoComponent& header)
{
    juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d22));
    header.paintEntireComponent (g, true);
    return image;
}

// Searches the call-out boxes from the last desktop component down and returns null when none
// holds a picker. The tests also poll it to learn when a picker has closed.
IconPickerPopup* openIconPicker()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* picker = dynamic_cast<IconPickerPopup*> (child))
                    return picker;
    return nullptr;
}

TEST (TrackHeaderImages, TheBuiltInImagesLoadOnceAndTheLButtonShowsThem)
{
    const auto& icons = Virodad::loadBuiltInHeaderIcons();
    // Equal addresses show that the second call returns the same set of images and does not load
    // them again.
    EXPECT_EQ (&icons, &Virodad::loadBuiltInHeaderIcons());
    TrackInfoComponent header (0, false);
    header.setTrackKind (1);
    EXPECT_TRUE (header.monitorButton.onImage.isValid());
    EXPECT_TRUE (header.monitorButton.offImage.isValid());
}

TEST (TrackHeaderImages, ACustomIconIsDrawnAsAMaskInTheRowColourAndAMissingOneFallsBackToTheKind)
{
    IconsFolder folder;
    TrackInfoComponent header (0, false);
    header.setBounds (0, 0, 240, 60);
    header.trackColour = juce::Colour (0xff4c86d8);
    // Taken before any icon name is set, as the reference for the fallback comparison further
    // down.
    const auto kindOnly = paint (header);

    header.setIconName ("guitar.png");
    const auto custom = paint (header);
    // The 48-pixel ring, halved into the icon area at (12, 12): its stroke covers x 1..5 on the middle row.
    const auto ring = custom.getPixelAt (12 + 3, 12 + 12);
    // The sampled pixel lies 3 into the icon area, inside the halved stroke, where the mask is
    // fully opaque. The exact brightened row colour is therefore expected, with no blending.
    EXPECT_EQ (ring.getARGB(), juce::Colour (0xff4c86d8).brighter (0.69f).getARGB());
    EXPECT_NE (custom.getPixelAt (12 + 12, 12 + 12), ring); // the hole stays the row

    // A name saved without its extension still finds the file; an unknown one shows the kind image.
    header.setIconName ("guitar");
    EXPECT_EQ (paint (header).getPixelAt (12 + 3, 12 + 12), ring);
    header.setIconName ("gone.png");
    const auto fallback = paint (header);
    // Compares the whole 24 by 24 icon area, so a trace of the earlier guitar icon would also
    // fail.
    for (int y = 12; y < 36; ++y)
        for (int x = 12; x < 36; ++x)
            ASSERT_EQ (fallback.getPixelAt (x, y), kindOnly.getPixelAt (x, y)) << x << "," << y;
    // Names that would leave the icons folder load nothing.
    EXPECT_FALSE (Virodad::loadCustomIcon ("../custom_icons/guitar.png").isValid());
}

TEST (TrackHeaderImages, ADimmedRowPaintsItsIconInTheRowsGreyBrightened)
{
    IconsFolder folder;
    TrackInfoComponent header (0, false);
    header.setBounds (0, 0, 240, 60);
    const juce::Colour row (0xff4c86d8);
    header.trackColour = row;
    header.setIconName ("guitar.png");
    header.setDimmed (true);
    // The dimmed row colour: grey at 60 % of its brightness; the mask takes it brightened.
    const auto grey = juce::Colour::fromHSV (row.getHue(), 0.0f, row.getBrightness() * 0.6f, 1.0f);
    EXPECT_EQ (paint (header).getPixelAt (12 + 3, 12 + 12).getARGB(), grey.brighter (0.69f).getARGB());
}

TEST (TrackHeaderImages, ASelectedRowsFrameIsGreyWhenTheRowIsDimmed)
{
    const juce::Colour row (0xff4c86d8);
    const auto grey = juce::Colour::fromHSV (row.getHue(), 0.0f, row.getBrightness() * 0.6f, 1.0f);
    for (const bool dimmed : {false, true})
    {
        TrackInfoComponent header (0, false);
        header.setBounds (0, 0, 240, 60);
        header.trackColour = row;
        header.selected = true;
        header.setDimmed (dimmed);
        // The frame is brightened from the colour the row really shows, so dimming has to reach it
        // as well as the icon. Y 59 is the last line of a header 60 high.
        const auto base = dimmed ? grey : row;
        // The 2-pixel frame, halfway along the bottom edge, below the name column.
        EXPECT_EQ (paint (header).getPixelAt (120, 59).getARGB(), base.brighter (0.32f).getARGB()) << dimmed;
    }
}

TEST (TrackHeaderImages, CustomIconGolden)
{
    // The ring drawn by the test is used, so the stored image does not depend on any shipped icon.
    IconsFolder folder;
    TrackInfoComponent header (3, false);
    header.setTrackName ("Drum Bus");
    header.setTrackKind (3);
    header.trackColour = juce::Colour (0xffe5ad3a);
    header.setIconName ("drum.png");
    header.setBounds (0, 0, 240, 60);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        paint (header), juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/headerCustomIcon.png")));
}

// Skips its tests where no window can be opened. TearDown also runs after an assertion has ended a
// test early, so no picker is left on the desktop for the next one.
struct IconPicker : ::testing::Test
{
    void SetUp() override
    {
        if (! VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();
        VirodadTest::pumpMessages (50);
    }
};

TEST_F (IconPicker, APressOnTheIconOpensThePickerAndAChoiceShowsAndReportsTheFileName)
{
    IconsFolder folder;
    // Held by pointer so that the test can destroy the header while its picker is still open.
    auto header = std::make_unique<TrackInfoComponent> (4, false);
    header->setBounds (0, 0, 240, 60);
    std::vector<std::string> log;
    header->onSelect = [&] (int, juce::ModifierKeys) { log.push_back ("select"); };
    header->onIconChanged = [&] (int t, const juce::String& n) { log.push_back ("changed " + std::to_string (t) + " " + n.toStdString()); };

    const auto centre = header->getIconBounds().getCentre().toFloat();
    header->mouseDown (mouseEventOn (*header, centre, juce::ModifierKeys::leftButtonModifier));
    auto* picker = openIconPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (log.empty()); // the icon press does not select the row
    // The three buttons follow the file names in order: drum, guitar, voice. The indexes used
    // below rely on that.
    ASSERT_EQ (picker->getGrid().buttons.size(), 3u);
    EXPECT_EQ (picker->getWidth(), IconPickerPopup::popupWidth);
    EXPECT_EQ (picker->getHeight(), 88);
    auto& guitar = *picker->getGrid().buttons[1];
    guitar.mouseDown (mouseEventOn (guitar, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (header->getIconName(), "guitar"); // the icon's name: its file name without the extension
    EXPECT_EQ (log, (std::vector<std::string>{"changed 4 guitar"}));

    // onIconChosen wins over onIconChanged; the context menu's "Change icon" opens the same picker.
    header->onIconChosen = [&] (int t, const juce::String& n) { log.push_back ("chosen " + std::to_string (t) + " " + n.toStdString()); };
    // A choice closes the box asynchronously. Without this wait, the next search could find the
    // old picker and hide a failure to open a new one.
    VirodadTest::pumpMessagesUntil ([] { return openIconPicker() == nullptr; });
    // The handler looks up the chosen id in the item list it is given, so one hand-made item with
    // id 1 is enough to reach the icon action.
    header->handleContextMenuChoice (1, {10, 10}, false, {4}, {{1, Virodad::TrackHeaderMenu::changeIcon, "Change icon"}});
    picker = openIconPicker();
    ASSERT_NE (picker, nullptr);
    auto& voice = *picker->getGrid().buttons[2];
    voice.mouseDown (mouseEventOn (voice, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (log.back(), "chosen 4 voice");

    // A choice after the header is gone reaches nobody.
    VirodadTest::pumpMessagesUntil ([] { return openIconPicker() == nullptr; });
    header->showIconPicker();
    picker = openIconPicker();
    ASSERT_NE (picker, nullptr);
    const auto before = log.size();
    // The picker outlives the header here. The press below has to do nothing, and in particular
    // must not call into the destroyed header.
    header.reset();
    auto& drum = *picker->getGrid().buttons[0];
    drum.mouseDown (mouseEventOn (drum, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (log.size(), before);
}
} // namespace
