/*
 * Checks the preview panels for effects and instruments, the drawing helpers they are built on,
 * and the hotspot that opens a screenshot in a pop-up. Layout, pop-up size and pop-up place come
 * from functions that return plain geometry, so those tests need no window. The painting tests
 * draw into images and compare pixels, row bands or golden files. Only the hover test opens real
 * windows, and it skips without a display. Colours come from one shared palette, which is why two
 * of the painting tests reset it first.
 */
#include "browser/DevicePreviewDrawing.h"
#include "browser/EffectPreviewPanel.h"
#include "browser/InstrumentPreviewPanel.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/PointerState.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace Virodad::Browser;

namespace
{
// Paints a component with its children into an image of its own size, without a window. The fill
// comes first because the image starts transparent: where the component paints nothing, the golden
// file would otherwise hold transparent pixels instead of the browser's background.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ThemePalette::instance().browser.background);
    c.paintEntireComponent (g, false);
    return image;
}

// The rows [first, last] of the area that hold a pixel unlike the background.
std::vector<std::pair<int, int>> inkBands (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool ink = false;
        // The row's scan ends at its first differing pixel, since one is enough to mark the row.
        for (int x = area.getX(); x < area.getRight() && !ink; ++x)
            ink = image.getPixelAt (x, y) != background;
        // A row extends the last band only if that band ended on the row directly above, so one
        // blank row is enough to split: ink on rows 3, 4 and 6 gives {3, 4} and {6, 6}.
        if (ink && (bands.empty() || bands.back().second != y - 1))
            bands.emplace_back (y, y);
        else if (ink)
            bands.back().second = y;
    }
    return bands;
}
} // namespace

TEST (DevicePreviewPanels, RowsOfAShortPanel)
{
    // The inset is 10 at the sides and 8 at top and bottom. Rows are cut from the top down, so a
    // lack of height hits the lower ones first: 18 + 14 + 44 leaves 8 of the 84 for the tags and
    // nothing for the screenshot.
    const auto r = previewPanelRows ({0, 0, 200, 100}); // inner 180 x 84
    EXPECT_EQ (r.title, juce::Rectangle<int> (10, 8, 180, 18));
    EXPECT_EQ (r.subtitle, juce::Rectangle<int> (10, 26, 180, 14));
    EXPECT_EQ (r.description, juce::Rectangle<int> (10, 40, 180, 44));
    EXPECT_EQ (r.tags, juce::Rectangle<int> (10, 84, 180, 8));
    EXPECT_TRUE (r.screenshot.isEmpty());
    // Here the inner area ends at 240 - 8 = 232, and the screenshot takes what is left below 108,
    // which is 124.
    const auto tall = previewPanelRows ({0, 0, 200, 240});
    EXPECT_EQ (tall.screenshot, juce::Rectangle<int> (10, 108, 180, 124));
    // 12 - 20 and 10 - 16 are both negative; the size is clamped to 0 while the position keeps the
    // inset.
    EXPECT_EQ (previewPanelRows ({0, 0, 12, 10}).title, juce::Rectangle<int> (10, 8, 0, 0)) << "never below 0";
}

