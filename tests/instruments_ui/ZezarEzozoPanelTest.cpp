/*
 * Drives a rack panel by code and checks that its controls, the engine bound to it and the reports
 * to its owner stay in step. A typical test builds a BoundPanel, calls a control's setters or
 * callbacks, then reads the engine, the report count and the last reported state. Values go from a
 * control to the engine at once, while a report waits for the end of a drag. The other way round,
 * the panel reads the engine on a tick or on an explicit refresh. Tests that load or write presets
 * set up a temporary home folder before they build the panel.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"

#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoFactoryPresets.h"

#include "Common/RememberedPaths.h"
#include "PanelTestSupport.h"
#include "effects/eq/PresetFile.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad::ZezarEzozo;
using PanelTest::paint;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// An Alpha Juno bulk dump of four named tones from slot `first`.
Bytes bulkDump (int first, const std::vector<std::string>& names)
{
    // A name character is stored as its index in this string, so the order matters: 'B' becomes 1,
    // 'a' 26 and a space 62. Names passed in may use these 64 characters only, as find() has no
    // index for others.
    const std::string charset = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";
    Bytes packed (128, 0);
    for (int k = 0; k < 4; ++k)
    {
        // A different value per tone, 100 to 103, so the four tones are not alike even when their
        // names are missing.
        packed[(size_t) (k * 32 + 11)] = (std::uint8_t) (100 + k);
        const auto name = k < (int) names.size() ? names[(size_t) k] : std::string();
        // Names fill exactly ten places from offset 21 of the tone's 32 bytes; shorter ones are
        // padded with spaces and longer ones cut.
        for (int c = 0; c < 10; ++c)
            packed[(size_t) (k * 32 + 21 + c)] = (std::uint8_t) charset.find (c < (int) name.size() ? name[(size_t) c] : ' ');
    }
    Bytes m {0xF0, 0x41, 0x37, 0x00, 0x23, 0x20, 0x01, 0x00, (std::uint8_t) first};
    // Each byte goes out as two, low half first: 100 (0x64) becomes 0x04, 0x06. That keeps the
    // data below 0x80, as SysEx requires, and turns 128 bytes into 256, so a whole dump has 266.
    for (auto b : packed)
    {
        m.push_back (b & 0x0F);
        m.push_back (b >> 4);
    }
    m.push_back (0xF7);
    return m;
}

struct Notice
{
    juce::String title, message, details;
};

// A prepared engine, a rack bound to it and a record of what the panel reports. The callbacks
// capture this, so an instance must stay where it was built.
struct BoundPanel
{
    BoundPanel()
    {
        // The palette is shared by the whole process; a theme left over from another test would
        // change the painted images.
        ThemePalette::resetToDefaultsForTesting();
        engine->prepare (48000.0, 256);
        rack = std::make_unique<RackPanel>();
        rack->setSize (Panel::panelWidth, 300);
        // The state is taken inside the callback, from the engine bound at that moment. This lets
        // a test see which engine a late report belonged to, even after the rack was rebound or
        // destroyed.
        rack->onParametersChanged = [this, r = rack.get()] {
            ++notifications;
            if (auto* e = r->panel.liveEngine())
                lastReported = e->getState();
        };
        // Notices are collected instead of shown, so a test can compare their text.
        panel().showNotice = [this] (const juce::String& t, const juce::String& m, const juce::String& d) {
            notices.push_back ({t, m, d});
        };
        // Bound last, with the callbacks already in place, so that a report made by binding itself
        // would be counted too.
        rack->bindProcessor (engine.get());
    }
    Panel& panel() { return rack->panel; }
    // Declared before the rack and therefore destroyed after it: the panel can still reach its
    // engine while it is torn down.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<RackPanel> rack;
    int notifications = 0;
    juce::var lastReported;
    std::vector<Notice> notices;
};
} // namespace

// The count runs 0 during the drag, 1 at its end, 2 after a change without a drag, 3 after the
// envelope drag and 4 after the fader.
TEST (ZezarEzozoPanel, AKnobDragMovesTheEngineEveryStepAndReportsOnceAtItsEnd)
{
    BoundPanel b;
    auto& knob = b.panel().cutoff;
    knob.onDragStart();
    for (double v : {10.0, 50.0, 90.0})
    {
        knob.setValue (v, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (b.engine->getParameter ("cutoff"), (float) v);
    }
    EXPECT_EQ (b.notifications, 0);
    knob.onDragEnd();
    EXPECT_EQ (b.notifications, 1);
    // No drag was started here, so the change is complete in itself and is reported at once.
    b.panel().resonance.setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 2);
    // Envelope sliders and the fader have drag flags of their own.
    b.panel().envSliders[5].onDragStart();
    // Slider 5 stands for envL3, as the engine check below shows; slider 0 is envT1.
    b.panel().envSliders[5].setValue (70.0, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 2);
    b.panel().envSliders[5].onDragEnd();
    EXPECT_EQ (b.notifications, 3);
    EXPECT_FLOAT_EQ (b.engine->getParameter ("envL3"), 70.0f);
    b.panel().output.getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->getParameter ("masterLevel"), -12.0f);
    EXPECT_EQ (b.notifications, 4);
}

// A note the engine started is a change its panel shows: the next tick reads
// the engine again, once, and reports nothing.
TEST (ZezarEzozoPanel, AStartedNoteMakesThePanelReadTheEngineAgain)
{
    VirodadTest::TemporaryHome home;
    BoundPanel b;
    // Loading the tone makes a report of its own, which is why the count is set back to 0
    // afterwards.
    b.rack->onMadeForNewInstrument(); // a tone to play
    ASSERT_TRUE (b.engine->hasTone());
    b.notifications = 0;
    const double before = b.panel().cutoff.getValue();
    // Setting a parameter directly does not mark the engine's state as changed, so the tick that
    // follows has no reason to read it and the knob keeps its old value.
    b.engine->setParameter ("cutoff", 17.0f); // behind the panel's back
    b.panel().tickNow();
    EXPECT_DOUBLE_EQ (b.panel().cutoff.getValue(), before) << "no change was reported yet";

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    b.engine->syncParameters(); // as the track does before each block
    b.engine->render (block, midi);
    b.panel().tickNow();
    EXPECT_NEAR (b.panel().cutoff.getValue(), 17.0, 1e-4);
    // The flag is gone because the tick consumed it; if it stayed set, the panel would read the
    // engine again on later ticks.
    EXPECT_FALSE (b.engine->consumeStateChanged()) << "the panel took the change";
    EXPECT_EQ (b.notifications, 0);
}

// Three ways a drag can end without onDragEnd. In each the value is already in the engine, but the
// owner has not heard of it, so the pending report has to be made by whatever ends the drag.
TEST (ZezarEzozoPanel, ADragCutOffByDestructionRebindingOrALostMouseStillReachesTheStore)
{
    {
        BoundPanel b;
        b.panel().lfoRate.onDragStart();
        b.panel().lfoRate.setValue (77.0, juce::sendNotificationSync);
        // Only the rack goes, while the engine and the fixture live on, so the report made during
        // destruction can read the state and be counted.
        b.rack.reset();
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["lfoRate"], 77.0f);
    }
    {
        BoundPanel b;
        b.panel().envSliders[0].onDragStart();
        b.panel().envSliders[0].setValue (33.0, juce::sendNotificationSync);
        Engine other;
        // The report has to be made before the new engine takes over: lastReported must hold the
        // 33 of the old one, and the new one must keep its own 0.
        b.rack->bindProcessor (&other);
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["envT1"], 33.0f);
        EXPECT_FALSE (b.panel().envSliderDragging);
        EXPECT_FLOAT_EQ (other.getParameter ("envT1"), 0.0f);
    }
    {
        // No mouse is down anywhere: the fader lost it mid-drag.
        BoundPanel b;
        b.panel().output.getSlider().onDragStart();
        b.panel().output.getSlider().setValue (-6.0, juce::sendNotificationSync);
        EXPECT_EQ (b.notifications, 0);
        // A tick that finds the fader dragging with no mouse button down ends the drag and reports
        // it. The second tick finds no drag and adds nothing. A test that fakes a fader drag must
        // therefore not tick before it is done.
        b.panel().tickNow();
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FALSE (b.panel().faderDragging);
        b.panel().tickNow();
        EXPECT_EQ (b.notifications, 1);
    }
}

TEST (ZezarEzozoPanel, SawOrPulseThreeEnablesThePwmGroupAndLightsItsLink)
{
    BoundPanel b;
    struct Case
    {
        int saw, pulse;
        bool sawLink, pulseLink;
    };
    // The links are separate, but the group is enabled by either one. The third case follows an
    // enabled one, so it also proves that the group is switched off again.
    for (const auto& c : {Case {3, 1, true, false}, Case {1, 3, false, true}, Case {2, 2, false, false}, Case {3, 3, true, true}})
    {
        b.panel().saw.setPosition (c.saw, true);
        b.panel().pulse.setPosition (c.pulse, true);
        EXPECT_EQ (b.engine->getSawWave(), c.saw);
        EXPECT_EQ (b.engine->getPulseWave(), c.pulse);
        EXPECT_EQ (b.panel().sawUsesPwm, c.sawLink);
        EXPECT_EQ (b.panel().pulseUsesPwm, c.pulseLink);
        EXPECT_EQ (b.panel().pwmDepth.isEnabled(), c.sawLink || c.pulseLink);
        EXPECT_EQ (b.panel().pwmLabel.isEnabled(), c.sawLink || c.pulseLink);
    }
}

TEST (ZezarEzozoPanel, UnsetSelectionsShowHpfOneAndZerosAndTheModeTitlesFollow)
{
    BoundPanel b;
    // A negative cutoff means that none was chosen yet. The knob has no position for that and
    // shows 1, while the engine keeps its unset value until the knob is moved.
    ASSERT_LT (b.engine->getHpfCutoff(), 0);
    b.panel().refreshFromProcessor();
    EXPECT_DOUBLE_EQ (b.panel().hpf.getValue(), 1.0);
    EXPECT_DOUBLE_EQ (b.panel().subLevel.getValue(), 0.0);
    EXPECT_EQ (b.panel().saw.getPosition(), 0);
    // Two modes share each title, so the title alone cannot tell 0 from 2 or 1 from 3; the engine
    // parameter checked below does.
    const std::pair<int, const char*> titles[] = {{0, "ENV"}, {1, "GATE"}, {2, "ENV"}, {3, "GATE"}};
    for (const auto& [mode, title] : titles)
    {
        b.panel().vcaMode.setPosition (mode, true);
        EXPECT_EQ (b.panel().vcaMode.getTitle(), title);
        EXPECT_EQ (b.panel().vcaMode.getValueText(), "VCA MODE");
        EXPECT_FLOAT_EQ (b.engine->getParameter ("vcaEnvMode"), (float) mode);
    }
    // Position 3 has a different meaning in the two selectors, hence the separate tooltip checks.
    b.panel().dcoEnvMode.setPosition (3, true);
    b.panel().vcfEnvMode.setPosition (3, true);
    EXPECT_TRUE (b.panel().dcoEnvMode.getTooltip().endsWith (" - Inverted + velocity"));
    EXPECT_TRUE (b.panel().vcfEnvMode.getTooltip().endsWith (" - Velocity only (no envelope)"));
    EXPECT_EQ (b.engine->getVcfEnvMode(), 3);
}

// Each reason to stay lit is tried alone: the modulator flag is cleared before automation is set,
// and automation before the level is raised. A tick goes before each look at the dimming.
TEST (ZezarEzozoPanel, ALevelKnobAtZeroDimsItsSelectorUnlessModulatedOrAutomated)
{
    BoundPanel b;
    b.panel().subLevel.setValue (0.0, juce::sendNotificationSync);
    b.panel().tickNow();
    EXPECT_TRUE (b.panel().sub.isDimmed());
    // The knob still stands at 0, but a modulator could raise it, so the selector has to stay lit.
    b.panel().subLevel.hasOwnedModulator = true;
    b.panel().tickNow();
    EXPECT_FALSE (b.panel().sub.isDimmed());
    b.panel().subLevel.hasOwnedModulator = false;
    b.panel().subLevel.hasAutomation = [] { return true; };
    b.panel().tickNow();
    EXPECT_FALSE (b.panel().sub.isDimmed());
    b.panel().subLevel.hasAutomation = nullptr;
    b.panel().subLevel.setValue (2.0, juce::sendNotificationSync);
    b.panel().tickNow();
    EXPECT_FALSE (b.panel().sub.isDimmed());
    EXPECT_EQ (b.engine->getDcoSubLevel(), 2);
    // The selector takes the level as a fraction of 3, so level 2 gives 2/3.
    EXPECT_NEAR (b.panel().sub.getLevel(), 2.0f / 3.0f, 1.0e-6f);
}

TEST (ZezarEzozoPanel, AftertouchCellsWriteTheirDestinationAndSwitchesWorkUnbound)
{
    BoundPanel b;
    auto& m = b.panel().aftertouch;
    // The second argument picks the destination and the depth is scaled by 127 without rounding,
    // so 0.5 gives 63.5.
    m.onDepthChanged (0, 0, 1.0f);
    EXPECT_FLOAT_EQ (b.engine->getParameter ("vcfAfterMod"), 127.0f);
    m.onDepthChanged (0, 2, 0.5f);
    EXPECT_FLOAT_EQ (b.engine->getParameter ("vcaAfterMod"), 63.5f);
    const int before = b.notifications;
    // Column 5 has no destination; the call must be ignored without a report.
    m.onDepthChanged (0, 5, 1.0f);
    EXPECT_EQ (b.notifications, before);
    // Between the two onGesture calls the matrix behaves like a knob being dragged: the change
    // inside is held back and reported once at the end.
    m.onGesture (true);
    m.onDepthChanged (0, 1, 0.25f);
    EXPECT_EQ (b.notifications, before);
    m.onGesture (false);
    EXPECT_EQ (b.notifications, before + 1);

    Panel unbound;
    // dontSendNotification keeps the switch from calling its handler, so the explicit onClick is
    // the one call under test. With no engine bound, the handler still has to enable or disable
    // the rate knob.
    unbound.chorusSwitch.setToggleState (true, juce::dontSendNotification);
    unbound.chorusSwitch.onClick();
    EXPECT_TRUE (unbound.chorusRate.isEnabled());
    unbound.chorusSwitch.setToggleState (false, juce::dontSendNotification);
    unbound.chorusSwitch.onClick();
    EXPECT_FALSE (unbound.chorusRate.isEnabled());
}

TEST (ZezarEzozoPanel, ASysExImportShowsItsCountOrTheExactErrorAndRemembersThePath)
{
    VirodadTest::TemporaryHome home;
    BoundPanel b;
    const auto folder = home.folder().getChildFile ("sysex");
    folder.createDirectory();
    // Three complete dumps of four tones, for slots 0, 4 and 8, are joined into one file, which
    // makes the 12 presets expected below.
    auto bytes = bulkDump (0, {"BRASS 1", "Strings", "Pad", "Bass"});
    const auto more = bulkDump (4, {"Lead", "Bell", "Organ", "Choir"});
    bytes.insert (bytes.end(), more.begin(), more.end());
    const auto more2 = bulkDump (8, {"Harp", "Flute", "Sweep", "Drone"});
    bytes.insert (bytes.end(), more2.begin(), more2.end());
    const auto good = folder.getChildFile ("Tones.syx");
    good.replaceWithData (bytes.data(), bytes.size());

    b.panel().importSysExFile (good);
    ASSERT_EQ (b.notices.size(), 1u);
    EXPECT_EQ (b.notices[0].title, "Verezureviv");
    EXPECT_TRUE (b.notices[0].message.startsWith ("12 presets imported into \""));
    EXPECT_TRUE (b.notices[0].message.endsWith ("\""));
    EXPECT_TRUE (b.engine->hasTone());
    EXPECT_EQ (b.engine->getPresetName(), b.panel().presetBar.getSelectedPresetName());
    EXPECT_TRUE (b.engine->getPresetName().isNotEmpty());
    // One report for the whole import, not one for each preset.
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (getLastSysExFile(), good.getFullPathName());

    const auto bad = folder.getChildFile ("broken.syx");
    bad.replaceWithText ("not sysex");
    // A failed import reports no change, so the count stays at 1, yet the path is remembered all
    // the same.
    b.panel().importSysExFile (bad);
    ASSERT_EQ (b.notices.size(), 2u);
    EXPECT_EQ (b.notices[1].message, "Could not import the SysEx file.");
    EXPECT_TRUE (b.notices[1].details.isNotEmpty());
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (getLastSysExFile(), bad.getFullPathName());

    // Cancelled: nothing changes.
    b.panel().importSysExFile ({});
    EXPECT_EQ (b.notices.size(), 2u);
    EXPECT_EQ (getLastSysExFile(), bad.getFullPathName());
}

// The panel does not own its engine. Once that is gone, controls, ticks and refreshes must run
// without it and report nothing, and the bound pointer must read as null.
TEST (ZezarEzozoPanel, ADeadEngineIsNeverTouched)
{
    BoundPanel b;
    b.engine.reset();
    b.panel().cutoff.setValue (20.0, juce::sendNotificationSync);
    b.panel().saw.step (1);
    b.panel().tickNow();
    b.panel().refreshFromProcessor();
    EXPECT_EQ (b.notifications, 0);
    EXPECT_EQ (b.rack->getBoundProcessor(), nullptr);
}

TEST (ZezarEzozoPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    Virodad::writePresetFile ("verezureviv", "Init", "", juce::JSON::parse ("{}"));
    BoundPanel b;
    b.panel().tickNow();
    const auto fresh = paint (*b.rack);
    EXPECT_TRUE (VirodadTest::matchesGolden (fresh, PanelTest::goldenFile ("zezarEzozoPanelFresh.png")));
    Tone tone;
    tone.name = "GOLDEN";
    tone.values[11] = 100;
    b.engine->applyTone (tone, "test");
    // The tone went straight into the engine, so the panel has to be told to read it before the
    // controls are edited on top.
    b.panel().refreshFromProcessor();
    b.panel().saw.setPosition (3, true);
    b.panel().sub.setPosition (4, true);
    b.panel().chorusSwitch.setToggleState (true, juce::sendNotificationSync);
    b.panel().subLevel.setValue (2.0, juce::sendNotificationSync);
    const double env[] = {20, 127, 40, 90, 60, 70, 50, 0};
    for (size_t i = 0; i < 8; ++i)
        b.panel().envSliders[i].setValue (env[i], juce::sendNotificationSync);
    b.panel().cutoff.setValue (80.0, juce::sendNotificationSync);
    // Dimming follows on a tick, so one is needed before painting; without it the sub selector
    // could still show the state for level 0.
    b.panel().tickNow();
    const auto edited = paint (*b.rack);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("zezarEzozoPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("zezarEzozoPanel.png"));
        // A JUCE FileOutputStream opens an existing file at its end. Going back to 0 and
        // truncating replaces an old screenshot instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}

TEST (ZezarEzozoPanel, AnUnnamedEngineWithoutAToneGetsInit)
{
    VirodadTest::TemporaryHome home;
    BoundPanel b;
    ASSERT_EQ (Virodad::writePresetFile ("verezureviv", "Init", "", b.engine->getState()), "");
    b.panel().presetBar.loadSelectedPreset();
    // A name alone is enough to keep Init away, even though the engine has no tone.
    b.engine->setPresetName ("Mine");
    b.panel().loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 0);
    b.engine->setPresetName ({});
    b.panel().loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (b.engine->getPresetName(), "Init");
    EXPECT_EQ (b.panel().presetBar.getSelectedPresetName(), "Init");
}

namespace
{
// The loudest sample of a held middle C, half a second of it.
float peakOfANote (Engine& engine)
{
    // The engine must be prepared at 48000 Hz: 94 blocks of 256 are 24064 samples, just over half
    // a second. The note starts in the first block and gets no note-off.
    juce::AudioBuffer<float> buffer (2, 256);
    float peak = 0.0f;
    for (int block = 0; block < 94; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // Emptied each time, so that sound left from the block before cannot be measured again.
        buffer.clear();
        engine.syncParameters(); // as the host does before each block
        engine.render (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
    }
    return peak;
}
} // namespace

// A fresh engine has no tone and plays nothing; the panel the rack makes for
// a new instrument gives it the factory "Init", which sounds at once. The
// preset is written once: a user's own "Factory" folder, or presets that
// come with the installation, are left alone.
TEST (ZezarEzozoPanel, ANewInstrumentStartsFromTheFactoryInitAndSounds)
{
    VirodadTest::TemporaryHome home;
    {
        Engine silent;
        silent.prepare (48000.0, 256);
        EXPECT_FALSE (silent.hasTone());
        EXPECT_EQ (peakOfANote (silent), 0.0f);
    }
    BoundPanel b;
    const auto factory = getInternalEffectPresetFolder ("verezureviv").getChildFile ("Factory");
    // Read before onMadeForNewInstrument is called: building the panel is enough to write the
    // factory preset.
    const auto init = juce::JSON::parse (factory.getChildFile ("Init.json"));
    ASSERT_TRUE (init.isObject());
    EXPECT_EQ (init["presetType"].toString(), "virodad/verezureviv");
    EXPECT_EQ ((int) init["toneFormat"], 2);

    b.rack->onMadeForNewInstrument();
    EXPECT_EQ (b.engine->getPresetName(), "Init");
    EXPECT_TRUE (b.engine->hasTone());
    EXPECT_EQ (b.notifications, 1) << "the store hears the loaded preset";
    EXPECT_EQ (b.panel().saw.getPosition(), 1);
    EXPECT_GT (peakOfANote (*b.engine), 0.05f);
    EXPECT_EQ (b.lastReported["presetName"].toString(), "Init");

    // The installed root holds only for the length of the call. The result is the number of
    // presets written: 0 when the user's folder or an installed one exists, otherwise 1.
    const auto install = [] (const juce::File& installedRoot) {
        const Virodad::ScopedInstalledPresetsRoot root{installedRoot};
        return Virodad::installFactoryPresets ("verezureviv", {factoryPresets()});
    };
    ASSERT_TRUE (factory.getChildFile ("Init.json").deleteFile());
    EXPECT_EQ (install ({}), 0) << "a Factory folder the user has stays as it is";
    EXPECT_FALSE (factory.getChildFile ("Init.json").exists());
    // The user's folder has to go first, or it alone would stop the installation and the installed
    // root would not be tested.
    ASSERT_TRUE (factory.deleteRecursively());
    const auto installed = home.folder().getChildFile ("installed");
    ASSERT_TRUE (installed.getChildFile ("internal-verezureviv").createDirectory());
    EXPECT_EQ (install (installed), 0);
    EXPECT_FALSE (factory.exists());
    EXPECT_EQ (install (home.folder().getChildFile ("elsewhere")), 1);
    EXPECT_TRUE (factory.getChildFile ("Init.json").existsAsFile());
}

// Muting the rack slot dims every visualizer of the panel; unmuting restores them.
TEST (ZezarEzozoPanel, MutingTheSlotDimsEveryVisualizer)
{
    Virodad::ZezarEzozo::RackPanel rack;
    auto& p = rack.panel;
    // Listed by hand: a visualizer added to the panel is checked only once it is added here.
    const std::initializer_list<Virodad::MutedVisualizerComponent*> all{
        &p.saw, &p.pulse, &p.sub, &p.noise, &p.dcoEnvMode, &p.vcfEnvMode, &p.vcaMode, &p.filterDisplay,
        &p.envelopeDisplay};
    for (const bool muted : {true, false})
    {
        rack.setMuted (muted);
        for (auto* v : all)
            EXPECT_EQ (v->isDimmed(), muted);
    }
}

// A knob that stands for an engine parameter can take a modulator; the four
// stepped selections and the two performance knobs without one cannot.
TEST (ZezarEzozoPanel, OnlyKnobsThatNameAnEngineParameterAreModulatable)
{
    BoundPanel b;
    auto& p = b.panel();
    // The second value says whether the knob can be modulated, the opposite of the notModulatable
    // field it is compared with.
    const std::pair<MappedKnob*, bool> cases[] = {
        {&p.dcoRange, false},  {&p.subLevel, false},     {&p.noiseLevel, false}, {&p.hpf, false},
        {&p.benderRange, false}, {&p.portamentoTime, false}, {&p.cutoff, true},  {&p.dcoLfoMod, true},
        {&p.vcaLevel, true},   {&p.pwmDepth, true}};
    for (const auto& [knob, modulatable] : cases)
        EXPECT_EQ (!knob->notModulatable, modulatable) << knob->getName();
}
