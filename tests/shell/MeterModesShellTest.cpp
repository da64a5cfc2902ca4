// The meter settings as the program applies them: the master loudness columns
// of the mixer and the visual mixer, the strip meters of the track headers, the
// mixer, the visual mixer and the routing graph, and the playhead colour.

#include "arrangement/headers/TrackInfoComponent.h"
#include "widgets/CommandSet.h"
#include "arrangement/presenter/ArrangementFlags.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ops/TypingPianoKeys.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/SystemMeters.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/LoudnessMeterComponent.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

namespace
{
class MeterModesShellFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void start() { shell = VirodadTest::makeShell (engine, devices, true); }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    LoudnessMeterComponent& mixerMeter() { return shell->getMixer().getPanel().getLoudnessMeter(); }
    LoudnessMeterComponent& visualMeter() { return shell->getMixer().getVisualMixer().getLoudnessMeter(); }

    juce::String savedAttribute (const char* key) const
    {
        const auto xml = juce::parseXML (Virodad::settingsFile());
        return xml != nullptr ? xml->getStringAttribute (key) : juce::String ("<no settings>");
    }
};

// A meter of the size the mixer gives it, painted on its own.
juce::Image paintMeter (LoudnessMeterComponent& meter)
{
    meter.setSize (100, 420);
    juce::Image image (juce::Image::ARGB, 100, 420, true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

// Inside a tab's fill, clear of its centred caption.
juce::Colour tabFill (const juce::Image& image, const LoudnessMeterComponent& meter, int tab)
{
    const auto r = meter.getTabArea (tab);
    return image.getPixelAt (r.getX() + 3, r.getY() + 2);
}

constexpr juce::uint32 litTab = 0xff2c4a63;
} // namespace

// Each mode name, as a settings file or the preferences may spell it, lights
// its tab in both loudness columns.
TEST_F (MeterModesShellFixture, TheMasterMeterModeSwitchesBothLoudnessColumns)
{
    start();
    struct Case
    {
        const char* given;
        int mode;
        const char* stored;
    };
    const Case cases[] = {{"rms", 1, "RMS"}, {" VU ", 0, "LUFS"}, {"Lufs", 0, "LUFS"}, {"VU", 2, "VU"}, {"peak", 0, "LUFS"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        shell->setMasterMeterMode (c.given, false);
        EXPECT_EQ (shell->settingsValues().masterMeterMode, c.stored);
        for (auto* meter : {&mixerMeter(), &visualMeter()})
        {
            EXPECT_EQ (meter->getMode(), c.mode);
            const auto image = paintMeter (*meter);
            for (int tab = 0; tab < 3; ++tab)
                EXPECT_EQ (tabFill (image, *meter, tab) == juce::Colour (litTab), tab == c.mode) << "tab " << tab;
        }
    }
}

// A tab clicked in the visual mixer is the setting: saved, shown by the
// mixer's column too, and there at the next start, before any view exists.
TEST_F (MeterModesShellFixture, AModeChosenInOneColumnIsSavedAndShownByTheOther)
{
    start();
    auto& meter = visualMeter();
    paintMeter (meter);
    const auto vuTab = meter.getTabArea (2).getCentre().toFloat();
    meter.mouseDown (VirodadTest::mouseEventOn (meter, vuTab));
    EXPECT_EQ (shell->settingsValues().masterMeterMode, "VU");
    EXPECT_EQ (mixerMeter().getMode(), 2);
    EXPECT_EQ (savedAttribute ("masterMeterMode"), "VU");

    // The mixer's own RMS tab.
    paintMeter (mixerMeter());
    mixerMeter().mouseDown (VirodadTest::mouseEventOn (mixerMeter(), mixerMeter().getTabArea (1).getCentre().toFloat()));
    EXPECT_EQ (visualMeter().getMode(), 1);
    EXPECT_EQ (savedAttribute ("masterMeterMode"), "RMS");

    shell.reset();
    start();
    EXPECT_EQ (mixerMeter().getMode(), 1);
    EXPECT_EQ (visualMeter().getMode(), 1);
}

// The 0 VU reference moves the VU bars: -14 dBFS of VU level reads 0 VU at a
// -14 reference and above the scale's top (red) at -20.
TEST_F (MeterModesShellFixture, TheVuReferenceReachesBothColumnsAndMovesTheBars)
{
    start();
    shell->setMasterMeterMode ("VU", false);
    LoudnessMeterComponent::Values values;
    values.fill (-std::numeric_limits<float>::infinity());
    values[LoudnessMeterComponent::vuLeft] = values[LoudnessMeterComponent::vuRight] = -14.0f;
    LoudnessMeterComponent::Source steady;
    steady.read = [&] { return values; };
    steady.elapsedSeconds = [] { return 1.0; };

    // Bars from y 53, 259 tall, on a 23 dB VU scale (+3 at the top): the
    // left bar's middle column, a few pixels below its "L".
    const juce::Point<int> probe (33, 72);
    const juce::Colour red (0xffcc4444), empty (0xff090909);
    struct Case
    {
        double reference;
        juce::Colour seen;
    };
    for (const auto& c : {Case{-20.0, red}, Case{-14.0, empty}, Case{-12.0, empty}, Case{-18.0, red}})
    {
        SCOPED_TRACE (c.reference);
        shell->setMasterMeterVuReference (c.reference, true);
        EXPECT_DOUBLE_EQ (shell->settingsValues().masterMeterVuRef, c.reference);
        for (auto* meter : {&mixerMeter(), &visualMeter()})
        {
            EXPECT_FLOAT_EQ (meter->getVuReference(), (float) c.reference);
            meter->setSource (&steady);
            meter->timerCallback();
            const auto image = paintMeter (*meter);
            meter->setSource (nullptr);
            EXPECT_EQ (image.getPixelAt (probe.x, probe.y), c.seen);
        }
        EXPECT_EQ (savedAttribute ("masterMeterVuRef").getDoubleValue(), c.reference);
    }

    // The reference menu of either column sets both and is saved; the next
    // start brings it back.
    mixerMeter().applyReferenceChoice (16);
    EXPECT_FLOAT_EQ (visualMeter().getVuReference(), -16.0f);
    EXPECT_EQ (savedAttribute ("masterMeterVuRef").getDoubleValue(), -16.0);
    shell.reset();
    start();
    EXPECT_FLOAT_EQ (mixerMeter().getVuReference(), -16.0f);
    EXPECT_FLOAT_EQ (visualMeter().getVuReference(), -16.0f);
    EXPECT_EQ (mixerMeter().getMode(), 2) << "saved with the reference";
}

// The strip meter mode reaches every view that draws strip meters, headers
// made later included; a choice in the mixer or in a header is the setting.
TEST_F (MeterModesShellFixture, TheStripMeterModeReachesEveryStripMeter)
{
    Virodad::settingsFile().replaceWithText ("<VirodadSettings stripMeterMode=\"vu\"/>");
    start();
    auto& arrangement = shell->getArrangementPanel();
    auto& mixer = shell->getMixer();
    auto seen = [&]
    {
        std::vector<int> modes{arrangement.getMeterMode(), (int) mixer.getPanel().meterMode,
                               mixer.getVisualMixer().getMeterMode(), mixer.getRoutingPanel().getMeterMode()};
        for (int t = 0; t < arrangement.getTrackCount(); ++t)
            if (auto* header = arrangement.getHeader (t))
                modes.push_back ((int) header->getStripMeterMode());
        return modes;
    };
    auto all = [&] (int mode)
    {
        const auto modes = seen();
        return std::all_of (modes.begin(), modes.end(), [mode] (int m) { return m == mode; });
    };
    ASSERT_TRUE (arrangement.addTrack (0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getTrackCount() > 0; }));
    EXPECT_TRUE (all (2)) << "the loaded setting, applied when the views were made";
    EXPECT_EQ (shell->settingsValues().stripMeterMode, "VU");

    struct Case
    {
        const char* given;
        int mode;
        const char* stored;
    };
    for (const auto& c : {Case{"PEAKRMS", 1, "PeakRMS"}, Case{"Peak", 0, "Peak"}, Case{"rms", 0, "Peak"}})
    {
        SCOPED_TRACE (c.given);
        shell->setStripMeterMode (c.given, false);
        EXPECT_EQ (shell->settingsValues().stripMeterMode, c.stored);
        EXPECT_TRUE (all (c.mode));
    }

    // The mixer's "Track strip meters" menu: "VU".
    mixer.getPanel().applyStripMeterModeChoice (3);
    EXPECT_TRUE (all (2));
    EXPECT_EQ (savedAttribute ("stripMeterMode"), "VU");

    // A header made after the choice shows it too.
    const int before = arrangement.getTrackCount();
    ASSERT_TRUE (arrangement.addTrack (0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getTrackCount() > before; }));
    ASSERT_NE (arrangement.getHeader (before), nullptr);
    EXPECT_EQ (arrangement.getHeader (before)->getStripMeterMode(), Virodad::StripMeterMode::vu);

    // A header's own menu: "Peak + RMS".
    auto* header = arrangement.getHeader (0);
    ASSERT_NE (header, nullptr);
    ASSERT_TRUE (header->onStripMeterModeChanged != nullptr);
    header->onStripMeterModeChanged (Virodad::StripMeterMode::peakRms);
    EXPECT_TRUE (all (1));
    EXPECT_EQ (savedAttribute ("stripMeterMode"), "PeakRMS");

    // The "Strip Meters: Peak / RMS / VU" command goes round the three and saves each.
    for (const auto& c : {Case{"", 2, "VU"}, Case{"", 0, "Peak"}, Case{"", 1, "PeakRMS"}})
    {
        SCOPED_TRACE (c.stored);
        shell->getMainCommands().execute ("view.cycleStripMeterMode");
        EXPECT_TRUE (all (c.mode));
        EXPECT_EQ (savedAttribute ("stripMeterMode"), c.stored);
    }
}