TEST (DevicePreviewPanels, EffectSubtitlesDescriptionsAndScreenshotNames)
{
    // With tags the last one leads the subtitle and the others follow in their order, so A, B, C
    // reads "C | A, B". Without tags an external plugin shows its format, or "Plugin" for an
    // unknown one. The accent follows the midi flag.
    struct Case
    {
        const char* id;
        juce::StringArray tags;
        bool midi;
        const char* subtitle;
        juce::uint32 accent;
    } cases[] = {
        {"internal-effect:delay", {}, false, "Internal Audio Effect", 0xff558866},
        {"internal-midi-effect:midi_arpeggiator", {}, true, "Internal MIDI Effect", 0xff7755aa},
        {"/p/Comp.vst3", {"Dynamics", "Mastering"}, false, "Mastering | Dynamics", 0xff558866},
        {"/p/Gate.clap", {"A", "B", "C"}, false, "C | A, B", 0xff558866},
        {"/p/Comp.clap", {}, false, "CLAP Effect", 0xff558866},
        {"/p/thing.dll", {}, false, "Plugin Effect", 0xff558866},
        {"/p/Arp.vst3", {}, true, "VST3 MIDI Effect", 0xff7755aa},
    };
    EffectPreviewPanel panel;
    panel.setSize (240, 240);
    for (const auto& c : cases)
    {
        // One panel serves all the cases, so text left over from the case before would make the
        // next one fail.
        panel.showEffect ("Name", c.id, c.tags, c.midi);
        EXPECT_EQ (panel.subtitleLabel.getText(), c.subtitle) << c.id;
        EXPECT_EQ (panel.getAccentColour(), juce::Colour (c.accent)) << c.id;
        EXPECT_EQ (panel.getDeviceId(), c.id);
        // Only the internal ids in the table have a description; for an external plugin the label
        // must be emptied again.
        EXPECT_EQ (panel.descriptionLabel.getText().isEmpty(), !juce::String (c.id).startsWith ("internal-")) << c.id;
    }
    panel.showEffect ("Odd", "internal-effect:no-such", {}, false);
    EXPECT_EQ (panel.subtitleLabel.getText(), "Internal Audio Effect") << "an unknown type keeps its subtitle";
    EXPECT_TRUE (panel.descriptionLabel.getText().isEmpty());
    panel.clearPreview();
    EXPECT_TRUE (panel.nameLabel.getText().isEmpty());
    EXPECT_TRUE (panel.getDeviceId().isEmpty());

    // The midi flag decides which renaming applies: jchorus becomes j-chorus as an audio effect
    // but stays as it is for a MIDI effect, where the underscores of midi_scale_chord turn into
    // hyphens.
    const std::tuple<const char*, bool, const char*> names[] = {
        {"jchorus", false, "j-chorus"}, {"eqcurve3", false, "eq-curve"}, {"eqcurve", false, "eq-curve-n"},
        {"filter", false, "filter-fx"}, {"ir", false, "cabinet"},        {"delay", false, "delay"},
        {"midi_scale_chord", true, "midi-scale-chord"},                   {"jchorus", true, "jchorus"}};
    for (const auto& [type, midi, name] : names)
        EXPECT_EQ (EffectPreviewPanel::screenshotName (type, midi), name) << type;
}

TEST (DevicePreviewPanels, TheInstrumentButtonRequestsAndStopsAtOnce)
{
    InstrumentPreviewPanel panel;
    panel.setSize (240, 240);
    // The title row spans 10 to 230. Its last 18 pixels are the button's slot, starting at 212,
    // and a 16 pixel button centred in it lands at 213, one pixel down from the row's top at 8.
    EXPECT_EQ (panel.previewButton.getBounds(), juce::Rectangle<int> (213, 9, 16, 16)) << "at the title row's right end";
    // The name gets what the slot and a gap of 4 leave of the row, 198 pixels, so a long name
    // cannot run under the button.
    EXPECT_EQ (panel.nameLabel.getWidth(), 220 - 18 - 4);
    panel.showInstrument ("Synth", "internal-instrument:synth", {"Synths"}, 0);
    EXPECT_EQ (panel.subtitleLabel.getText(), "Internal Instrument");
    EXPECT_TRUE (panel.descriptionLabel.getText().startsWith ("Analog-style"));
    panel.showInstrument ("Keys", "/p/Keys.vst3", {}, 42);
    EXPECT_EQ (panel.subtitleLabel.getText(), "VST3 Instrument");

    std::vector<std::pair<juce::String, int>> asked;
    int stops = 0;
    panel.onPreviewRequested = [&] (const juce::String& id, int uid) { asked.emplace_back (id, uid); };
    EXPECT_EQ (panel.previewButton.getTooltip(), "Preview instrument");
    // triggerClick only posts the click as a message, so the loop has to turn before the callback
    // can have run.
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // An assertion, because the next line reads the first element.
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], std::make_pair (juce::String ("/p/Keys.vst3"), 42));
    EXPECT_FALSE (panel.isPreviewPlaying()) << "the controller says when it plays";

    // A request leaves the playing state alone; this call is what turns the button into a stop
    // button.
    panel.setPreviewPlaying (true);
    EXPECT_EQ (panel.previewButton.getTooltip(), "Stop preview");
    panel.onStopRequested = [&] { ++stops; };
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (stops, 1);
    // Stopping differs from starting: the panel drops its playing state with the click itself and
    // does not wait to be told. The stop click must also not count as another request, hence the
    // size check below.
    EXPECT_FALSE (panel.isPreviewPlaying());
    EXPECT_EQ (asked.size(), 1u);
    panel.setPreviewPlaying (true);
    panel.clearPreview();
    EXPECT_FALSE (panel.isPreviewPlaying());
}

