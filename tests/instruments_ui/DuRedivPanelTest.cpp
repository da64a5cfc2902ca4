/*
 * Runs the panel against a real engine and checks three things together: what the controls show,
 * what the engine stores and how often the host is told of a change. The main fixture binds the
 * two, counts notifications and collects notices instead of showing them. Edits reach the engine
 * at once, while the notification for a drag waits until the gesture ends, by release, by a tick,
 * by rebinding or by closing the panel. ROM loading runs in the background, so those tests pump
 * the message loop until the outcome arrives.
 */
#include "instrumentpanels/durediv/DuRedivRackPanel.h"

#include "Common/RememberedPaths.h"
#include "PanelTestSupport.h"
#include "instruments/D50TestFiles.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad::DURediv;
using namespace VirodadTest;
using PanelTest::paint;

namespace
{
// One captured error notice, kept as its three texts so that a test can check the wording without
// a dialog opening.
struct Notice
{
    juce::String title, message, details;
};

struct BoundDuRediv
{
    BoundDuRediv()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine->prepare (48000.0, 128);
        rack = std::make_unique<RackPanel>();
        rack->setSize (Panel::panelWidth, 300);
        // Takes the engine's state inside the callback, as a host saving on this notification
        // would. The engine is fetched through the panel and checked for null, because the panel
        // may have none bound.
        rack->onParametersChanged = [this, r = rack.get()] {
            ++notifications;
            if (auto* e = r->panel.liveEngine())
                lastReported = e->getState();
        };
        panel().showNotice = [this] (const juce::String& t, const juce::String& m, const juce::String& d) {
            notices.push_back ({t, m, d});
        };
        // Binding comes last, when the callbacks are in place, so a notification sent by the
        // binding itself would be counted. The tests expect exactly one after their first edit,
        // which means binding must send none.
        rack->bindProcessor (engine.get());
    }
    Panel& panel() { return rack->panel; }
    juce::File writeSysEx (const Bytes& bytes)
    {
        writeBytes (sysex.getFile(), bytes);
        return sysex.getFile();
    }
    juce::TemporaryFile sysex{".syx"};
    // Declared ahead of the rack, which gets its raw pointer, so members are destroyed with the
    // rack first and the engine after it.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<RackPanel> rack;
    int notifications = 0;
    juce::var lastReported;
    std::vector<Notice> notices;
};

// Builds a folder with a program ROM and two PCM images in the places the loader looks for them.
// The temporary file only lends its unique path, and it is declared first because the folder path
// is initialised from it.
struct RomFolder
{
    RomFolder()
    {
        root.createDirectory();
        writeBytes (programRomFile (root), programRom (3));
        writeBytes (pcmRomFileA (root), pcmImage (131072));
        writeBytes (pcmRomFileB (root), pcmImage (131072, 32.0));
    }
    // The folder holds files, so it needs a recursive delete before the temporary file object
    // tries to remove its own path.
    ~RomFolder() { root.deleteRecursively(); }
    juce::TemporaryFile temp;
    juce::File root = temp.getFile();
};
} // namespace

TEST (DuRedivPanel, ABankFillsThePatchBoxAndAChoiceSelectsItOnce)
{
    BoundDuRediv b;
    b.panel().handleSysExFileChosen (b.writeSysEx (patchFile (bankImage(), 200, 32768)));
    EXPECT_EQ (b.panel().patchBox.getNumItems(), 64);
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (getLastSysExFile(), b.sysex.getFile().getFullPathName());
    // Combo box ids start at 1, since JUCE keeps 0 for no selection, while patches count from 0:
    // id 6 is patch 5.
    b.panel().patchBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (b.engine->getSelectedPatchIndex(), 5);
    EXPECT_EQ (b.notifications, 2);
    // A refresh writes nothing back.
    b.panel().refreshFromEngine();
    EXPECT_EQ (b.notifications, 2);

    // A rejected file must leave things as they were: the patch stays at 5, the count stays at 2,
    // and the only trace is one notice carrying the parser's reason.
    b.panel().handleSysExFileChosen (b.writeSysEx (dt1 (0, {1}, 0, 3)));
    ASSERT_EQ (b.notices.size(), 1u);
    EXPECT_EQ (b.notices[0].title, "DU Rediv");
    EXPECT_EQ (b.notices[0].message, "Could not load the D-50/D-550 SysEx file.");
    EXPECT_EQ (b.notices[0].details, "D-50 DT1 checksum mismatch");
    EXPECT_EQ (b.engine->getSelectedPatchIndex(), 5);
    EXPECT_EQ (b.notifications, 2);
}

