/*
 * Tests the terrain instrument panel, whose controls shape a 3D mesh view as well as the sound.
 * The fixture counts two kinds of report apart, parameter changes and view changes, so that camera
 * moves can be shown not to pass for sound edits. Mesh tests check line counts, colours and when
 * the height grid is rebuilt. Others cover tiny displays, drags, the camera, menus, factory
 * presets and golden images. Because the mesh is otherwise refreshed by a clock, some tests call
 * the rebuild themselves before they look at the result.
 */
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"

#include "PanelTestSupport.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The home is declared first and therefore destroyed last, after the panel that uses it. It is
// optional because two homes would clash with a test that has already written presets into its
// own.
struct BoundTerrain
{
    // The panel seeds factory presets into the Documents folder: a home of
    // the test's own unless the test made one.
    explicit BoundTerrain (bool ownHome = true)
    {
        if (ownHome)
            home.emplace();
        // The mesh and the displays take their colours from the shared palette, so each fixture
        // starts from the default theme.
        ThemePalette::resetToDefaultsForTesting();
        panel = std::make_unique<TerrainInstrumentPanel>();
        panel->setSize (TerrainInstrumentPanel::panelWidth, 288);
        panel->onParametersChanged = [this] { ++notifications; };
        panel->onVisualParametersChanged = [this] { ++viewChanges; };
        panel->bindEngine (engine.get());
    }
    std::optional<VirodadTest::TemporaryHome> home;
    std::unique_ptr<TerrainInstrumentEngine> engine = std::make_unique<TerrainInstrumentEngine>();
    std::unique_ptr<TerrainInstrumentPanel> panel;
    int notifications = 0, viewChanges = 0;
};

using PanelTest::paint;
} // namespace

TEST (TerrainPanel, TheMeshHas34By34VerticesColouredByHeightAndTheGridIsKeptForRadiusMoves)
{
    BoundTerrain b;
    auto& p = *b.panel;
    ASSERT_NE (p.terrain, nullptr);
    // One line direction gives 34 rows of 33 segments, 1122 lines. Mode 3 adds the other direction
    // and doubles that to 2244.
    EXPECT_EQ (p.terrain->lines.size(), (size_t) (34 * 33)); // "Row"
    p.viewMode.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (p.terrain->lines.size(), (size_t) (2 * 34 * 33));
    p.viewMode.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (p.terrain->points.size(), (size_t) (34 * 34));
    // Colours run from the dark blue of the lows to the light tones of the peaks.
    int dark = 0, light = 0;
    for (const auto& pt : p.terrain->points)
    {
        const auto c = juce::Colour (pt.colour);
        // Counting points at both ends of the brightness scale proves that height varies the
        // colour. A mesh in one tone would leave at least one of the counters at 0.
        dark += c.getPerceivedBrightness() < 0.35f ? 1 : 0;
        light += c.getPerceivedBrightness() > 0.7f ? 1 : 0;
    }
    EXPECT_GT (dark, 0);
    EXPECT_GT (light, 0);

    const int builds = p.gridBuilds;
    // The radius does not alter the terrain's heights, so the view is rebuilt from the kept grid.
    // The height control does alter them and costs exactly one new grid.
    p.radius.setValue (30.0, juce::sendNotificationSync);
    // Called directly so that the test does not have to wait for the clock.
    p.rebuildTerrainView();
    EXPECT_EQ (p.gridBuilds, builds);
    p.height.setValue (4.0, juce::sendNotificationSync);
    p.rebuildTerrainView();
    EXPECT_EQ (p.gridBuilds, builds + 1);
}

