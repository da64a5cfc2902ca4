/*
 * Drives a vocoder panel against a real engine and checks that choices, knobs and presets travel
 * both ways without echoes. Changes made by hand go through the widgets with synchronous
 * notification, and their result is read from the engine's state; outside changes go into that
 * state and reach the widgets through refreshFromProcessor(). Apart from the defaults test, the
 * tests share a fixture that owns the engine, the panel and a count of reported changes. Painting
 * is compared with golden images, and decay is stepped by explicit ticks rather than by waiting
 * for real time.
 */
#include "instrumentpanels/vocoder/VocoderPanel.h"

#include "PanelTestSupport.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "theme/ThemePalette.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

using PanelTest::paint;

namespace
{
struct BoundVocoder
{
    BoundVocoder()
    {
        // The palette is reset before the panel is built, so colours left by an earlier test in
        // the same process cannot reach the golden images.
        ThemePalette::resetToDefaultsForTesting();
        panel = std::make_unique<VocoderPanel>();
        panel->setSize (VocoderPanel::panelWidth, 300);
        // Installed before binding, so a report made by bindEngine() would be counted too; tests
        // that expect 1 after their first change depend on there being none.
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (&engine);
    }
    juce::var state() { return engine.getState(); }
    // Declared before the panel because members are destroyed in reverse order: the panel goes
    // while the engine it is bound to still exists.
    VocoderEngine engine;
    std::unique_ptr<VocoderPanel> panel;
    int notifications = 0;
};

// Changes one property and hands the whole state back, so the other settings keep their values.
// The caller refreshes the panel afterwards.
void setBandCount (VocoderEngine& engine, int count)
{
    auto s = engine.getState();
    s.getDynamicObject()->setProperty ("bandCount", count);
    engine.setState (s);
}
} // namespace

TEST (VocoderPanel, ANewPanelShowsTheDefaults)
{
    ThemePalette::resetToDefaultsForTesting();
    // No engine is bound here, so these values come from the panel alone.
    VocoderPanel panel;
    EXPECT_EQ (panel.character.getText(), "Smooth");
    EXPECT_EQ (panel.carrier.getText(), "Saw Stack");
    EXPECT_EQ (panel.bands.getText(), "8");
    EXPECT_EQ (panel.source.getText(), "None");
    EXPECT_DOUBLE_EQ (panel.knobs[0].getValue(), 0.75);
    EXPECT_DOUBLE_EQ (panel.knobs[11].getValue(), 1.0);
    // On a decibel scale a gain of 0.8 is 20 * log10 (0.8), about -1.94; the tolerance accepts
    // -2.00 to -1.88.
    EXPECT_NEAR (panel.output.getSlider().getValue(), -1.94, 0.06);
}

TEST (VocoderPanel, BandCountsMapToTheirChoicesBothWays)
{
    BoundVocoder b;
    // Counts without a choice of their own still have to show one: 20 lies midway between 16 and
    // 24 and goes up, and 4 goes to the smallest choice, 8.
    const std::pair<int, const char*> counts[] = {{20, "24"}, {16, "16"}, {8, "8"}, {4, "8"}, {32, "32"}};
    for (const auto& [count, shown] : counts)
    {
        setBandCount (b.engine, count);
        b.panel->refreshFromProcessor();
        EXPECT_EQ (b.panel->bands.getText(), shown) << count;
    }
    // Ids 1, 3 and 4 give 8, 24 and 32. Id 2 gives 16, and so does the unknown id 9, which makes
    // 16 the fallback.
    for (int id : {1, 2, 3, 4, 9})
        EXPECT_EQ (VocoderPanel::bandCountForId (id), id == 1 ? 8 : id == 3 ? 24 : id == 4 ? 32 : 16);
}

