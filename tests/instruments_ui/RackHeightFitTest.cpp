/*
 * Lays out the instrument panels at a range of rack heights and checks their geometry rather than
 * their pixels. A recursive walk gathers the visible controls with their areas in the panel's
 * coordinates, and a shared check then tests those areas against the panel's bounds, a minimum
 * size and one another. Each test sets up a temporary home and the default palette before it
 * builds a panel, then resizes that one panel through all heights, so a layout has to work
 * whatever size came before. Some panels get extra checks of their own for edges, full sizes or
 * caption widths.
 */
#include "PanelTestSupport.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/robot/RobotPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// The panels laid out at the heights the rack's pane gives them (a
// 1600 x 1300 window leaves about 245 pixels below the slot's header) and at
// their own: every shown control lies inside the panel, the knobs and
// sliders keep a usable size and none covers another.
namespace
{
// A snapshot of one control, copied out so that the checks need no pointers into the panel.
struct Shown
{
    juce::String name;
    juce::Rectangle<int> area; // in the panel's coordinates, after any scaling
    bool isSlider = false;
    juce::String text;
};

// Walks the tree below inside and returns its visible leaf controls, with every area expressed in
// root's coordinates. The recursion passes root on unchanged, so nesting does not shift the
// results.
std::vector<Shown> shownControls (juce::Component& root, juce::Component& inside)
{
    std::vector<Shown> out;
    for (auto* child : inside.getChildren())
    {
        // A hidden component takes everything below it out of the check too, since its children
        // cannot be seen either.
        if (!child->isVisible())
            continue;
        // Sliders, combo boxes, viewports and buttons may have children of their own, such as a
        // slider's text box, but count as one control. Content inside a viewport may rightly be
        // larger than the view, so descending into it would report controls that merely need
        // scrolling.
        if (child->getNumChildComponents() > 0 && dynamic_cast<juce::Slider*> (child) == nullptr
            && dynamic_cast<juce::ComboBox*> (child) == nullptr && dynamic_cast<juce::Viewport*> (child) == nullptr
            && dynamic_cast<juce::Button*> (child) == nullptr)
        {
            auto below = shownControls (root, *child); // a wrapper: its controls count
            out.insert (out.end(), below.begin(), below.end());
            continue;
        }
        // The conversion goes through each parent's position and transform, so a scaled panel
        // yields the area as it appears on screen.
        const auto area = root.getLocalArea (child, child->getLocalBounds());
        // Many controls have no name; the class name from typeid then identifies them in a failure
        // message, in whatever spelling the compiler gives it.
        out.push_back ({child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()), area,
                        dynamic_cast<juce::Slider*> (child) != nullptr,
                        dynamic_cast<juce::Label*> (child) != nullptr ? dynamic_cast<juce::Label*> (child)->getText() : juce::String()});
    }
    return out;
}

void expectEverythingFits (juce::Component& panel, const char* what)
{
    const auto controls = shownControls (panel, panel);
    // With no controls found the loops below would pass without checking anything. The assertion
    // leaves this helper only, so the calling test goes on with its next height.
    ASSERT_FALSE (controls.empty()) << what;
    const auto bounds = panel.getLocalBounds();
    for (const auto& c : controls)
    {
        EXPECT_TRUE (bounds.contains (c.area)) << what << " at " << panel.getHeight() << ": " << c.name << " '" << c.text << "' "
                                               << c.area.toString() << " leaves the panel";
        if (c.isSlider)
        {
            // The shorter side counts, so a long slider passes as long as it is at least 11 pixels
            // thick.
            EXPECT_GE (juce::jmin (c.area.getWidth(), c.area.getHeight()), 11)
                << what << " at " << panel.getHeight() << ": " << c.name << " " << c.area.toString() << " is too small";
        }
    }
    // Each pair is visited once. Only sliders are compared with each other, so a caption or
    // display that shares space with a slider is not reported.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i].isSlider && controls[j].isSlider)
            {
                // A scaled panel rounds outwards: neighbours that touch may share a pixel.
                EXPECT_FALSE (controls[i].area.reduced (1).intersects (controls[j].area.reduced (1)))
                    << what << " at " << panel.getHeight() << ": " << controls[i].name << " covers " << controls[j].name;
            }
}

// Runs from short to tall. 245 is also the height at which pictures are saved, and 400 the one at
// which the water panel's full sizes are checked.
constexpr int heights[] = {230, 245, 270, 300, 400};
} // namespace

