// Where the link dialog puts its parts, worked out from its layout rules:
// 16 margin, a 52 header and 12 below it, the Close row at the bottom, a
// 220 column holding the 216 wide list panel, the fields panel 8 further on,
// rows 22 high with 8 between them after a 90 wide label column.

#include "widgets/ControllerLinkDialog.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace MappedControlHelpers;
using Link = ControllerLinkUiState;
using Rect = juce::Rectangle<int>;

// Built from the source folder given at compile time, so the images are found whatever folder the
// tests run in.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

// One expected position: a name for failure messages, the control, which stays owned by the
// dialog, and its bounds relative to its parent.
struct Placed
{
    const char* what;
    juce::Component* component;
    Rect bounds;
};

// Visibility is checked along with the bounds, because a hidden control can keep bounds from an
// earlier layout. Failures do not stop the loop, so one run reports each misplaced control by
// name.
void expectPlaced (std::initializer_list<Placed> placed)
{
    for (const auto& p : placed)
    {
        EXPECT_TRUE (p.component->isVisible()) << p.what;
        EXPECT_EQ (p.component->getBounds(), p.bounds) << p.what;
    }
}

// Holds one dialog and records what it hands to its apply callback. The track providers are global
// functions, so a test that sets them relies on TearDown to clear them.
class LinkDialogLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // its controls open the display
        ThemePalette::resetToDefaultsForTesting();
    }
    void TearDown() override
    {
        // The dialog goes first. Its callback writes to members declared after it, which would
        // otherwise be destroyed before it, and it must not be left running with cleared
        // providers.
        dialog.reset();
        trackListProvider() = nullptr;
        trackLevelsProvider() = nullptr;
    }
    void open (const Link& link)
    {
        dialog = std::make_unique<ControllerLinkDialogMockup> (LinkList{link},
                                                               [this] (const LinkList& l)
                                                               {
                                                                   applied = l;
                                                                   ++applyCount;
                                                               });
    }

    std::unique_ptr<ControllerLinkDialogMockup> dialog;
    LinkList applied;
    int applyCount = 0;
};
} // namespace

TEST_F (LinkDialogLayout, MidiCcLink)
{
    // A default link is a MIDI CC link.
    open (Link{});
    auto& d = *dialog;
    // The top is 16 + 52 + 12 = 80. The right panel starts at 16 + 220 + 8 = 244, counted from the
    // 220 column and not from the 216 wide list panel.
    EXPECT_EQ (d.getLeftPanel(), Rect (16, 80, 216, 424));
    EXPECT_EQ (d.getRightPanel(), Rect (244, 80, 440, 424));
    // Fields start 10 inside the right panel, at 254, and after the 90 wide label at 344; their
    // right limit is 674. Rows follow every 22 + 8 = 30 pixels from 90. Learn starts 12 after the
    // type box, at 344 + 220 + 12 = 576, and gets the remaining 98.
    expectPlaced ({
        {"list", &d.getList(), {24, 88, 200, 378}},
        {"+ Add Link", &d.addButton, {24, 474, 90, 22}},
        {"Remove", &d.removeButton, {122, 474, 78, 22}},
        {"Close, the dialog button row", &d.closeButton, {606, 512, 78, 22}},
        {"Link Name label", &d.nameLabel, {254, 90, 90, 22}},
        {"Link Name", &d.nameEditor, {344, 90, 330, 22}},
        {"Link Type", &d.typeBox, {344, 120, 220, 22}},
        {"Learn, cut to what is left", &d.learnButton, {576, 120, 98, 22}},
        {"MIDI Input", &d.inputBox, {344, 150, 170, 22}},
        {"Channel label", &d.channelLabel, {526, 150, 60, 22}},
        {"Channel", &d.channelBox, {586, 150, 80, 22}},
        {"CC Number", &d.ccEditor, {344, 180, 150, 22}},
        {"Mapping Formula", &d.formulaBox, {344, 210, 330, 22}},
        {"Takeover", &d.takeoverBox, {344, 240, 200, 22}},
        {"Output Range label", &d.rangeLabel, {254, 270, 90, 22}},
        {"Output Range minimum", &d.outMinEditor, {344, 270, 120, 22}},
        {"Output Range maximum", &d.outMaxEditor, {468, 270, 120, 22}},
        {"Mapping Preview label", &d.previewLabel, {254, 304, 420, 18}},
        {"preview", &d.preview, {254, 322, 420, 130}},
        {"status", &d.statusLabel, {254, 460, 420, 22}},
    });
    // The controls of the other link types exist all the time and are hidden when their type is
    // not chosen.
    for (auto* hidden : std::initializer_list<juce::Component*>{&d.shortcutLabel, &d.trackLabel, &d.trackMeter,
                                                                &d.sensitivityLamp, &d.stepLabel, &d.percentButton})
        EXPECT_FALSE (hidden->isVisible());
    EXPECT_EQ (d.previewLabel.getText(), "Mapping Preview");
    EXPECT_EQ (d.channelLabel.getText(), "Channel");
}