// The playhead colour preference goes to the palette (a new one only on a
// change) and to the settings.
TEST_F (MeterModesShellFixture, ThePlayheadColourPreferenceReachesThePaletteAndTheSettings)
{
    start();
    const juce::Colour custom (0xff12ab34);
    shell->setPlayheadColourPreference (4, custom, true);
    const auto& palette = ThemePalette::instance();
    EXPECT_EQ (palette.playheadColorSource, 4);
    EXPECT_EQ (palette.playheadCustomColor, custom);
    EXPECT_EQ (palette.playheadColour(), custom);
    EXPECT_EQ (savedAttribute ("playheadColorSource"), "Custom") << "stored by name";

    const auto generation = ThemePalette::instance().generation;
    shell->setPlayheadColourPreference (4, custom, false);
    EXPECT_EQ (ThemePalette::instance().generation, generation) << "the same values make no new palette";
    shell->setPlayheadColourPreference (9, custom, false);
    EXPECT_EQ (shell->settingsValues().playheadColorSource, 4) << "a source above 4 is the custom colour";
    shell->setPlayheadColourPreference (0, custom, false);
    EXPECT_EQ (ThemePalette::instance().playheadColorSource, 0);
}

// The lane tint, the coloured headers and the automatic crossfades reach what
// the arrangement draws and edits by, and the headers' cached pictures follow.
TEST_F (MeterModesShellFixture, DisplayPreferencesReachTheLanesAndHeaders)
{
    start();
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_TRUE (arrangement.addTrack (0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getTrackCount() > 0 && arrangement.getLane (0) != nullptr; }));
    for (const auto& [given, kept] : std::initializer_list<std::pair<int, int>>{{80, 80}, {130, 100}, {-4, 0}, {30, 30}})
    {
        shell->setTrackLaneTintStrength (given, false);
        EXPECT_EQ (arrangement.getLane (0)->tintStrength, kept) << given;
    }
    shell->setTrackLaneTintStrength (65, false);
    const int before = arrangement.getTrackCount();
    ASSERT_TRUE (arrangement.addTrack (0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getLane (before) != nullptr; }));
    EXPECT_EQ (arrangement.getLane (before)->tintStrength, 65) << "a lane made later";

    auto* header = arrangement.getHeader (0);
    ASSERT_NE (header, nullptr);
    ASSERT_FALSE (header->getBounds().isEmpty());
    // Through its parent, as the window draws it: from its cached picture.
    auto picture = [&] { return arrangement.getInfoContent().createComponentSnapshot (header->getBounds()); };
    shell->setColorTrackHeaders (false, false);
    const auto plain = picture();
    shell->setColorTrackHeaders (true, false);
    EXPECT_TRUE (Virodad::colourTrackHeaders.load());
    const auto coloured = picture();
    int differing = 0;
    for (int y = 0; y < plain.getHeight(); y += 2)
        for (int x = 0; x < plain.getWidth(); x += 4)
            differing += plain.getPixelAt (x, y) != coloured.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20) << "the header drew again in its track colour";
    shell->setColorTrackHeaders (false, false);
    EXPECT_FALSE (Virodad::colourTrackHeaders.load());

    shell->setClipAutoCrossfade (false, false);
    EXPECT_FALSE (Virodad::clipAutoCrossfadeEnabled.load());
    shell->setClipAutoCrossfade (true, false);
    EXPECT_TRUE (Virodad::clipAutoCrossfadeEnabled.load());
}

