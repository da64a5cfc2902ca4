/*
 * Exercises the whole robot panel against a real engine: phrases, trigger notes, dragged knobs,
 * presets, the note picker and translated texts. A fixture binds the two and records how many
 * changes were reported and what the engine's state was at the last one. Time does not pass by
 * itself in most tests, so they call tickNow() where the panel would act on its timer, and pump
 * messages where a window is involved. The pronouncing dictionary, the phoneme thread starter and
 * the translation table are shared by the process, so tests load the dictionary before relying on
 * it and restore what they replace.
 */
#include "instrumentpanels/robot/RobotPanel.h"

#include "PanelTestSupport.h"
#include "instruments/PronouncingDictionary.h"
#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/robot/RobotPresetState.h"
#include "instruments/SpeechLayout.h"
#include "instruments/SpeechText.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "widgets/NoteSelector.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "support/TemporaryHome.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <system_error>

using PanelTest::paint;

namespace
{
// Members are destroyed from last to first, so the panel goes before the engine it is bound to,
// and the temporary home goes last.
struct BoundRobot
{
    // A home of its own unless the test made one: the panel writes its factory presets there.
    explicit BoundRobot (bool ownHome = true)
    {
        if (ownHome)
            home = std::make_unique<VirodadTest::TemporaryHome>();
        // The palette and the home have to be in place before the panel is built, since it already
        // uses both while it is being constructed.
        ThemePalette::resetToDefaultsForTesting();
        engine.prepare (48000.0, 256);
        panel = std::make_unique<RobotPanel>();
        panel->setSize (RobotPanel::panelWidth, 300);
        // Asks the panel for its engine instead of using the fixture's own. If a report arrives
        // while the panel is being bound to another engine, lastReported thus shows which engine
        // the panel still held at that moment.
        panel->onParametersChanged = [this, p = panel.get()] {
            ++notifications;
            if (auto* e = p->liveEngine())
                lastReported = e->getState();
        };
        panel->bindEngine (&engine);
    }
    std::unique_ptr<VirodadTest::TemporaryHome> home;
    RobotEngine engine;
    std::unique_ptr<RobotPanel> panel;
    int notifications = 0;
    juce::var lastReported;
};
} // namespace

// Trigger notes matter only in whole-sentence mode: until it is switched on, the note buttons are
// disabled and their header is faded to 0.4. The eight rows start on consecutive notes from 60 to
// 67.
TEST (RobotPanel, ANewPanelShowsTriggerNotesAndDisabledNoteButtons)
{
    BoundRobot b;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (b.panel->rows[(size_t) i].triggerNote, 60 + i);
        EXPECT_FALSE (b.panel->rows[(size_t) i].noteButton.isEnabled());
    }
    EXPECT_FLOAT_EQ (b.panel->noteHeader.getAlpha(), 0.4f);
    // The spinner stands for a dictionary that is still loading, and another test may have loaded
    // it already, so its visibility is compared with the flag rather than with a fixed value.
    EXPECT_EQ (b.panel->spinner.isVisible(), !cmuDictionary().loaded.load());
    b.panel->wholeSentence.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 1);
    // The state leaves this property out while the mode is off, so a missing value has to read as
    // false.
    EXPECT_TRUE ((bool) b.engine.getState().getProperty ("wholeSentence", false));
    EXPECT_TRUE (b.panel->rows[3].noteButton.isEnabled());
    EXPECT_FLOAT_EQ (b.panel->noteHeader.getAlpha(), 1.0f);
    b.panel->wholeSentence.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 2);
    EXPECT_FALSE (b.panel->rows[3].noteButton.isEnabled());
    // The row passes on just the note; the panel adds the row's index to form the key phraseNote2.
    b.panel->rows[2].onTriggerNoteChanged (72);
    EXPECT_EQ ((int) b.engine.getState()["phraseNote2"], 72);
}