// The view's colours come from the theme: a new theme reaches the mesh at
// once, although an idle engine gives the clock nothing to redraw.
TEST (TerrainPanel, ANewThemeRecoloursTheViewWithoutAnEngineChange)
{
    BoundTerrain b;
    auto& p = *b.panel;
    ASSERT_NE (p.terrain, nullptr);
    auto colours = [&p] {
        std::vector<juce::uint32> out;
        // Colours are collected in line order, so the two lists can be compared element by
        // element.
        for (const auto& line : p.terrain->lines)
            out.push_back (line.colour);
        return out;
    };
    const auto before = colours();
    ASSERT_FALSE (before.empty());
    ThemePalette::setAccentColours (juce::Colour (0xffff2020), juce::Colour (0xff20ff20), juce::Colour (0xff2020ff));
    p.sendLookAndFeelChange(); // as the shell does after a theme change
    const auto after = colours();
    // The palette is put back before the assertions, because a failing ASSERT leaves the test at
    // once and would pass the red, green and blue accents on to later tests.
    ThemePalette::resetToDefaultsForTesting();
    ASSERT_EQ (after.size(), before.size());
    EXPECT_NE (after, before) << "the distance shading follows the new accent";
}

// Too small a plot or too few points leave the displays at their background.
TEST (TerrainPanel, SmallDisplaysDrawOnlyTheirBackground)
{
    ThemePalette::resetToDefaultsForTesting();
    // Compares pixel by pixel over the size of the first image, so both images must have the same
    // size, as the callers ensure.
    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    auto filterAt = [&same] (int w, int h) {
        // The display is used on its own, without a panel or an engine, and its content is drawn
        // straight into an image.
        TerrainInstrumentPanel::FilterVisualizer display;
        display.setSize (w, h);
        juce::Image drawn (juce::Image::ARGB, w, h, true), background (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (drawn);
            display.paintContent (g);
        }
        {
            juce::Graphics g (background);
            // The reference is painted with the same call and the same one-pixel inset and corner
            // radius as the display's background, so any further drawing shows up as a difference.
            Virodad::fillThemedPanel (g, juce::Rectangle<float> ((float) w, (float) h).reduced (1.0f), 3.0f);
        }
        return same (drawn, background);
    };
    EXPECT_FALSE (filterAt (30, 20)) << "a 22 x 12 plot still shows its grid";
    // The plot is eight pixels smaller than the display each way, as 30 x 20 leaves 22 x 12. At 9
    // x 9 a single pixel remains and nothing is drawn in it.
    EXPECT_TRUE (filterAt (9, 9));

    auto previewWith = [&same] (std::vector<float> points) {
        TerrainInstrumentPanel::WaveformPreviewComponent preview;
        preview.setSize (60, 30);
        preview.points = std::move (points);
        juce::Image drawn (juce::Image::ARGB, 60, 30, true), background (juce::Image::ARGB, 60, 30, true);
        {
            juce::Graphics g (drawn);
            preview.paintContent (g);
        }
        {
            juce::Graphics g (background);
            // The preview fills its whole area with a corner radius of 6, so this reference
            // differs from the one used for the filter display.
            Virodad::fillThemedPanel (g, juce::Rectangle<float> (60.0f, 30.0f), 6.0f);
        }
        return same (drawn, background);
    };
    // Three points are too few for a curve and four are enough, which pins the limit from both
    // sides.
    EXPECT_TRUE (previewWith ({0.5f, -0.5f, 0.25f}));
    EXPECT_FALSE (previewWith ({0.5f, -0.5f, 0.25f, -0.25f}));
}

TEST (TerrainPanel, ADragOfTwentyStepsWritesTwentyTimesAndReportsOnce)
{
    BoundTerrain b;
    auto& knob = b.panel->speed;
    knob.onDragStart();
    for (int i = 1; i <= 20; ++i)
    {
        // The values run from 1.2 to 5.0 in steps of 0.2, and each must be in the engine before
        // the next is set.
        knob.setValue (1.0 + 0.2 * i, juce::sendNotificationSync);
        EXPECT_NEAR (b.engine->base.speed, 1.0f + 0.2f * (float) i, 1.0e-4f);
    }
    EXPECT_EQ (b.notifications, 0);
    knob.onDragEnd();
    EXPECT_EQ (b.notifications, 1);
    // Cut off: the panel goes before the drag ends.
    b.panel->radius.onDragStart();
    b.panel->radius.setValue (33.0, juce::sendNotificationSync);
    // Destroying the panel in mid-drag must still report the radius edit, which raises the count
    // from 1 to 2.
    b.panel.reset();
    EXPECT_EQ (b.notifications, 2);
}