TEST (VocoderPanel, EveryChangeWritesTheStateAndReportsOnce)
{
    BoundVocoder b;
    // With synchronous notification the listeners run before setValue() returns, so the count and
    // the state can be read on the next line.
    b.panel->knobs[6].setValue (0.5, juce::sendNotificationSync); // release
    EXPECT_EQ (b.notifications, 1);
    EXPECT_FLOAT_EQ ((float)b.state()["release"], 0.5f);
    b.panel->knobs[6].setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 2);
    // Combo box ids start at 1 because JUCE keeps 0 for "nothing selected", while the state counts
    // from 0: id 3 is stored as 2.
    b.panel->carrier.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int)b.state()["carrierMode"], 2);
    b.panel->bands.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ ((int)b.state()["bandCount"], 32);
    // The bottom of the fader has to be true silence. A plain decibel conversion of -60 would give
    // 0.001, which this comparison rejects.
    b.panel->output.getSlider().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float)b.state()["masterLevel"], 0.0f);
    b.panel->output.getSlider().setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR ((float)b.state()["masterLevel"], 1.0f, 1.0e-4f);
    // An outside change comes back without echoing.
    auto s = b.state();
    s.getDynamicObject()->setProperty ("modulatorSource", 2);
    b.engine.setState (s);
    const int before = b.notifications;
    b.panel->refreshFromProcessor();
    EXPECT_EQ (b.panel->character.getText(), "Vowel");
    EXPECT_EQ (b.notifications, before);
}

TEST (VocoderPanel, TheSourceListComesFromTheProviderWithHeadings)
{
    BoundVocoder b;
    std::vector<int> chosen;
    b.panel->onSourceChosen = [&] (int id) { chosen.push_back (id); };
    // The entry whose last flag is set is the heading: it has no selectable id and is left out of
    // getNumItems(), so four entries count as three. The entry with the third field set is the one
    // selected after the rebuild, here 12.
    b.panel->sourceListProvider = []
    {
        return std::vector<Virodad::ModulatorSourceEntry>{{0, "Tracks", false, true},
                                                          {11, "Voice", false, false},
                                                          {12, "Choir", true, false},
                                                          {13, "Drums", false, false}};
    };
    b.panel->rebuildSourceList();
    EXPECT_EQ (b.panel->source.getSelectedId(), 12);
    EXPECT_EQ (b.panel->source.getNumItems(), 3);
    // Rebuilding selects an entry without calling onSourceChosen; only the selection made below
    // counts as a choice.
    EXPECT_TRUE (chosen.empty());
    b.panel->source.setSelectedId (13, juce::sendNotificationSync);
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], 13);
    b.panel->sourceListProvider = [] { return std::vector<Virodad::ModulatorSourceEntry>{}; };
    b.panel->rebuildSourceList();
    EXPECT_EQ (b.panel->source.getText(), "None");
    EXPECT_EQ (chosen.size(), 1u);
}

TEST (VocoderPanel, HeldMarksFallAtTheirRateAndStopWhileMuted)
{
    BoundVocoder b;
    b.panel->spectral.heldLevels[3] = 1.0f;
    int ticks = 0;
    // The limit of 200 ends the loop if the mark never falls. The count includes the tick that
    // brings the mark to 0.02 or below, so 44 ticks must leave it above.
    while (b.panel->spectral.heldLevels[3] > 0.02f && ticks < 200)
    {
        b.panel->tickNow();
        ++ticks;
    }
    EXPECT_EQ (ticks, 45); // about 1.5 s at 30 Hz
    b.panel->spectral.heldLevels[5] = 0.5f;
    b.panel->setMuted (true);
    b.panel->tickNow();
    EXPECT_FLOAT_EQ (b.panel->spectral.heldLevels[5], 0.5f);
    EXPECT_EQ (b.panel->spectral.shownBars(), 16);
    // With the flag down the display still has to answer with 16 bars. The flag is raised again
    // because the engine does still exist when the fixture is torn down.
    b.engine.getAliveFlag()->store (false);
    EXPECT_EQ (b.panel->spectral.shownBars(), 16);
    b.engine.getAliveFlag()->store (true);
}

// The band display's clock rests while the panel is hidden and runs once it shows.
TEST (VocoderPanel, TheBandMarksRestWhileThePanelIsHidden)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";
    // Created before the fixture, so the clock outlives the panel that runs on it.
    Virodad::UiFrameClock clock;
    BoundVocoder b;
    b.panel->spectral.heldLevels[2] = 1.0f;
    double now = 0.0;
    // Sixty steps of 1000/60 ms make one second. The time is kept outside the lambda, so the
    // second run continues where the first ended and the clock never sees time go back.
    const auto runForOneSecond = [&]
    {
        for (int i = 0; i < 60; ++i)
            clock.tick (now += 1000.0 / 60.0);
    };
    runForOneSecond();
    EXPECT_FLOAT_EQ (b.panel->spectral.heldLevels[2], 1.0f);
    b.panel->addToDesktop (0);
    b.panel->setVisible (true);
    runForOneSecond();
    EXPECT_LT (b.panel->spectral.heldLevels[2], 0.9f);
    b.panel->removeFromDesktop();
}