// Before a phrase is rendered, the strip shows the syllables the render will
// speak (numbers read out, words split as spoken), not the spelling split.
TEST (RobotPanel, AnUnrenderedPhraseShowsItsSpokenSyllables)
{
    cmuDictionary().ensureLoaded();
    BoundRobot b;
    const juce::String text ("42 robots");
    // Clearing and rebuilding first drops any render the phrase had. Otherwise the display could
    // take its syllables from that and the test would not reach the unrendered case.
    b.engine.phrases().setPhraseText (2, {});
    b.engine.rebuildPhrase (2); // an empty phrase has no render
    b.engine.phrases().setPhraseText (2, text); // stored only: no render yet
    b.engine.setSelectedPhrase (2);
    ASSERT_EQ (b.engine.getPhraseCache (2), nullptr);
    b.panel->tickNow();
    juce::StringArray spoken;
    for (const auto& s : buildSpeechLayout (text, 1.0f).syllables)
        spoken.add (s.text);
    // The two splits must differ for this text, or the last check could not tell which of them is
    // shown.
    ASSERT_NE (spoken, spellingSyllables (text));
    EXPECT_EQ (b.panel->syllables.getSyllables(), spoken);
}

// The preset bar spans the whole top row.
TEST (RobotPanel, PresetBarAcrossTheTop)
{
    BoundRobot b;
    b.panel->setSize (RobotPanel::panelWidth, 500);
    EXPECT_EQ (b.panel->presetBar.getBounds(), juce::Rectangle<int> (0, 0, RobotPanel::panelWidth, 22));
}

// The preset bar is built after every other control, so it sits on top of them.
TEST (RobotPanel, PresetBarIsBuiltLastAndSitsOnTop)
{
    BoundRobot b;
    // Later children are drawn over earlier ones, so the highest index means on top of everything
    // else.
    EXPECT_EQ (b.panel->getIndexOfChildComponent (&b.panel->presetBar), b.panel->getNumChildComponents() - 1);
    EXPECT_LT (b.panel->getIndexOfChildComponent (&b.panel->list), b.panel->getIndexOfChildComponent (&b.panel->wholeSentence));
}

TEST (RobotPanel, TypedPhrasesAreStoredAndPlayPreviewsWithoutAnUndoStep)
{
    cmuDictionary().ensureLoaded();
    BoundRobot b;
    b.panel->tickNow();
    auto& row = b.panel->rows[4];
    // Here the callback is called by hand, so the row's own text is set by hand as well, as a
    // finished edit would leave it.
    row.text = "hello robot";
    row.onTextChanged ("hello robot");
    EXPECT_EQ (b.engine.phrases().getPhraseText (4), "hello robot");
    EXPECT_EQ (b.notifications, 1);
    EXPECT_TRUE (row.playButton.isEnabled());
    b.panel->rows[5].text = {};
    b.panel->rows[5].onTextChanged ({});
    EXPECT_EQ (b.notifications, 2);
    EXPECT_FALSE (b.panel->rows[5].playButton.isEnabled());
    // Playing an empty row must not request a preview even if its disabled button is bypassed; -1
    // means that none is pending.
    b.panel->rows[5].onPlay();
    EXPECT_EQ (b.engine.phrases().pendingPreviewPhrase.load(), -1);
    row.onPlay();
    EXPECT_EQ (b.engine.getSelectedPhrase(), 4);
    EXPECT_TRUE (row.selected);
    EXPECT_EQ (b.engine.phrases().pendingPreviewPhrase.load(), 4);
    // Still two: playing selects the row and requests a preview, but neither is an edit worth an
    // undo step.
    EXPECT_EQ (b.notifications, 2);
    b.panel->tickNow();
    EXPECT_FALSE (b.panel->syllables.getSyllables().isEmpty());
}

