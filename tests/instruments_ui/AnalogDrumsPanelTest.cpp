/*
 * Checks the drum panel and its voice strips against a real engine: how values read as text, which
 * edits reach the engine and how often they are reported, and what is painted. A strip passes its
 * edits to the panel, which writes them to the engine and raises one notification per edit;
 * changes made in the engine itself show after tickNow or refreshFromEngine. Presets are looked up
 * in the home folder while the fixture is being built, so a test that needs its own folder has to
 * create it first.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"

#include "instrumentpanels/common/NoteNames.h"
#include "PanelTestSupport.h"
#include "effects/eq/PresetFile.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/NeutralPanKnobColours.h"
#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

namespace
{
struct BoundDrums
{
    BoundDrums()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine->prepare (48000.0, 512);
        panel.setSize (AnalogDrumsPanel::panelWidth, 288);
        panel.onParametersChanged = [this] { ++notifications; };
        panel.bindEngine (engine.get());
    }
    PanelTest::HomeUnlessGiven home; // first: the engine reads "Init" there and the panel seeds it
    std::unique_ptr<AnalogDrumsEngine> engine = std::make_unique<AnalogDrumsEngine>();
    // Declared after the engine and the home folder, so it is destroyed before both of them.
    AnalogDrumsPanel panel;
    int notifications = 0;
};

using PanelTest::paint;
} // namespace

TEST (MidiNoteNames, FollowTheOctaveNumbering)
{
    // 60 / 12 is 5 whole octaves, and the lowest octave is -1, hence C4. Numbers outside 0 to 127
    // give "--".
    EXPECT_EQ (midiNoteName (60), "C4");
    EXPECT_EQ (midiNoteName (61), "C#4");
    EXPECT_EQ (midiNoteName (0), "C-1");
    EXPECT_EQ (midiNoteName (127), "G9");
    EXPECT_EQ (midiNoteName (128), "--");
    EXPECT_EQ (midiNoteName (-1), "--");
    // This setting is shared by the whole program and moves the names by an octave. It is put back
    // below because another test expects "G9" for note 127.
    Virodad::NoteNaming::setOctaveNumbering ("C3");
    EXPECT_EQ (midiNoteName (60), "C3");
    EXPECT_EQ (midiNoteName (0), "C-2");
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    EXPECT_EQ (drumKitPaletteColourAt (0.0f), juce::Colour (0xff2696ce));
    EXPECT_EQ (drumKitPaletteColourAt (1.0f), juce::Colour (0xffc910a5));
}

TEST (AnalogDrumsVoiceStrip, ValueTextsReadAndParseInTheirUnits)
{
    BoundDrums b;
    auto& kick = b.panel.strips[0];
    EXPECT_EQ (kick.decayKnob.getTextFromValue (0.5), "500.0 ms");
    EXPECT_EQ (kick.decayKnob.getTextFromValue (1.25), "1.250 s");
    EXPECT_NEAR (kick.decayKnob.getValueFromText ("250 ms"), 0.25, 1.0e-9);
    EXPECT_EQ (kick.levelKnob.getTextFromValue (0.0), "Silent");
    EXPECT_EQ (kick.levelKnob.getValueFromText ("-inf"), 0.0);
    // The knob holds linear gain and its text is in decibels: 10 ^ (-6 / 20) = 0.501. Zero gain
    // has no finite decibel value, hence "Silent" and "-inf".
    EXPECT_NEAR (kick.levelKnob.getValueFromText ("-6"), 0.501, 0.001);
    EXPECT_EQ (kick.panKnob.getTextFromValue (0.5), "Centre");
    EXPECT_EQ (kick.panKnob.getTextFromValue (0.25), "50.0% L");
    EXPECT_NEAR (kick.panKnob.getValueFromText ("100 R"), 1.0, 1.0e-9);
    // Pan runs from 0 to 1 with the centre at 0.5, so 30 percent left is 0.5 - 0.3 * 0.5 = 0.35.
    EXPECT_NEAR (kick.panKnob.getValueFromText ("30 L"), 0.35, 1.0e-9);
    kick.modelBox.setSelectedId (1, juce::dontSendNotification); // the kick's "Analog"
    // The same knob position reads differently by voice and model: 50 Hz for this kick model, a
    // bare 0-1 number for the snare.
    EXPECT_EQ (kick.pitchKnob.getTextFromValue (0.5), "50.0 Hz");
    EXPECT_EQ (b.panel.strips[1].pitchKnob.getTextFromValue (0.5), "0.500 (0-1)");
}

TEST (AnalogDrumsVoiceStrip, MuteIsAnEditSoloIsNotAndKnobsWriteTheVoice)
{
    BoundDrums b;
    auto& snare = b.panel.strips[1];
    snare.muteButton.triggerClick();
    // triggerClick just posts the click, so the dispatch loop has to run before the handler's
    // effect can be checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Voice 1 owns bit 1 of the mask, whose value is 2.
    EXPECT_EQ (b.engine->getKitSettings().muteMask & 2, 2);
    EXPECT_EQ (b.notifications, 1);
    snare.soloButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (b.engine->isVoiceSoloed (1));
    EXPECT_EQ (b.notifications, 1);
    snare.levelKnob.setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->voiceParams[1].gain, 0.3f);
    EXPECT_EQ (b.notifications, 2);
    // Both callbacks get numbers past the end: model 99 must be stored as the voice's last model
    // and note 200 as 127.
    snare.onModelChanged (1, 99);
    EXPECT_EQ (b.engine->voiceModel[1], AnalogDrums::modelCount (1) - 1);
    snare.onNoteChanged (1, 200);
    EXPECT_EQ (b.engine->voiceNote[1], 127);
    b.panel.tickNow();
    EXPECT_EQ (snare.noteButton.getButtonText(), "G9");
}

TEST (AnalogDrumsVoiceStrip, AStripShowsItsEqButtonAndAGreyPanKnobFromItsFirstPaint)
{
    ThemePalette::resetToDefaultsForTesting();
    AnalogDrumsVoiceStrip strip; // unbound, no callbacks yet
    strip.setSize (60, AnalogDrumsVoiceStrip::fullHeight);
    EXPECT_TRUE (strip.eqButton.isVisible());
    EXPECT_FALSE (strip.eqButton.getBounds().isEmpty());

    MappedKnob reference;
    reference.customColours = [] {}; // keeps the colours it is given
    applyNeutralPanKnobColours (reference);
    for (const auto id : {juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId, juce::Slider::thumbColourId})
        EXPECT_EQ (strip.panKnob.findColour (id), reference.findColour (id)) << id;
    // Pins the reference to its grey, so the comparison above cannot pass with two knobs sharing a
    // wrong colour.
    EXPECT_EQ (reference.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffcccccc));
    EXPECT_EQ (reference.findColour (juce::Slider::thumbColourId), juce::Colour (0xffcccccc).brighter (0.2f));
    EXPECT_NE (strip.decayKnob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffcccccc));
}

TEST (AnalogDrumsPanel, APreviewFlashesTheStripAndAMutedSlotDoesNot)
{
    BoundDrums b;
    auto& tom = b.panel.strips[2];
    EXPECT_EQ (tom.flashStartMs, 0.0);
    tom.onPreview (2);
    b.panel.tickNow();
    EXPECT_GT (tom.flashStartMs, 0.0);
    // Muting has to clear a running flash at once, with no tick in between, and later previews
    // must not start a new one.
    b.panel.setMuted (true);
    EXPECT_EQ (tom.flashStartMs, 0.0);
    tom.onPreview (2);
    b.panel.tickNow();
    EXPECT_EQ (tom.flashStartMs, 0.0);
    EXPECT_EQ (b.notifications, 0);
}

TEST (AnalogDrumsPanel, MasterControlsAndOutputTargetsReachTheEngine)
{
    BoundDrums b;
    b.panel.chorusKnob.setValue (0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine->chorusAmount, 0.4f);
    b.panel.outputSlider.getSlider().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (b.engine->masterVolume, 0.501f, 0.001f);
    // Target -1 is the instrument output, which the voice starts with, so adding 42 leaves it
    // routed to both.
    b.panel.toggleVoiceOutputTarget (0, 42);
    EXPECT_TRUE (b.panel.isVoiceRoutedTo (0, 42));
    EXPECT_TRUE (b.panel.isVoiceRoutedTo (0, -1));
    b.panel.toggleVoiceOutputTarget (0, -1);
    b.panel.toggleVoiceOutputTarget (0, 42); // the emptied list falls back to the instrument output
    EXPECT_FALSE (b.panel.isVoiceRoutedTo (0, 42));
    EXPECT_TRUE (b.panel.isVoiceRoutedTo (0, -1));
    // One each for the chorus, the output level and the three routing toggles.
    EXPECT_EQ (b.notifications, 5);

    // An outside change shows at the next refresh, and a gone engine is left alone.
    b.engine->masterCutoff = 800.0f;
    b.panel.refreshFromEngine();
    EXPECT_NEAR (b.panel.cutoffKnob.getValue(), 800.0, 1.0e-3);
    // The panel was bound through a raw pointer and is not told that the engine goes. Edits from
    // here on must neither touch it nor notify, so the count stays at 5.
    b.engine.reset();
    b.panel.resonanceKnob.setValue (3.0, juce::sendNotificationSync);
    b.panel.strips[0].muteButton.triggerClick();
    b.panel.toggleVoiceOutputTarget (0, 7);
    EXPECT_EQ (b.notifications, 5);
}

TEST (AnalogDrumsPanel, GoldenImagesFreshAndEdited)
{
    VirodadTest::TemporaryHome home; // the preset bar lists this test's presets only
    // Written before BoundDrums exists, because the preset is already looked up while the fixture
    // is being built.
    Virodad::writePresetFile ("analogdrums", "Init", "", juce::JSON::parse ("{}"));
    // Declared before the fixture so that it outlives the panel that uses it.
    CustomLookAndFeel look;
    BoundDrums b;
    b.panel.setLookAndFeel (&look);
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (b.panel), folder.getChildFile ("drumsPanelFresh.png")));
    b.panel.strips[1].levelKnob.setValue (0.3, juce::sendNotificationSync);
    b.panel.strips[3].decayKnob.setValue (1.2, juce::sendNotificationSync);
    b.panel.chorusKnob.setValue (0.6, juce::sendNotificationSync);
    auto kit = b.engine->getKitSettings();
    // Bit 4 mutes the fifth voice. This and the solo go straight to the engine, so the strips need
    // the tick below to show them.
    kit.muteMask = 1 << 4;
    b.engine->setKitSettings (kit);
    b.engine->setVoiceSoloed (6, true);
    b.panel.tickNow();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (b.panel), folder.getChildFile ("drumsPanelEdited.png")));
    b.panel.setLookAndFeel (nullptr);
}

TEST (AnalogDrumsPanel, AnUnnamedDrumMachineGetsInitOnceAndANamedOneIsLeftAlone)
{
    VirodadTest::TemporaryHome home;
    BoundDrums b;
    // writePresetFile returns an error text; an empty one means the file was written.
    ASSERT_EQ (Virodad::writePresetFile ("analogdrums", "Init", "", b.engine->getState()), "");
    b.panel.presetBar.loadSelectedPreset();
    b.engine->presetName = "Kit";
    b.panel.loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 0);
    // The empty name is what triggers the load, which sets the name to "Init" and counts as one
    // edit.
    b.engine->presetName = {};
    b.panel.loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
    EXPECT_EQ (b.engine->presetName, "Init");
    // Blank for the second time, but Init was already given once, so nothing loads and the count
    // stays at 1.
    b.engine->presetName = {};
    b.panel.loadInitPresetIfUnnamed();
    EXPECT_EQ (b.notifications, 1);
}

// The rack slot behind the kit draws its background: the panel adds only the
// nine lines between its strips, 2 px clear of the strip area's ends.
TEST (AnalogDrumsPanel, ThePanelPaintsOnlyTheLinesBetweenItsStrips)
{
    BoundDrums b; // 900 x 288: inset 892 x 280, strip area 860 wide from y 30 to 216
    const auto image = paint (b.panel);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "no background of its own";
    EXPECT_EQ (image.getPixelAt (2, 150).getAlpha(), 0);
    // (900 - 8 - 32) / 10 = 86, so line k stands at x = 4 + 86 * k, from 90 for the first to 778
    // for the ninth.
    const int stripWidth = (AnalogDrumsPanel::panelWidth - 8 - 32) / 10;
    for (int k = 1; k <= 9; ++k)
    {
        const int x = 4 + k * stripWidth;
        EXPECT_EQ (image.getPixelAt (x, 32), juce::Colour (0xff2a2d35)) << "line " << k;
        // 213 is the lowest row of a line: the strip area ends at 216, less the 2 px gap, less one
        // because rows count from 0.
        EXPECT_EQ (image.getPixelAt (x, 213), juce::Colour (0xff2a2d35)) << "line " << k;
        EXPECT_EQ (image.getPixelAt (x, 31).getAlpha(), 0) << "line " << k << " starts 2 px down";
    }
}

TEST (AnalogDrumsPanel, MasterKnobsTakeTheirRangeDefaultAndNameFromTheParameterRecords)
{
    namespace P = AnalogDrums::Parameters;
    // Left without an engine on purpose: ranges, defaults and names must be in place from
    // construction.
    AnalogDrumsPanel panel;
    const std::pair<MappedKnob*, const P::Parameter*> cases[] = {{&panel.cutoffKnob, &P::masterCutoff},
                                                                 {&panel.resonanceKnob, &P::masterReso},
                                                                 {&panel.chorusKnob, &P::chorus},
                                                                 {&panel.enhanceKnob, &P::maximize}};
    for (auto [knob, record] : cases)
    {
        SCOPED_TRACE (record->id);
        EXPECT_EQ (knob->getName(), juce::String (record->name));
        EXPECT_EQ (knob->parameterId, juce::String (record->id));
        EXPECT_DOUBLE_EQ (knob->getMinimum(), record->min);
        EXPECT_DOUBLE_EQ (knob->getMaximum(), record->max);
        EXPECT_DOUBLE_EQ (knob->getDoubleClickReturnValue(), record->defaultValue);
    }
}