// The two mode boxes list the engine's names in its order and a choice stores that mode.
TEST (DuRedivPanel, ModeBoxesShowTheEnginesNamesAndStoreTheChoice)
{
    BoundDuRediv b;
    auto& ring = b.panel().ringModBox;
    auto& osc = b.panel().oscBox;
    ASSERT_EQ (ring.getNumItems(), 4);
    ASSERT_EQ (osc.getNumItems(), 2);
    EXPECT_EQ (ring.getItemText (0) + "," + ring.getItemText (1) + "," + ring.getItemText (2) + "," + ring.getItemText (3),
               "Clean,LA32,Off,Half");
    EXPECT_EQ (osc.getItemText (0) + "," + osc.getItemText (1), "Classic,LA32");
    // Ids are again one above the stored mode, so id 4 stores 3 and id 2 stores 1. Reading the
    // names back through the engine's own functions catches a list whose order drifts from the
    // modes.
    ring.setSelectedId (4, juce::sendNotificationSync);
    osc.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (b.engine->ringModMode.load(), 3);
    EXPECT_EQ (b.engine->partialGenerator.load(), 1);
    EXPECT_EQ (ring.getText(), ringModModeName (b.engine->ringModMode.load()));
    EXPECT_EQ (osc.getText(), partialGeneratorName (b.engine->partialGenerator.load()));
}

TEST (DuRedivPanel, DragsReportOnceAndCutOffGesturesStillReachTheStore)
{
    {
        BoundDuRediv b;
        auto& fader = b.panel().masterFader.getSlider();
        // The drag callbacks are called directly, as no real mouse is involved. Between start and
        // end each step must reach the engine, yet the notification count stays at 0.
        fader.onDragStart();
        for (double db : {-3.0, -6.0, -12.0})
        {
            fader.setValue (db, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (b.engine->masterLevelDb.load(), (float) db);
        }
        EXPECT_EQ (b.notifications, 0);
        fader.onDragEnd();
        EXPECT_EQ (b.notifications, 1);
    }
    {
        BoundDuRediv b;
        // Only the change callback fires, never the gesture's end, so one report is still owed.
        // Destroying the rack has to deliver it, and the engine already holds the 80.
        b.panel().joystick.onBalanceChanged (80, 20, 50);
        b.rack.reset(); // the gesture's end never came
        EXPECT_EQ (b.notifications, 1);
        EXPECT_EQ (b.engine->getBalances()[0], 80);
    }
    {
        BoundDuRediv b;
        b.panel().gainKnobs[3].onDragStart();
        b.panel().gainKnobs[3].setValue (-3.5, juce::sendNotificationSync);
        EXPECT_EQ (b.panel().statusLabel.getText(), "Lower P2: -3.5 dB");
        Engine other;
        // Rebinding in the middle of a drag closes the gesture first. The pending report goes out
        // once, the old engine keeps -3.5 dB, and the new one must not inherit it.
        b.rack->bindProcessor (&other);
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ (b.engine->getDiagnosticGainDb (3), -3.5f);
        EXPECT_FLOAT_EQ (other.getDiagnosticGainDb (3), 0.0f);
    }
    {
        BoundDuRediv b;
        b.panel().gainKnobs[0].onDragStart();
        b.panel().gainKnobs[0].setValue (2.0, juce::sendNotificationSync);
        b.panel().tickNow(); // no mouse is down: the knob lost it
        EXPECT_EQ (b.notifications, 1);
    }
}

TEST (DuRedivPanel, PartialsGainsAndTheTransientStatus)
{
    BoundDuRediv b;
    b.panel().partialButtons[0].setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (b.engine->getPartialsOn()[0]);
    EXPECT_EQ (b.notifications, 1);
    b.panel().gainKnobs[1].setValue (4.0, juce::sendNotificationSync);
    b.panel().gainKnobs[2].setValue (-8.0, juce::sendNotificationSync);
    b.panel().resetGainsButton.onClick();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (b.engine->getDiagnosticGainDb (i), 0.0f);
    // The four are the partial switch, two knob moves made outside a drag, and the reset, which
    // reports once although it clears all four gains.
    EXPECT_EQ (b.notifications, 4);
    // Thirty ticks are enough for the temporary message to run out, after which the label returns
    // to the engine's own status text.
    for (int t = 0; t < 30; ++t)
        b.panel().tickNow();
    EXPECT_EQ (b.panel().statusLabel.getText(), b.engine->getStatusText());
    // The two partial buttons act as a pair: choosing the lower one must switch the upper one off.
    b.panel().lowerPartialButton.onClick();
    EXPECT_FALSE (b.panel().upperPartialButton.getToggleState());
    b.panel().copyDebugButton.onClick();
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().isNotEmpty());
    EXPECT_EQ (b.panel().statusLabel.getText(), "Debug info copied to clipboard");
}