TEST (RobotPanel, ADragReportsOnceAndACutOffDragStillReachesTheStore)
{
    {
        BoundRobot b;
        b.panel->pitch.onDragStart();
        for (double v : {100.0, 150.0, 200.0})
            b.panel->pitch.setValue (v, juce::sendNotificationSync);
        // The engine follows each value at once, so the drag can be heard. Only the report waits
        // for the end, which makes the whole drag one undo step.
        EXPECT_FLOAT_EQ (b.engine.getVoiceValues().pitch, 200.0f);
        EXPECT_EQ (b.notifications, 0);
        b.panel->pitch.onDragEnd();
        EXPECT_EQ (b.notifications, 1);
        // A change outside a drag has no end to wait for, so it is reported straight away.
        b.panel->rows[1].volume.setValue (0.5, juce::sendNotificationSync);
        EXPECT_EQ (b.notifications, 2);
        EXPECT_FLOAT_EQ ((float) b.engine.getState()["phraseVol1"], 0.5f);
    }
    {
        BoundRobot b;
        b.panel->reverb.onDragStart();
        b.panel->reverb.setValue (0.9, juce::sendNotificationSync);
        // The panel is destroyed in the middle of a drag and has to deliver the held-back report
        // on its way out. Resetting it by hand keeps the fixture's counters readable afterwards.
        b.panel.reset();
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["reverb"], 0.9f);
    }
    {
        BoundRobot b;
        b.panel->output.getSlider().onDragStart();
        b.panel->output.getSlider().setValue (-20.0, juce::sendNotificationSync);
        RobotEngine other;
        b.panel->bindEngine (&other);
        // The unfinished drag belongs to the first engine, so its report must go out before the
        // switch. The recorded level of -20 proves that the old engine was still the bound one.
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FLOAT_EQ ((float) b.lastReported["volumeDb"], -20.0f);
    }
    {
        BoundRobot b; // the knob lost the mouse: the next tick ends the drag
        b.panel->speed.onDragStart();
        b.panel->speed.setValue (2.0, juce::sendNotificationSync);
        b.panel->tickNow();
        EXPECT_EQ (b.notifications, 1);
        EXPECT_FALSE (b.panel->isDragging);
    }
}

TEST (RobotPanel, AFailedPhonemeThreadLeavesAUsablePanelWithoutPlay)
{
    VirodadTest::TemporaryHome home;
    auto& dictionary = cmuDictionary();
    // Loaded for real first. Clearing the flag further down only makes the dictionary look
    // unloaded, so setting it again at the end is enough to restore it.
    dictionary.ensureLoaded();
    const auto saved = RobotPanel::phonemeThreadStarter();
    // Throws what std::thread throws when the system cannot provide another thread.
    RobotPanel::phonemeThreadStarter() = [] { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); };
    dictionary.loaded.store (false);
    std::unique_ptr<RobotPanel> panel;
    EXPECT_NO_THROW (panel = std::make_unique<RobotPanel>());
    EXPECT_FALSE (panel->arePhonemesAvailable());
    EXPECT_TRUE (panel->notice.isVisible());
    EXPECT_FALSE (panel->spinner.isVisible());
    // A flag left set would claim a load that no thread is carrying out.
    EXPECT_FALSE (dictionary.loading.load());
    panel->rows[0].text = "hello";
    RobotEngine engine;
    panel->bindEngine (&engine);
    // Without phonemes a phrase cannot be spoken, so even a row with text gets no play button,
    // while the voice settings still reach the engine.
    EXPECT_FALSE (panel->rows[0].playButton.isEnabled());
    panel->pitch.setValue (120.0, juce::sendNotificationSync); // still editable
    EXPECT_FLOAT_EQ (engine.getVoiceValues().pitch, 120.0f);
    dictionary.loaded.store (true);
    // Both the flag and the starter serve the whole process. The checks above are of the kind that
    // let the test run on, so a failure does not skip these two lines.
    RobotPanel::phonemeThreadStarter() = saved;
}

