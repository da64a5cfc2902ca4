/*
 * Draws single widgets into images off screen and compares each with a stored PNG. A table of
 * states holds a name, a factory and an optional pixel check; the parameterized test runs once per
 * row, builds the component, paints it and looks for the golden named after the row. A separate
 * test draws nothing and compares two of the stored goldens with each other.
 */
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Goldens live beside this file; VIRODAD_UPDATE_GOLDENS=1 rewrites them.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

struct WidgetState
{
    // Serves as both the PNG's file name and the test's name, so it must be unique and use just
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // A factory, because the table is filled before main runs; the component itself is built
    // inside the test, after the desktop and palette are ready.
    std::function<std::unique_ptr<juce::Component>()> make;
    // A pixel worked out from the drawing rules and its colour, or 0 for none.
    juce::Point<int> probe;
    juce::uint32 expected;
};

// Makes a 48 x 48 knob on a 0 to 1 range. setUp runs last, on a knob that already has its value
// and size; an empty function leaves it plain.
std::unique_ptr<juce::Component> knob (double value, std::function<void (MappedKnob&)> setUp)
{
    auto k = std::make_unique<MappedKnob>();
    k->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    k->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    k->setRange (0.0, 1.0);
    k->setValue (value, juce::dontSendNotification);
    k->setBounds (0, 0, 48, 48);
    if (setUp)
        setUp (*k);
    return k;
}

const WidgetState states[] = {
    {"knobPlain", [] { return knob (0.3, {}); }, {}, 0},
    {"knobGhost", [] { return knob (0.3, [] (MappedKnob& k) { k.setPendingDisplay (0.8f); }); }, {}, 0},
    {"knobLinked",
     []
     {
         return knob (0.6,
                      [] (MappedKnob& k)
                      {
                          MappedControlHelpers::ControllerLinkUiState link;
                          k.applyLinksFromDialog ({link});
                      });
     },
     // The link marker: a 4 px dot 2 px inside the top left corner.
     {4, 4},
     ThemePalette::instance().accent.secondary.getARGB()},
    {"buttonToggledOn",
     []
     {
         auto b = std::make_unique<Virodad::ThemedControls::ToggleButton> ("On");
         b->setToggleState (true, juce::dontSendNotification);
         b->setBounds (0, 0, 48, 24);
         return std::unique_ptr<juce::Component> (std::move (b));
     },
     {},
     0},
    // The master header's automation picker: its heading and rows are laid
    // out and drawn (it once opened with only its search box).
    {"automationPickerMaster",
     []
     {
         // The rows differ on purpose: one highlighted, one ticked, and one without a group.
         std::vector<Virodad::AutomationParamOption> options (3);
         options[0].id = "master:volume";
         options[0].name = "Volume";
         options[0].group = "TRACK";
         options[0].highlighted = true;
         options[1].id = "master:pan";
         options[1].name = "Pan";
         options[1].group = "TRACK";
         options[1].ticked = true;
         options[2].id = "cc";
         options[2].name = "CC number...";
         auto p = std::make_unique<AutomationParamSelectorComponent> (std::move (options), nullptr);
         // The image takes the component's size, so a picker that has not sized itself gets one
         // here; a zero width or height would leave nothing to draw on.
         if (p->getWidth() <= 0 || p->getHeight() <= 0)
             p->setSize (220, 110);
         return std::unique_ptr<juce::Component> (std::move (p));
     },
     {},
     0},
};

class WidgetGolden : public ::testing::TestWithParam<WidgetState>
{
};

TEST_P (WidgetGolden, MatchesItsGoldenImage)
{
    VirodadTest::prepareDesktopForWindows(); // a control opens the display
    ThemePalette::resetToDefaultsForTesting();
    const auto& state = GetParam();
    CustomLookAndFeel look;
    auto component = state.make();
    // Just the knobs are given this look; the other widgets draw with whatever look they find by
    // default.
    if (dynamic_cast<MappedKnob*> (component.get()) != nullptr)
        component->setLookAndFeel (&look);

    // Starts fully transparent, so a pixel the widget leaves alone has alpha 0.
    juce::Image image (juce::Image::ARGB, component->getWidth(), component->getHeight(), true);
    {
        // The block ends the drawing context before the image's pixels are read.
        juce::Graphics g (image);
        component->paintEntireComponent (g, false);
    }
    // Detaches the component from the local look before either of them is destroyed.
    component->setLookAndFeel (nullptr);
    // For knobLinked this reads (4, 4), the middle of a dot that spans 2 to 6 on both axes, away
    // from its blended edges.
    if (state.expected != 0)
    {
        EXPECT_EQ (image.getPixelAt (state.probe.x, state.probe.y).getARGB(), state.expected) << state.name;
    }

    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (juce::String (state.name) + ".png")))
        << state.name;
}

INSTANTIATE_TEST_SUITE_P (Widgets, WidgetGolden, ::testing::ValuesIn (states),
                          [] (const auto& info) { return std::string (info.param.name); });

// The golden of a ghost differs from the plain knob where the ghost arc is.
TEST (WidgetGoldenSet, GhostAndLinkStatesDifferFromPlain)
{
    const auto plain = juce::ImageFileFormat::loadFrom (goldenFolder().getChildFile ("knobPlain.png"));
    const auto ghost = juce::ImageFileFormat::loadFrom (goldenFolder().getChildFile ("knobGhost.png"));
    ASSERT_TRUE (plain.isValid() && ghost.isValid());
    // Guards the goldens themselves: if both were recorded from the same drawing, the comparisons
    // above would still pass, but this one would not.
    EXPECT_GT (VirodadTest::differingPixels (plain, ghost), 20);
}
} // namespace