TEST (TerrainPanel, TheCameraOrbitsZoomsAndReportsOnlyRealMovesAsViewChanges)
{
    BoundTerrain b;
    auto& p = *b.panel;
    const auto c = p.viewArea.getCentre().toFloat();
    const float azimuth = p.cameraAzimuth;
    // A press and release on the same spot changes no angle, so it must not count as a view
    // change.
    p.mouseDown (VirodadTest::mouseEventOn (p, c));
    p.mouseUp (VirodadTest::mouseEventOn (p, c));
    EXPECT_EQ (b.viewChanges, 0);
    p.mouseDown (VirodadTest::mouseEventOn (p, c));
    p.mouseDrag (VirodadTest::dragEventOn (p, c, c + juce::Point<float> (100.0f, 0.0f)));
    // The sideways offset is the same as in the event before, and the angle still ends at 100 *
    // 0.0065 = 0.65 in total. Drags are thus measured from the press and not added up. The 2000
    // pixels downwards run into the elevation limit of 1.1.
    p.mouseDrag (VirodadTest::dragEventOn (p, c, c + juce::Point<float> (100.0f, 2000.0f)));
    p.mouseUp (VirodadTest::mouseEventOn (p, c));
    EXPECT_NEAR (p.cameraAzimuth, azimuth - 0.65f, 1.0e-4f);
    EXPECT_FLOAT_EQ (p.cameraElevation, 1.1f);
    // Two drag events make one view change, reported for the gesture as a whole.
    EXPECT_EQ (b.viewChanges, 1);
    EXPECT_EQ (b.notifications, 0);
    const float distance = p.cameraDistance;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    p.mouseWheelMove (VirodadTest::mouseEventOn (p, c), wheel);
    // Half a wheel unit moves the camera 0.5 * 7.5 = 3.75 closer, but never nearer than 8.
    EXPECT_NEAR (p.cameraDistance, juce::jmax (8.0f, distance - 3.75f), 1.0e-4f);
    // The camera distance is kept in the engine too, so that the view is part of what the engine
    // holds.
    EXPECT_FLOAT_EQ (b.engine->cameraDistance, p.cameraDistance);
    EXPECT_EQ (b.viewChanges, 2);
}

TEST (TerrainPanel, MenusAndVoicesReachTheEngineAndAnOutsideStateShowsWithoutEcho)
{
    BoundTerrain b;
    auto& p = *b.panel;
    // Menu ids start at 1 because JUCE reserves 0 for no selection, so id 2 is stored as algorithm
    // 1 and id 21 as 20.
    p.algorithmA.setSelectedId (2, juce::sendNotificationSync); // "Vertical Stripes"
    EXPECT_EQ (b.engine->algorithmA, 1);
    p.algorithmB.setSelectedId (21, juce::sendNotificationSync); // "Magnetic Dipoles"
    EXPECT_EQ (b.engine->algorithmB, 20);
    // A single voice has nothing to detune against, so the knob is disabled until there are more.
    p.voices.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FALSE (p.detune.isEnabled());
    p.voices.setValue (3.0, juce::sendNotificationSync);
    EXPECT_TRUE (p.detune.isEnabled());
    // The edits above have already been reported, so the count is noted here and the refresh is
    // checked against it.
    const int before = b.notifications;
    auto state = b.engine->getState();
    state.getDynamicObject()->setProperty ("terrainMorph", 0.75);
    b.engine->setState (state);
    p.refreshFromEngine();
    EXPECT_NEAR (p.morph.getValue(), 0.75, 1.0e-6);
    EXPECT_EQ (b.notifications, before);
    p.filterDisplay.title.onClick();
    EXPECT_EQ (b.engine->filterBypass, 1);
    EXPECT_TRUE (p.filterDisplay.isDimmed());
    EXPECT_EQ (p.findControlByName ("filter-amount"), &p.filterEnv[4]);
    // Names are particular to each panel, and one that this panel does not know yields null
    // instead of a near match.
    EXPECT_EQ (p.findControlByName ("Volume"), nullptr);
}