TEST (RobotPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    Virodad::writePresetFile ("robot", "Init", "", juce::JSON::parse ("{}"));
    // The loading spinner shows until the dictionary is there and would otherwise end up in the
    // picture.
    cmuDictionary().ensureLoaded();
    BoundRobot b;
    b.panel->tickNow();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), PanelTest::goldenFile ("robotPanelFresh.png")));
    const char* phrases[] = {"hello world", "I am a robot", "beep boop"};
    for (int i = 0; i < 3; ++i)
    {
        b.panel->rows[(size_t) i].text = phrases[i];
        b.panel->rows[(size_t) i].onTextChanged (phrases[i]);
    }
    b.panel->rows[1].onSelect();
    b.panel->pitch.setValue (150.0, juce::sendNotificationSync);
    b.panel->wholeSentence.setToggleState (true, juce::sendNotificationSync);
    // Brings the knobs and rows in line with the engine before the tick and the second picture.
    b.panel->refreshFromProcessor();
    b.panel->tickNow();
    const auto edited = paint (*b.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("robotPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("robotPanel.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}

TEST (RobotPanel, APresetSetsTheVoiceAndLevelButNeverThePhrases)
{
    VirodadTest::TemporaryHome home;
    // The preset carries phrase, note and mode values on purpose: loading it must ignore them and
    // take just the voice and the level.
    ASSERT_EQ (Virodad::writePresetFile ("robot", "Init", "", juce::JSON::parse (R"({"pitch":120.0,"volume":0.5,"phrase0":"lost","phraseNote0":40,"wholeSentence":true})")), "");
    // Uses the home made above; one of its own would hide the preset that was just written there.
    BoundRobot b (false);
    b.panel->rows[0].text = "kept";
    // This state names no preset, which is the condition for loading Init below.
    b.engine.setState (juce::JSON::parse (R"({"phrase0":"kept","phraseNote1":70,"volumeDb":-10.0})"));
    EXPECT_EQ (b.panel->presetBar.getSelectedPresetName(), "Init"); // shown, not loaded
    EXPECT_EQ (b.notifications, 0);

    b.panel->loadInitPresetIfUnnamed();
    const auto state = b.engine.getState();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_FLOAT_EQ ((float) state["pitch"], 120.0f);
    EXPECT_EQ (state["presetName"].toString(), "Init");
    EXPECT_EQ (state["phrase0"].toString(), "kept");
    EXPECT_EQ ((int) state["phraseNote1"], 70);
    // Row 0 keeps its standard note, and the state does not list it. The 40 from the preset would
    // have made the key appear.
    EXPECT_FALSE (state.hasProperty ("phraseNote0"));
    EXPECT_FALSE (state.hasProperty ("wholeSentence"));
    EXPECT_NE ((float) state["volumeDb"], -10.0f); // the preset's level replaced the old one whole

    // Once only, and never over a state that names its preset.
    b.panel->loadInitPresetIfUnnamed();
    // The state names its preset after the first call, so the second finds nothing to do and
    // reports nothing.
    EXPECT_EQ (b.notifications, 1);

    // What is saved leaves the phrases out.
    const auto saved = b.panel->presetBar.getCurrentState();
    EXPECT_TRUE (saved.hasProperty ("pitch"));
    EXPECT_FALSE (saved.hasProperty ("phrase0"));
    EXPECT_FALSE (saved.hasProperty ("selectedPhrase"));
}

// A first panel writes the four factory presets once; "Init" among them is
// what an unnamed engine gets. A preset the user deleted stays deleted, and
// an installation that brings robot presets gets none written.
TEST (RobotPanel, FactoryPresetsAreWrittenOnceAndInitIsTheirs)
{
    BoundRobot b;
    const auto factory = getInternalEffectPresetFolder ("robot").getChildFile ("Factory");
    struct Expected
    {
        const char* name;
        double pitch, formantShift, speed, reverb, delay, volumeDb;
    };
    const Expected table[] = {{"Init", 80, 1.0, 1.0, 0.3, 0, -3.0980392},
                              {"Deep Voice", 55, 0.7, 0.8, 0.5, 0, -1.9382003},
                              {"Metallic", 100, 1.0, 1.2, 0.2, 0.7, -3.0980392},
                              {"Female", 150, 1.6, 1.0, 0.4, 0, -3.0980392}};
    for (const auto& e : table)
    {
        const auto preset = juce::JSON::parse (factory.getChildFile (juce::String (e.name) + ".json"));
        // A missing or unreadable file parses to an empty var, so this also proves that the preset
        // was written.
        ASSERT_TRUE (preset.isObject()) << e.name;
        EXPECT_EQ (preset["presetType"].toString(), "virodad/robot") << e.name;
        EXPECT_DOUBLE_EQ ((double) preset["pitch"], e.pitch) << e.name;
        EXPECT_DOUBLE_EQ ((double) preset["formantShift"], e.formantShift) << e.name;
        EXPECT_DOUBLE_EQ ((double) preset["speed"], e.speed) << e.name;
        EXPECT_DOUBLE_EQ ((double) preset["reverb"], e.reverb) << e.name;
        EXPECT_DOUBLE_EQ ((double) preset["delay"], e.delay) << e.name;
        // The table gives the level to seven decimals, so it is compared with a tolerance, unlike
        // the exact values above.
        EXPECT_NEAR ((double) preset["volumeDb"], e.volumeDb, 1.0e-6) << e.name;
    }

    // Has a pitch but no preset name, so it counts as unnamed: Init replaces the 200 with its 80
    // and leaves the phrase alone.
    b.engine.setState (juce::JSON::parse (R"({"pitch": 200.0, "phrase0": "hello"})"));
    b.panel->loadInitPresetIfUnnamed();
    const auto state = b.engine.getState();
    EXPECT_EQ (state["presetName"].toString(), "Init");
    EXPECT_FLOAT_EQ ((float) state["pitch"], 80.0f);
    EXPECT_NEAR ((double) state["volumeDb"], -3.0980392, 1.0e-4);
    EXPECT_EQ (state["phrase0"].toString(), "hello");

    // Runs the installation with the given folder standing in for the installed presets, for the
    // length of this call only, and returns how many presets were written.
    const auto install = [] (const juce::File& installedRoot) {
        const Virodad::ScopedInstalledPresetsRoot root{installedRoot};
        return Virodad::installFactoryPresets ("robot", {RobotPresetState::factoryPresets()});
    };
    ASSERT_TRUE (factory.getChildFile ("Metallic.json").deleteFile());
    // The Factory folder still exists with one preset missing. That counts as already written, so
    // the gap is not filled.
    EXPECT_EQ (install ({}), 0);
    EXPECT_FALSE (factory.getChildFile ("Metallic.json").exists());

    ASSERT_TRUE (factory.deleteRecursively());
    const auto installed = b.home->folder().getChildFile ("installed");
    ASSERT_TRUE (installed.getChildFile ("internal-robot").createDirectory());
    // The Factory folder is gone, but the installation has an internal-robot folder, so none are
    // written and Factory is not created again.
    EXPECT_EQ (install (installed), 0);
    EXPECT_FALSE (factory.exists());
    // Neither a Factory folder nor installed robot presets now: all four are written again.
    EXPECT_EQ (install (b.home->folder().getChildFile ("elsewhere")), 4);
}

namespace
{
using PanelTest::openNotePicker;

// Dismissing a call-out only posts a message, so this waits until the box has really gone;
// otherwise the next search could find the old picker. The pointer passed in must not be used
// afterwards.
void closeNotePicker (NoteSelector* picker)
{
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    VirodadTest::pumpMessagesUntil ([] { return openNotePicker() == nullptr; });
}
} // namespace

// A row's note button opens the shared note picker with the other rows'
// trigger notes marked; a note the robot hears while it is open becomes the
// row's trigger note, once; a pick arriving after the panel went is dropped.
TEST (RobotPanel, TheNotePickerMarksTheOtherRowsAndANotePlayedIntoTheRobotPicks)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    BoundRobot b;
    // The note buttons react only in whole-sentence mode, so it has to be on before one is
    // clicked.
    b.panel->wholeSentence.setToggleState (true, juce::sendNotificationSync);
    b.panel->rows[5].onTriggerNoteChanged (30); // a row whose note the table would not give
    // The callback informs the engine and this call updates the row, so both hold note 30 before
    // the picker collects its marks.
    b.panel->rows[5].setTriggerNote (30);
    const int before = b.notifications;

    auto& row = b.panel->rows[2];
    row.noteButton.triggerClick();
    NoteSelector* picker = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = openNotePicker()) != nullptr; }));
    // In row order without row 2 itself, whose note 62 is the current one. The 30 in row 5's place
    // shows that the marks come from the rows' actual notes and not from the starting table.
    EXPECT_EQ (picker->getKeyboard().markedNotes, (std::vector<int>{60, 61, 63, 64, 30, 66, 67}));
    EXPECT_EQ (picker->getCurrentNote(), 62);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    // Rendering the block is how the engine gets to hear note 45; the picker looks for it on its
    // next tick.
    b.engine.render (out, midi);
    picker->tick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return row.triggerNote == 45; }));
    EXPECT_EQ (row.noteButton.getButtonText(), midiNoteName (45));
    EXPECT_EQ ((int) b.engine.getState()["phraseNote2"], 45);
    // One report for the whole pick, counted from the value taken before the picker was opened.
    EXPECT_EQ (b.notifications, before + 1);
    closeNotePicker (picker);

    // Picked, then the panel destroyed before the commit: nothing is touched.
    const auto storedBefore = b.engine.getState()["phraseNote4"];
    b.panel->rows[4].noteButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = openNotePicker()) != nullptr; }));
    // Picks a note on the picker's own keyboard this time. The commit arrives later through the
    // message loop, which leaves room to destroy the panel first.
    picker->getKeyboardState().noteOn (1, 50, 1.0f);
    b.panel.reset();
    // Gives a late commit ample time to arrive, so the unchanged note below means that it was
    // dropped and not just delayed.
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (b.engine.getState()["phraseNote4"], storedBefore);
    if ((picker = openNotePicker()) != nullptr)
        closeNotePicker (picker);
}