TEST (VocoderPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    // Written before the panel is built, so the preset is already in the folder when the preset
    // bar is created.
    Virodad::writePresetFile ("vocoder", "Init", "", juce::JSON::parse ("{}"));
    BoundVocoder b;
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), PanelTest::goldenFile ("vocoderPanelFresh.png")));
    // Id 3 is the 24-band choice, which is why the loop below fills 24 levels. They range from 0.3
    // to 0.9, and no tick follows that could lower them before painting.
    b.panel->bands.setSelectedId (3, juce::sendNotificationSync);
    b.panel->carrier.setSelectedId (2, juce::sendNotificationSync);
    b.panel->knobs[7].setValue (0.6, juce::sendNotificationSync);
    for (int i = 0; i < 24; ++i)
        b.panel->spectral.heldLevels[(size_t)i] = 0.3f + 0.6f * std::abs (std::sin ((float)i * 0.4f));
    const auto edited = paint (*b.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("vocoderPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("vocoderPanel.png"));
        // JUCE opens an existing file for appending, so the position is reset and the old contents
        // cut off; otherwise the new picture would follow the previous one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}

TEST (VocoderPanel, TheWholeStateIsSavedAndAPresetLoadsOnce)
{
    VirodadTest::TemporaryHome home;
    BoundVocoder first;
    auto saved = first.panel->presetBar.getCurrentState();
    ASSERT_TRUE (saved.isObject());
    saved.getDynamicObject()->setProperty ("mix", 0.25);
    ASSERT_EQ (Virodad::writePresetFile ("vocoder", "Init", "", saved), "");

    // A second fixture starts without a preset name, so the first load applies "Init" and reports
    // once. That sets presetName, and the second call then finds a name and does nothing.
    BoundVocoder b;
    b.panel->loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (b.state()["presetName"].toString(), "Init");
    EXPECT_NEAR ((double)b.state()["mix"], 0.25, 1.0e-6);
    b.panel->loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
}

TEST (VocoderPanel, NoInitIsWrittenWithOrWithoutAnInstallation)
{
    VirodadTest::TemporaryHome home;
    const auto installed = home.folder().getChildFile ("installed");
    ASSERT_TRUE (installed.getChildFile ("internal-vocoder").createDirectory());
    {
        // The braces limit the replaced installation root to this block; the fixture after it is
        // built with the normal root back in place.
        const Virodad::ScopedInstalledPresetsRoot root (installed);
        BoundVocoder b;
        EXPECT_FALSE (getInternalEffectPresetFolder ("vocoder").exists());
        b.panel->loadInitPresetIfUnnamed(); // no "Init" listed: nothing applied, nothing reported
        EXPECT_EQ (b.notifications, 0);
        EXPECT_EQ (b.state()["presetName"].toString(), "");
    }
    BoundVocoder elsewhere;
    EXPECT_FALSE (getInternalEffectPresetFolder ("vocoder").exists()) << "the vocoder ships no preset of its own";
}

// The panel paints nothing of its own: its 6-pixel margin shows what lies under
// it, while its children (the spectral display here) draw as before.
TEST (VocoderPanel, ThePanelItselfPaintsNothing)
{
    BoundVocoder b;
    b.panel->resized();
    const auto image = paint (*b.panel);
    // The three points lie 2 pixels inside the edges, well within the margin: two opposite corners
    // and the middle of the left side.
    for (const auto& at :
         {juce::Point<int> (2, 2), juce::Point<int> (b.panel->getWidth() - 3, b.panel->getHeight() - 3),
          juce::Point<int> (2, b.panel->getHeight() / 2)})
        EXPECT_EQ (image.getPixelAt (at.x, at.y).getAlpha(), 0) << at.toString();
    // Without this check a panel that painted nothing at all, children included, would pass too.
    const auto display = b.panel->spectral.getBounds().getCentre();
    EXPECT_GT (image.getPixelAt (display.x, display.y).getAlpha(), 0);
}