// The computer-keyboard piano's switch reaches the arrangement and the mixer,
// whose letter keys rest while it plays; a saved "off" is there at the start.
TEST_F (MeterModesShellFixture, TheKeyboardPianoSwitchReachesTheArrangementAndTheMixer)
{
    start();
    auto& mixer = shell->getMixer().getPanel();
    EXPECT_TRUE (shell->settingsValues().keyboardPianoEnabled);
    EXPECT_TRUE (mixer.typingPiano);
    EXPECT_TRUE (shell->getArrangementPanel().keyboardPianoActive);
    shell->setKeyboardPianoEnabled (false);
    EXPECT_FALSE (mixer.typingPiano);
    EXPECT_FALSE (shell->getArrangementPanel().keyboardPianoActive);

    shell.reset();
    start();
    EXPECT_FALSE (shell->settingsValues().keyboardPianoEnabled);
    EXPECT_FALSE (shell->getMixer().getPanel().typingPiano);
    EXPECT_FALSE (shell->getArrangementPanel().keyboardPianoActive);
}

namespace
{
// Counts the menu bar's "items changed" notices.
struct MenuChangeCounter : juce::MenuBarModel::Listener
{
    int changes = 0;
    void menuBarItemsChanged (juce::MenuBarModel*) override { ++changes; }
    void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}
};
} // namespace