// A row's play button previews at its own fixed strength, whatever the voice's
// speed; the whole-sentence switch wears the themed check-box look.
TEST (RobotPanel, PlayPreviewsAtSevenTenthsAndTheSwitchIsThemed)
{
    cmuDictionary().ensureLoaded();
    BoundRobot b;
    b.panel->tickNow();
    // Slower and faster voices must give the same preview strength. Without a rendered block
    // nothing takes up the request, so it can still be read after playing.
    for (const double voiceSpeed : {1.0, 2.5, 0.4})
    {
        b.panel->speed.setValue (voiceSpeed, juce::sendNotificationSync);
        auto& row = b.panel->rows[2];
        row.text = "good morning";
        row.onTextChanged ("good morning");
        row.onPlay();
        EXPECT_EQ (b.engine.phrases().pendingPreviewPhrase.load(), 2);
        EXPECT_FLOAT_EQ (b.engine.getPendingPreviewSpeed(), 0.7f) << voiceSpeed;
    }

    // Committing a phrase renders it again even when its text stayed the same,
    // so the spoken position starts at its first syllable.
    b.engine.phrases().syllableCounter[2].store (1);
    b.panel->rows[2].onTextChanged ("good morning");
    EXPECT_EQ (b.engine.phrases().syllableCounter[2].load(), 0);

    // Compares addresses: the switch must use the one shared dialog look, not a copy. The cast
    // brings both sides to the same pointer type.
    EXPECT_EQ (&b.panel->wholeSentence.getLookAndFeel(),
               static_cast<juce::LookAndFeel*> (&Virodad::ThemedDialog::getLookAndFeel()));
    b.panel->setSize (RobotPanel::panelWidth, 300);
    const auto image = paint (*b.panel);
    juce::File ("/tmp/shots/H").createDirectory();
    if (auto stream = juce::File ("/tmp/shots/H/robot-panel.png").createOutputStream())
    {
        stream->setPosition (0);
        stream->truncate();
        juce::PNGImageFormat().writeImageToStream (image, *stream);
    }
}

// Every caption, title and tooltip the panel shows comes from the translation
// table of the user's language.
TEST (RobotPanel, ItsTextsAreTranslated)
{
    // Installed before the panel is built, because its texts are looked up during construction.
    // JUCE takes ownership of the object, and the false keeps the lookup sensitive to case.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Vol\" = \"Lautst\"\n\"Pitch\" = \"Tonh\"\n\"FX\" = \"Effekte\"\n\"NOTE\" = \"Taste\"\n"
        "\"Output level of the instrument.\" = \"Ausgangspegel\"\n",
        false));
    BoundRobot b;
    const std::pair<const juce::Label*, const char*> labels[] = {
        {&b.panel->volLabel, "Lautst"}, {&b.panel->pitchLabel, "Tonh"}, {&b.panel->fxTitle, "Effekte"}, {&b.panel->noteHeader, "Taste"}};
    for (const auto& [label, shown] : labels)
        EXPECT_EQ (label->getText(), juce::String (shown));
    EXPECT_EQ (b.panel->output.getTooltip(), "Ausgangspegel");
    // Ends the replacement and deletes the table, so later tests see the original texts again.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