TEST (DevicePreviewPanels, PlaceholderLinesAreCentredAndTagChipsStopAtTheFirstMisfit)
{
    ThemePalette::resetToDefaultsForTesting();
    const juce::Rectangle<int> area (0, 0, 300, 160);
    juce::Image image (juce::Image::ARGB, 300, 160, true);
    {
        juce::Graphics g (image);
        // None of these letters rises above or hangs below the others, which keeps blank rows
        // between the lines and lets inkBands count one band for each word.
        drawScreenshotPlaceholder (g, area, "ocean more sun", juce::Colours::white);
    }
    const auto bands = inkBands (image, area, juce::Colours::transparentBlack);
    ASSERT_EQ (bands.size(), 3u) << "one line per word";
    // The middle of all the ink, from the first line's top row to the last line's bottom row, is
    // compared with half of the height, 160 / 2. The tolerance of 10 leaves room for the font's
    // own spacing.
    EXPECT_NEAR ((bands.front().first + bands.back().second) / 2.0, 80.0, 10.0) << "around the middle";

    // The third tag would fit into the space the second one could not use, so an empty remainder
    // shows that drawing stops at the misfit and does not skip over it.
    const juce::StringArray tags{"one", "a tag far too long to fit", "x"};
    const auto bg = juce::Colours::black;
    juce::Image chips (juce::Image::ARGB, 120, 18, true);
    {
        juce::Graphics g (chips);
        g.fillAll (bg);
        drawTagChips (g, {0, 0, 120, 18}, tags);
    }
    // A chip is as wide as its text, rounded up, plus 12 pixels of padding. The font here must be
    // the one the chips are drawn with, or the scan below starts at the wrong place.
    const int firstWidth = (int) std::ceil (juce::Font (10.5f).getStringWidthFloat ("one")) + 12;
    EXPECT_EQ (chips.getPixelAt (3, 9), ThemePalette::instance().accent.primary);
    // Starting two pixels past the computed edge keeps a softened chip edge out of the scan. The
    // assertion ends the test at the first wrong pixel, so one stray chip does not report a
    // failure for each of its columns.
    for (int x = firstWidth + 2; x < 120; ++x)
        ASSERT_EQ (chips.getPixelAt (x, 9), bg) << "no chip after the one that did not fit, at x " << x;
}

TEST (DevicePreviewPanels, AScreenshotIsDrawnScaledDownNeverUp)
{
    juce::Image shot (juce::Image::RGB, 40, 20, false);
    // The image was created without clearing, so its pixels are undefined until this fill.
    shot.clear (shot.getBounds(), juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 240, 240, true);
    {
        juce::Graphics g (image);
        paintDevicePreview (g, {0, 0, 240, 240}, shot, "Name", {}, {juce::Colours::green, juce::Colours::grey});
    }
    // The screenshot row is 10..230 x 108..232: the small image sits at its centre at its own size.
    EXPECT_EQ (image.getPixelAt (120, 170), juce::Colours::red);
    // At its own size the image covers x 100 to 140 and y 160 to 180 around the centre (120, 170).
    // Both probes, at x 95 and y 155, lie 5 pixels outside, where an enlarged image would show
    // red.
    EXPECT_NE (image.getPixelAt (120 - 25, 170), juce::Colours::red);
    EXPECT_NE (image.getPixelAt (120, 170 - 15), juce::Colours::red);
}

TEST (DevicePreviewPanels, GoldenImages)
{
    ThemePalette::resetToDefaultsForTesting();
    // The path is built from the source folder, so the golden files are found whatever folder the
    // tests are started in.
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden");
    EffectPreviewPanel effect;
    effect.setSize (260, 240);
    effect.showEffect ("Tape Echo", "internal-effect:tapeecho", {"Delay", "Tape", "Vintage"}, false);
    EXPECT_TRUE (VirodadTest::matchesGolden (paintOf (effect), folder.getChildFile ("effectPreview.png")));

    InstrumentPreviewPanel instrument;
    // A plain white square serves as both the play and the stop icon, so the golden image does not
    // depend on the real icon artwork.
    juce::Image play (juce::Image::ARGB, 16, 16, true);
    // The temporary Graphics ends with this statement, so the drawing is finished before the image
    // is handed over.
    juce::Graphics (play).fillAll (juce::Colours::white);
    instrument.setPreviewIcons (play, play);
    instrument.setSize (260, 240);
    instrument.showInstrument ("Big Keys", "/p/Big Keys.vst3", {"Keys", "Piano"}, 3);
    EXPECT_TRUE (VirodadTest::matchesGolden (paintOf (instrument), folder.getChildFile ("instrumentPreview.png")));
}