TEST (TerrainPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    Virodad::writePresetFile ("terrain", "Init", "", juce::JSON::parse ("{}"));
    CustomLookAndFeel look;
    // The test has already made its home and written a preset there, so the fixture must not set
    // up another.
    BoundTerrain b (false);
    b.panel->setLookAndFeel (&look);
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), folder.getChildFile ("terrainPanelFresh.png")));
    b.panel->algorithmA.setSelectedId (3, juce::sendNotificationSync);
    b.panel->viewMode.setSelectedId (3, juce::sendNotificationSync);
    b.panel->cutoff.setValue (1500.0, juce::sendNotificationSync);
    b.panel->resonance.setValue (0.8, juce::sendNotificationSync);
    b.panel->stereo.setValue (0.6, juce::sendNotificationSync);
    // Brings the mesh up to date with the edits before painting, as no clock tick comes between
    // them in the test.
    b.panel->rebuildTerrainView();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), folder.getChildFile ("terrainPanelEdited.png")));
    b.panel->setLookAndFeel (nullptr);
}

// A first terrain panel finds no preset folder for the device and writes the
// five factory presets, which its preset bar then lists; a folder the user
// already has is never written into.
TEST (TerrainPanel, TheFactoryPresetsAreSeededOnlyWhenTheDeviceHasNoPresetFolder)
{
    VirodadTest::TemporaryHome home;
    const auto folder = getInternalEffectPresetFolder ("terrain");
    // Seeding depends on the folder being absent, so the test is meaningless if it already exists.
    ASSERT_FALSE (folder.exists());
    {
        TerrainInstrumentPanel panel;
        juce::StringArray listed;
        for (const auto& e : panel.presetBar.getEntries())
            if (e.category == "Factory")
                listed.add (e.name);
        // The order in which the bar lists its entries is not the point here, so the names are
        // sorted before comparing.
        listed.sort (true);
        EXPECT_EQ (listed.joinIntoString (","), "Bass,Init,Keys,Lead,Pad");
        EXPECT_TRUE (panel.presetBar.selectPresetByName ("Pad"));
    }
    const auto pad = folder.getChildFile ("Factory").getChildFile ("Pad.json");
    ASSERT_TRUE (pad.existsAsFile());
    const auto written = pad.loadFileAsString();
    EXPECT_TRUE (written.contains ("virodad/terrain")) << written;

    // Deleted by the user: not written again.
    pad.deleteFile();
    // The folder is still there with the other four presets. Its existence alone stops the
    // seeding, so the missing file is not restored.
    TerrainInstrumentPanel again;
    EXPECT_FALSE (pad.exists());
}

// The wheel zooms only over the view itself: over the view-mode menu or the
// waveform preview that sit on it, the camera stays where it is.
TEST (TerrainPanel, AWheelOverAControlOnTheViewLeavesTheCameraAlone)
{
    BoundTerrain b;
    auto& p = *b.panel;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    for (juce::Component* child : {(juce::Component*) &p.viewMode, (juce::Component*) &p.preview})
    {
        // Confirms that the control really lies on the view. Otherwise the camera would stay still
        // for the wrong reason.
        ASSERT_TRUE (p.viewArea.contains (child->getBounds().getCentre())) << child->getName();
        const float distance = p.cameraDistance;
        // JUCE's default wheel handler passes an unused event on to the parent, so the panel can
        // receive it with a position inside the view. It has to tell such events from those that
        // began on the view itself.
        child->mouseWheelMove (VirodadTest::mouseEventOn (*child, child->getLocalBounds().getCentre().toFloat()), wheel);
        EXPECT_FLOAT_EQ (p.cameraDistance, distance);
        EXPECT_EQ (b.viewChanges, 0);
    }
    // The counterpart with the same wheel movement shows that the checks above did not pass merely
    // because the wheel had no effect.
    p.mouseWheelMove (VirodadTest::mouseEventOn (p, p.viewArea.getCentre().toFloat()), wheel);
    EXPECT_EQ (b.viewChanges, 1) << "over the view itself the wheel still zooms";
}