TEST (RackHeightFit, TheZezarEzozoPanelShowsWholeAtEveryRackHeight)
{
    VirodadTest::TemporaryHome home;
    ThemePalette::resetToDefaultsForTesting();
    Virodad::ZezarEzozo::RackPanel rack;
    for (const int h : heights)
    {
        rack.setSize (Virodad::ZezarEzozo::Panel::panelWidth, h);
        expectEverythingFits (rack, "ZezarEzozo");
        // Scaled, never cropped: the panel's right edge is the slot's.
        const auto shown = rack.getLocalArea (&rack.panel, rack.panel.getLocalBounds());
        // The inner panel's bounds, seen from the rack, must end exactly on its right and bottom
        // edges. The general check would accept a panel that was scaled too small.
        EXPECT_EQ (shown.getRight(), rack.getWidth()) << h;
        EXPECT_EQ (shown.getBottom(), rack.getHeight()) << h;
    }
}

TEST (RackHeightFit, TheWaterPanelShrinksItsColumnToTheRackHeight)
{
    VirodadTest::TemporaryHome home;
    ThemePalette::resetToDefaultsForTesting();
    WaterInstrumentComponent water;
    for (const int h : heights)
    {
        water.setSize (WaterInstrumentComponent::panelWidth, h);
        expectEverythingFits (water, "water");
    }
    // From its own full height on, the column keeps the sizes it was drawn for.
    water.setSize (WaterInstrumentComponent::panelWidth, 400);
    // The panel has been through shorter heights by now, so the column has to grow back to these
    // sizes rather than keep what it was squeezed to.
    EXPECT_EQ (water.ampEnvDisplay.getHeight(), 38);
    EXPECT_EQ (water.voices.getHeight(), 30);
}

TEST (RackHeightFit, TheRobotPanelFitsAndItsColumnHeadersShowTheirWords)
{
    VirodadTest::TemporaryHome home;
    ThemePalette::resetToDefaultsForTesting();
    RobotPanel robot;
    for (const int h : heights)
    {
        robot.setSize (RobotPanel::panelWidth, h);
        expectEverythingFits (robot, "robot");
        for (auto* header : {&robot.noteHeader, &robot.pitchHeader, &robot.volHeader, &robot.panHeader})
        {
            // The border inside a label takes space from its text, so it is subtracted first. The
            // half pixel allows for comparing a fractional text width with a whole number of
            // pixels.
            const auto room = header->getBorderSize().subtractedFrom (header->getLocalBounds());
            EXPECT_LE (header->getFont().getStringWidthFloat (header->getText()), (float) room.getWidth() + 0.5f)
                << header->getText() << " at " << h;
        }
    }
}

// The built-in synthesisers and the sampler and drum machine: a short slot
// shrinks their displays and gaps first, so every knob stays whole.
TEST (RackHeightFit, TheSynthSubTerrainSamplerAndDrumPanelsFitEveryRackHeight)
{
    VirodadTest::TemporaryHome home;
    ThemePalette::resetToDefaultsForTesting();
    // Holds a factory instead of a finished panel, so that each panel is built in the loop and is
    // gone again before the next one.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        int width;
    };
    const Case cases[] {
        {"synth", [] { return std::make_unique<SynthPanel>(); }, SynthPanel::panelWidth},
        {"sub", [] { return std::make_unique<SubPanel>(); }, SubPanel::panelWidth},
        {"terrain", [] { return std::make_unique<TerrainInstrumentPanel>(); }, TerrainInstrumentPanel::panelWidth},
        {"sampler", [] { return std::make_unique<SamplerPanel>(); }, SamplerPanel::panelWidth},
        {"drum machine", [] { return std::make_unique<AnalogDrumsPanel>(); }, AnalogDrumsPanel::panelWidth},
    };
    for (const auto& c : cases)
    {
        auto panel = c.make();
        for (const int h : heights)
        {
            panel->setSize (c.width, h);
            expectEverythingFits (*panel, c.name);
            // A picture for a person to look at, when asked for.
            if (const auto* folder = std::getenv ("VIRODAD_SCREENSHOTS"); folder != nullptr && h == 245)
            {
                // This look lives only inside the block while the panel lives on, so it has to be
                // detached before the block ends. The remaining heights are then laid out with the
                // default look again.
                CustomLookAndFeel look;
                panel->setLookAndFeel (&look);
                // A space in the name becomes an underscore, as in drum_machine_245.png.
                const auto file = juce::File (folder).getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + "_245.png");
                file.getParentDirectory().createDirectory();
                // FileOutputStream continues at the end of an existing file, so an older picture
                // is removed first.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (PanelTest::paint (*panel), out);
                panel->setLookAndFeel (nullptr);
            }
        }
    }
}