TEST (ScreenshotHotspot, PopupSizesAndPlaces)
{
    // The image is scaled to fit 540 x 360 in both directions, unlike in the panel, and a border
    // of 8 is added on each side. 1080 x 360 halves to 540 x 180 and gives 556 x 196; 270 x 180
    // doubles; 100 x 1000 shrinks to 36 x 360 and gives 52 x 376.
    const std::tuple<int, int, juce::Point<int>> sizes[] = {
        {1080, 360, {556, 196}}, {270, 180, {556, 376}}, {540, 360, {556, 376}}, {100, 1000, {52, 376}}};
    for (const auto& [w, h, expected] : sizes)
        EXPECT_EQ (ScreenshotHotspot::popupSizeFor (juce::Image (juce::Image::RGB, w, h, false)), expected) << w << "x" << h;

    const juce::Rectangle<int> user (0, 0, 1920, 1080);
    const juce::Point<int> size (556, 196);
    // The gap to the hotspot is 6. Above gives 600 - 196 - 6 = 398; from y 100 that would be -102,
    // so the pop-up goes below at 100 + 120 + 6 = 226. On the right, 1700 + 556 passes 1920, so x
    // moves back to 1920 - 556 = 1364.
    struct Case
    {
        juce::Rectangle<int> hotspot;
        juce::Point<int> at;
    } cases[] = {
        {{100, 600, 240, 120}, {100, 398}},   // above
        {{100, 100, 240, 120}, {100, 226}},   // no room above: below
        {{1700, 600, 200, 120}, {1364, 398}}, // kept inside the right edge
    };
    for (const auto& c : cases)
        EXPECT_EQ (ScreenshotHotspot::popupPosition (c.hotspot, size, &user), c.at) << c.hotspot.toString();
    EXPECT_EQ (ScreenshotHotspot::popupPosition ({100, 100, 240, 120}, size, nullptr), juce::Point<int> (100, -102))
        << "no display: above, unchecked";
}

TEST (ScreenshotHotspot, HoverOpensAClickClosesAndLeavingBothClosesAfterADelay)
{
    // The pop-up is a desktop window of its own, which cannot be created without a display.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    juce::Component window;
    window.setBounds (200, 600, 260, 240);
    ScreenshotHotspot hotspot;
    hotspot.setBounds (10, 108, 240, 124);
    window.addAndMakeVisible (hotspot);
    window.addToDesktop (0);
    window.setVisible (true);
    // The events below are the test's own: the real pointer (on a fresh display in the
    // middle of the screen, where the pop-up opens) would enter the pop-up as it appears
    // and keep it open. It waits in a corner neither window covers.
    const juce::Point<int> corner (0, 0);
    ASSERT_FALSE (window.getScreenBounds().contains (corner));
    VirodadTest::movePointerTo (corner, window);
    // Builds an event at a point just inside the given component. The handlers are called directly
    // with it, so the test decides the order of enter, exit and click.
    const auto at = [&] (juce::Component& c) { return VirodadTest::mouseEventOn (c, {5.0f, 5.0f}); };

    hotspot.mouseEnter (at (hotspot));
    EXPECT_EQ (hotspot.getPopup(), nullptr) << "no image: nothing opens";
    EXPECT_EQ (hotspot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    juce::Image shot (juce::Image::RGB, 270, 180, false);
    shot.clear (shot.getBounds(), juce::Colours::orange);
    hotspot.setImage (shot);
    EXPECT_EQ (hotspot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    hotspot.mouseEnter (at (hotspot));
    auto* popup = hotspot.getPopup();
    ASSERT_NE (popup, nullptr);
    // Checked for the pop-up as well as for the window, because a pointer resting inside it would
    // count as hovering and keep it open.
    ASSERT_FALSE (popup->getScreenBounds().contains (corner));
    EXPECT_TRUE (popup->isOnDesktop());
    // The 270 x 180 image is doubled to 540 x 360, plus 16 for the border.
    EXPECT_EQ (popup->getWidth(), 556);
    EXPECT_EQ (popup->getHeight(), 376);

    // From the hotspot into the pop-up: it stays.
    hotspot.mouseExit (at (hotspot));
    popup->mouseEnter (at (*popup));
    VirodadTest::pumpMessages (ScreenshotHotspot::closeDelayMs + 150);
    EXPECT_EQ (hotspot.getPopup(), popup);
    // A click closes it on a later turn of the loop.
    popup->mouseDown (at (*popup));
    EXPECT_EQ (hotspot.getPopup(), popup) << "never deleted inside its own handler";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return hotspot.getPopup() == nullptr; }, 2000));

    // Leaving both closes it after the delay.
    hotspot.mouseEnter (at (hotspot));
    ASSERT_NE (hotspot.getPopup(), nullptr);
    hotspot.mouseExit (at (hotspot));
    EXPECT_NE (hotspot.getPopup(), nullptr);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return hotspot.getPopup() == nullptr; }, 2000));

    // A null image closes an open pop-up at once.
    hotspot.mouseDown (at (hotspot));
    ASSERT_NE (hotspot.getPopup(), nullptr);
    hotspot.setImage ({});
    EXPECT_EQ (hotspot.getPopup(), nullptr);
}