TEST_F (LinkDialogLayout, SidechainLink)
{
    trackListProvider() = [] { return std::vector<ControllerMappingTrackInfo>{{0, "Kick"}}; };
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 0;
    open (sc);
    auto& d = *dialog;
    // The track row fills up from the left: the box ends at 544, the meter stands at 548, the
    // label runs from 570 to 640, and the Tap Point box is left with 674 - 640 = 34. This type has
    // as many rows above the preview as a MIDI CC link, so the preview stays at 322.
    expectPlaced ({
        {"Link Type", &d.typeBox, {344, 120, 220, 22}},
        {"Source Track label", &d.trackLabel, {254, 150, 90, 22}},
        {"Source Track", &d.trackBox, {344, 150, 200, 22}},
        {"track meter: 4 shorter, 2 down", &d.trackMeter, {548, 152, 14, 18}},
        {"Tap Point label", &d.tapLabel, {570, 150, 70, 22}},
        {"Tap Point, cut to what is left", &d.tapBox, {640, 150, 34, 22}},
        {"Sensitivity", &d.sensitivityEditor, {344, 180, 120, 22}},
        {"lamp: 8 shorter, 4 down", &d.sensitivityLamp, {470, 184, 14, 14}},
        {"Attack (ms)", &d.attackEditor, {344, 210, 120, 22}},
        {"Release (ms) label", &d.releaseLabel, {476, 210, 90, 22}},
        {"Release (ms)", &d.releaseEditor, {566, 210, 108, 22}},
        {"Mapping Formula", &d.formulaBox, {344, 240, 330, 22}},
        {"Output Range minimum", &d.outMinEditor, {344, 270, 120, 22}},
        {"preview", &d.preview, {254, 322, 420, 130}},
    });
    for (auto* hidden : std::initializer_list<juce::Component*>{&d.learnButton, &d.statusLabel, &d.inputLabel,
                                                                &d.ccLabel, &d.takeoverLabel, &d.shortcutLabel})
        EXPECT_FALSE (hidden->isVisible());
}

TEST_F (LinkDialogLayout, KeyboardLinkWithAStep)
{
    Link key;
    key.linkType = Link::keyboardShortcut;
    // Formula 101 works with a step, so the step row takes the place of the output range, and
    // stepIsPercent adds the percent sign to its label.
    key.formula = 101;
    key.stepIsPercent = true;
    open (key);
    auto& d = *dialog;
    expectPlaced ({
        {"Shortcut label", &d.shortcutLabel, {254, 150, 90, 22}},
        {"Shortcut", &d.shortcutEditor, {344, 150, 220, 22}},
        {"Mapping Formula", &d.formulaBox, {344, 180, 330, 22}},
        {"Step label", &d.stepLabel, {254, 210, 90, 22}},
        {"Step N", &d.stepEditor, {344, 210, 120, 22}},
        {"%", &d.percentButton, {470, 210, 30, 22}},
    });
    EXPECT_EQ (d.stepLabel.getText(), "Step N (%)");
    EXPECT_FALSE (d.rangeLabel.isVisible());
    EXPECT_FALSE (d.takeoverBox.isVisible());
}