TEST (DuRedivPanel, RomsLoadInTheBackgroundAndAClosedPanelWaitsAndDropsTheResult)
{
    RomFolder roms;
    {
        BoundDuRediv b;
        b.panel().startRomLoad (roms.root);
        // These checks come before any message is pumped, so they see the panel in its loading
        // state, with the button disabled against a second start.
        EXPECT_TRUE (b.panel().isRomLoadRunning());
        EXPECT_FALSE (b.panel().loadRomsButton.isEnabled());
        EXPECT_EQ (b.panel().statusLabel.getText(), "Loading development ROMs...");
        b.panel().startRomLoad (roms.root); // a second one does nothing
        ASSERT_TRUE (pumpMessagesUntil ([&] { return b.engine->hasPcmLibrary(); }));
        EXPECT_TRUE (b.panel().loadRomsButton.isEnabled());
        EXPECT_EQ (b.notifications, 1);
        EXPECT_EQ (b.engine->getRomDirectory(), roms.root);
    }
    {
        BoundDuRediv b;
        b.panel().startRomLoad (roms.root);
        // The engine outlives the panel here. Pumping afterwards gives a late result its chance to
        // arrive, and the engine must still have no library and no report.
        b.rack.reset(); // waits for the loader
        pumpMessages (100);
        EXPECT_FALSE (b.engine->hasPcmLibrary());
        EXPECT_EQ (b.notifications, 0);
    }
    {
        BoundDuRediv b;
        // This folder exists but holds no ROM files, so the load starts normally and its failure
        // comes back later as a notice.
        const auto empty = roms.root.getSiblingFile ("no-roms-here");
        empty.createDirectory();
        b.panel().startRomLoad (empty);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !b.notices.empty(); }));
        EXPECT_EQ (b.notices[0].message, "Could not load the development ROMs.");
        EXPECT_FALSE (b.engine->hasPcmLibrary());
        empty.deleteRecursively();
    }
}

TEST (DuRedivPanel, UnboundEverythingIsInertAndNarrowPanelsLayOut)
{
    ThemePalette::resetToDefaultsForTesting();
    Panel panel;
    panel.setSize (200, 300);
    EXPECT_FALSE (panel.patchBox.isEnabled());
    EXPECT_TRUE (panel.summaryLines.empty());
    // Without an engine the click has nothing to store, but the button must still show itself as
    // chosen.
    panel.lowerPartialButton.onClick();
    EXPECT_TRUE (panel.lowerPartialButton.getToggleState());
    for (auto* c : std::initializer_list<juce::Component*> {&panel.joystick, &panel.patchBox, &panel.importButton, &panel.masterFader})
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
    // At a width of 200 the bound works out to 78 pixels, so the joystick may not take more than
    // its half of a narrow panel.
    EXPECT_LE (panel.joystick.getWidth(), (200 - 24 - 20) / 2);
}

TEST (DuRedivPanel, GoldenImagesFreshAndEdited)
{
    BoundDuRediv b;
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.rack), PanelTest::goldenFile ("duRedivPanelFresh.png")));
    b.panel().handleSysExFileChosen (b.writeSysEx (patchFile (bankImage(), 200, 32768)));
    b.panel().joystick.setValues (75, 30, 50);
    // Setting the joystick from code reports nothing, so the engine gets the same balances by
    // hand; otherwise the refresh below could put the old ones back.
    b.engine->setBalances (75, 30, 50);
    b.panel().partialButtons[3].setToggleState (false, juce::sendNotificationSync);
    // No audio runs in this test, so the meter levels are written directly to give the picture
    // fixed, unequal bars.
    b.panel().partialLevels = {0.6f, 0.2f, 0.4f, 0.0f};
    b.panel().refreshFromEngine();
    const auto edited = paint (*b.rack);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("duRedivPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("duRedivPanel.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}

TEST (DuRedivPanel, UnboundTheDebugButtonIsInertAndTinyLevelsFallToZero)
{
    ThemePalette::resetToDefaultsForTesting();
    Panel panel;
    panel.setSize (Panel::panelWidth, 300);
    panel.copyDebugButton.onClick();
    EXPECT_EQ (panel.statusLabel.getText(), juce::String());
    // A hold count of zero shows that the click did not start a temporary message either, rather
    // than just leaving the label blank.
    EXPECT_EQ (panel.statusHoldTicks, 0);
    // Without an engine any level still shown goes, however small.
    panel.partialLevels = {0.001f, 0.0f, 0.0015f, 0.0f};
    // A single tick has to reach exactly 0. The comparison has no tolerance, so a level that
    // merely shrinks would fail.
    panel.tickNow();
    for (auto level : panel.partialLevels)
        EXPECT_EQ (level, 0.0f);
}