// Switching the keyboard piano tells the menus that the command states moved
// (its menu item is ticked by it).
TEST_F (MeterModesShellFixture, TheKeyboardPianoSwitchTellsTheMenusItsStateChanged)
{
    MenuChangeCounter counter;
    start();
    pumpMessages (50);
    shell->addListener (&counter);
    for (const bool on : {false, true})
    {
        counter.changes = 0;
        shell->setKeyboardPianoEnabled (on);
        pumpMessagesUntil ([&] { return counter.changes > 0; }, 1000);
        EXPECT_GT (counter.changes, 0) << on;
    }
    shell->removeListener (&counter);
}

// A velocity key of the typing piano (V and C on the piano-row layout) sets
// the shell's typing velocity and tells the menus, whose velocity tick moves.
TEST_F (MeterModesShellFixture, AVelocityKeyOfTheTypingPianoSetsTheShellsVelocityAndTellsTheMenus)
{
    MenuChangeCounter counter;
    start();
    pumpMessages (50);
    shell->menuItemSelected (907, 3); // piano-row layout: C and V step the velocity
    shell->menuItemSelected (980 + 7, 3);
    ASSERT_EQ (shell->getTypingPiano().getVelocity(), 70);
    shell->addListener (&counter);
    for (const auto& [key, expected] : {std::pair<int, int> {'V', 90}, {'C', 70}})
    {
        counter.changes = 0;
        shell->getTypingPiano().keyDown (key, 0);
        shell->getTypingPiano().keyUp (key);
        EXPECT_EQ (shell->getTypingPiano().getVelocity(), expected);
        EXPECT_EQ (shell->settingsValues().kbVelocity, expected) << (char) key;
        pumpMessagesUntil ([&] { return counter.changes > 0; }, 1000);
        EXPECT_GT (counter.changes, 0) << (char) key;
    }
    shell->removeListener (&counter);
}

// Zoom In and Zoom Out step the window scale by 0.01 within 0.5 .. 2.0 and
// tell the menus each time (the View menu enables its two items by the factor).
TEST_F (MeterModesShellFixture, TheUiScaleCommandsStepByAHundredthWithinTheirRangeAndTellTheMenus)
{
    MenuChangeCounter counter;
    start();
    pumpMessages (50);
    shell->addListener (&counter);
    struct Case
    {
        double from;
        const char* command;
        int times;
        double to;
    };
    const Case cases[] = {{1.0, "view.uiScaleIncrease", 20, 1.2}, {1.99, "view.uiScaleIncrease", 1, 2.0},
                          {2.0, "view.uiScaleIncrease", 1, 2.0},  {0.5, "view.uiScaleDecrease", 1, 0.5},
                          {1.0, "view.uiScaleDecrease", 3, 0.97}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.command) + " from " + juce::String (c.from));
        shell->setUiScaleFactor (c.from);
        pumpMessages (20);
        counter.changes = 0;
        for (int i = 0; i < c.times; ++i)
            EXPECT_TRUE (shell->getMainCommands().execute (c.command).succeeded);
        EXPECT_NEAR (shell->settingsValues().uiScaleFactor, c.to, 1e-9);
        pumpMessagesUntil ([&] { return counter.changes > 0; }, 1000);
        EXPECT_GT (counter.changes, 0);
    }
    shell->removeListener (&counter);
    shell->setUiScaleFactor (1.0);
}