TEST_F (LinkDialogLayout, EachRowCarriesItsStrengthBar)
{
    Link a, b;
    b.strength = 0.25f;
    // The fixture's open takes a single link, so the dialog with two rows is built here with the
    // same recording callback.
    dialog = std::make_unique<ControllerLinkDialogMockup> (LinkList{a, b},
                                                           [this] (const LinkList& l)
                                                           {
                                                               applied = l;
                                                               ++applyCount;
                                                           });
    auto& list = dialog->getList();
    // Rows count from 0, so this is the second link, the one with strength 0.25. The list returns
    // null for a row that has no component, and the cast gives null for another type; the
    // assertion covers both.
    auto* row = dynamic_cast<ControllerLinkDialogMockup::LinkRowComponent*> (list.getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getRow(), 1);
    auto& bar = row->getStrengthBar();
    EXPECT_DOUBLE_EQ (bar.getValue(), 0.25);
    // The rightmost 50 pixels of the 30 high row, 2 in at the sides, 5 down, 10 shorter.
    EXPECT_EQ (bar.getBounds(), Rect (row->getWidth() - 48, 5, 46, 20));
    EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_DOUBLE_EQ (bar.getInterval(), 0.01);

    // The synchronous notification runs the bar's handler before setValue returns, so the link and
    // the applied list can be checked straight away. The whole list is handed over, not just the
    // changed link.
    bar.setValue (0.6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (dialog->getLinks()[1].strength, 0.6f);
    ASSERT_EQ (applied.size(), 2u);
    EXPECT_FLOAT_EQ (applied[1].strength, 0.6f);
    EXPECT_EQ (list.getComponentForRowNumber (2), nullptr);
}

TEST_F (LinkDialogLayout, SidechainMeterAndLamp)
{
    // The track's index is 3 although it is the first entry, so the link has to be matched by
    // index and not by its place in the list.
    trackListProvider() = [] { return std::vector<ControllerMappingTrackInfo>{{3, "Bass"}}; };
    float level = 0.95f, other = 0.5f;
    // Both levels are captured by reference, so the later assignments change what the dialog reads
    // at its next tick.
    trackLevelsProvider() = [&] (int, bool) { return ControllerMappingTrackLevels{level, other}; };
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 3;
    open (sc);
    // The tick is called by hand, so the test neither waits for the timer nor depends on its rate.
    dialog->timerCallback();
    EXPECT_FLOAT_EQ (dialog->trackMeter.level1, 0.95f);
    EXPECT_FLOAT_EQ (dialog->trackMeter.level2, 0.5f);
    EXPECT_TRUE (dialog->sensitivityLamp.lit);

    // Bars rise from the bottom by level x (height - 2): red above 0.9, green up to 0.6.
    auto& meter = dialog->trackMeter;
    meter.setBounds (0, 0, 14, 42);
    // At a height of 42 a full bar is 40 pixels. The level 0.5 gives 20 of them, counted up from y
    // 40, so y 10 shows the meter's background. The pixel at x 3 belongs to the first level's bar
    // and the one at x 10 to the second's.
    juce::Image image (juce::Image::ARGB, 14, 42, true);
    {
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (3, 40).getARGB(), 0xffff4040u);
    EXPECT_EQ (image.getPixelAt (10, 40).getARGB(), 0xff40cc40u);
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), ThemePalette::instance().dialog.inputBg.getARGB())
        << "a half-level bar stops at 21 of 40 pixels";

    level = 0.1f;
    other = 0.45f; // x sensitivity 1: below a half
    dialog->timerCallback();
    EXPECT_FALSE (dialog->sensitivityLamp.lit);
    // The provider still reports levels here, so the meter's 0 shows that without a chosen track
    // none are taken over.
    dialog->trackBox.setSelectedId (1, juce::sendNotificationSync); // "(None)"
    dialog->timerCallback();
    EXPECT_FLOAT_EQ (dialog->trackMeter.level1, 0.0f);
    EXPECT_FALSE (dialog->preview.hasInput);
}

TEST_F (LinkDialogLayout, GoldenImages)
{
    // A fixed track and fixed levels make the picture the same on each run.
    trackListProvider() = [] { return std::vector<ControllerMappingTrackInfo>{{0, "Kick"}}; };
    trackLevelsProvider() = [] (int, bool) { return ControllerMappingTrackLevels{0.7f, 0.95f}; };
    const std::pair<const char*, std::function<Link()>> cases[] = {
        {"linkDialogMidiCc",
         []
         {
             Link l;
             l.formula = 3;
             return l;
         }},
        {"linkDialogSidechain",
         []
         {
             Link l;
             l.linkType = Link::sidechain;
             l.sidechainTrackIndex = 0;
             return l;
         }},
    };
    for (const auto& [name, make] : cases)
    {
        // Each case replaces the dialog of the one before, so no state is carried from one picture
        // to the next.
        open (make());
        dialog->timerCallback();
        // The preview's input is set after the tick, so that a value from the tick cannot replace
        // the fixed 0.25 before the painting.
        dialog->preview.setInput (0.25f);
        juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
        {
            juce::Graphics g (image);
            dialog->paintEntireComponent (g, false);
        }
        EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (juce::String (name) + ".png")))
            << name;
    }
}
