#include "effecteditors/Pan2DInternalEffect.h"
#include "effecteditors/Pan3DInternalEffect.h"
#include "effecteditors/JChorusInternalEffect.h"
#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/MicroShiftInternalEffect.h"
#include "effecteditors/ScratchInternalEffect.h"
#include "effecteditors/ViberInternalEffect.h"
#include "effecteditors/ArpeggiatorMidiEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/FilterInternalEffect.h"
#include "effects/editors/PanelControlValues.h"
#include "effects/processors/ArpeggiatorTables.h"
#include "effecteditors/LimiterInternalEffect.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effecteditors/MicroShiftInternalEffect.h"
#include "effecteditors/OverdriveInternalEffect.h"
#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/RandomMidiEffect.h"
#include "effecteditors/RandomScatterVisualizer.h"
#include "theme/ThemePalette.h"
#include "effecteditors/TapeInternalEffect.h"
#include "effecteditors/TubeInternalEffect.h"
#include "effecteditors/VinylInternalEffect.h"
#include "effecteditors/Reverb2InternalEffect.h"
#include "effecteditors/ReverbInternalEffect.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "widgets/MidiEffectPanels.h"
#include "widgets/RackSidebarComponent.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

#include "support/DesktopWindows.h"
#include "Screenshots.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
juce::var parsed (const char* json) { return juce::JSON::parse (json); }

bool shown (EditorControls& c, const char* name) { return c.find (name)->knob != nullptr ? c.find (name)->knob->isVisible() : c.find (name)->parts().front()->isVisible(); }
bool enabled (EditorControls& c, const char* name) { return c.find (name)->parts().front()->isEnabled(); }

struct Fixture : ::testing::Test
{
    void SetUp() override { VirodadTest::prepareDesktopForWindows(); }
};
using EditorRules = Fixture;

TEST_F (EditorRules, LimiterShowsEachEngineModesControls)
{
    struct Case
    {
        const char* state;
        int mode;
        std::vector<const char*> visible, hidden;
    };
    const Case cases[] = {
        {R"({"brickwall": true})", 2, {"Lookahead", "Release", "Makeup Gain", "Ceiling", "True Peak"}, {"Reduction", "Color", "Legacy"}},
        {R"({"optoVersion": 2})", 1, {"Reduction", "Color", "True Peak"}, {"Lookahead", "Release", "Legacy"}},
        {R"({"optoVersion": 1})", 0, {"Reduction", "Legacy"}, {"Color", "Lookahead", "True Peak"}},
    };
    for (const auto& c : cases)
    {
        LimiterInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 240);
        e.setState (parsed (c.state));
        EXPECT_EQ (e.engineMode(), c.mode) << c.state;
        for (auto* n : c.visible)
            EXPECT_TRUE (shown (e.getControls(), n)) << c.state << " " << n;
        for (auto* n : c.hidden)
            EXPECT_FALSE (shown (e.getControls(), n)) << c.state << " " << n;
    }
    // Leaving "Legacy" makes its button disappear.
    LimiterInternalEffect e;
    e.setState (parsed (R"({"optoVersion": 1})"));
    e.getControls().find ("Brick")->buttons[0]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (e.engineMode(), 2);
    EXPECT_FALSE (shown (e.getControls(), "Legacy"));
    EXPECT_TRUE ((bool) e.getState()["brickwall"]);
}

// "TP" is a button of its own: each click flips true-peak detection and its
// light shows the state; its Reset turns it back on, as the mode buttons'
// Reset goes back to Opto. Every change reaches the owner.
TEST_F (EditorRules, LimiterTruePeakButtonFlipsAndResetsOn)
{
    LimiterInternalEffect e;
    int reports = 0;
    e.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    auto* tp = dynamic_cast<Virodad::ThemedControls::OptionButton*> (e.getControls().find ("True Peak")->buttons.front().get());
    ASSERT_NE (tp, nullptr) << "TP is a themed option button";
    EXPECT_EQ (tp->getButtonText(), "TP");
    EXPECT_TRUE (tp->getToggleState()) << "a new limiter detects true peaks";
    for (const bool expected : {false, true, false})
    {
        tp->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ ((bool) e.getState()["truePeak"], expected);
        EXPECT_EQ (tp->getToggleState(), expected);
    }
    ASSERT_TRUE (tp->onReset != nullptr);
    tp->onReset();
    EXPECT_TRUE ((bool) e.getState()["truePeak"]);
    EXPECT_TRUE (tp->getToggleState());
    auto* brick = dynamic_cast<Virodad::ThemedControls::OptionButton*> (e.getControls().find ("Brick")->buttons.front().get());
    ASSERT_NE (brick, nullptr);
    brick->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_EQ (e.engineMode(), 2);
    brick->onReset();
    EXPECT_EQ (e.engineMode(), 1) << "a mode button's Reset is Opto";
    EXPECT_EQ (reports, 6);
}

// A mode change keeps the loudness: the makeup gain becomes the level-matched
// one (0..40 dB in 0.1 dB steps), on the slot's recent input when the panel is
// bound to a processor that heard some, else on the test signal; the change
// leaves as one whole state.
TEST_F (EditorRules, LimiterModeChangeMatchesTheLevel)
{
    LimiterEffectProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.setState (parsed (R"({"optoVersion": 2, "gain": 15})"));
    juce::AudioBuffer<float> block (2, 512);
    for (int b = 0; b < 120; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, 0.3f * std::sin (0.05f * (float) (i + 512 * b)));
        processor.applyPendingState();
        processor.processBlock (block);
    }
    for (const bool bound : {false, true})
    {
        LimiterInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 240);
        e.setState (parsed (R"({"optoVersion": 2, "gain": 15})"));
        if (bound)
            e.setBoundProcessor (&processor);
        std::vector<juce::var> sent;
        e.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
        const float expected = e.levelMatchedGain (2);
        e.getControls().find ("Brick")->buttons[0]->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ASSERT_EQ (sent.size(), 1u) << bound;
        const float gain = (float) sent[0]["gain"];
        EXPECT_FLOAT_EQ (gain, expected) << bound;
        EXPECT_GE (gain, 0.0f);
        EXPECT_LE (gain, 40.0f);
        EXPECT_NEAR (gain * 10.0f, std::round (gain * 10.0f), 1e-3f) << gain;
        EXPECT_DOUBLE_EQ (e.getControls().find ("Makeup Gain")->knob->getValue(), (double) gain);
        EXPECT_TRUE ((bool) sent[0]["brickwall"]);
    }
}

// Tape and Vinyl report "enabled" false as soon as the slot is muted; the
// editors that only mirror it carry it with their next edit.
TEST_F (EditorRules, MutingMirrorsEnabledAndOnlyTapeAndVinylReportIt)
{
    auto check = [] (AudioEditorPanel& e, bool reportsAtOnce, const char* knob) {
        std::vector<juce::var> sent;
        e.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
        e.setMuted (true);
        ASSERT_EQ (sent.size(), reportsAtOnce ? 1u : 0u) << e.getEffectTypeId();
        if (reportsAtOnce)
        {
            EXPECT_FALSE ((bool) sent.back()["enabled"]);
        }
        e.getControls().find (knob)->knob->setValue (e.getControls().find (knob)->knob->getMaximum(),
                                                     juce::sendNotificationSync);
        EXPECT_FALSE ((bool) sent.back()["enabled"]) << e.getEffectTypeId();
        e.setMuted (false);
        EXPECT_EQ (sent.size(), reportsAtOnce ? 3u : 1u) << e.getEffectTypeId();
        EXPECT_TRUE ((bool) e.getState()["enabled"]) << e.getEffectTypeId();
        // A chain bypass over the muted slot leaves "enabled" as it stands: nothing more is reported.
        e.setMuted (true);
        const auto reported = sent.size();
        e.setBypassed (true);
        e.setBypassed (false);
        EXPECT_EQ (sent.size(), reported) << e.getEffectTypeId() << ": refreshes that change nothing";
    };
    TapeInternalEffect tape;
    check (tape, true, "Wow");
    VinylInternalEffect vinyl;
    check (vinyl, true, "Dust");
    MicroShiftInternalEffect shift;
    check (shift, false, "Mix");
}

// The Viber's sweep is one of its controls: muting the slot disables it with
// the knobs, and unmuting gives it back.
TEST_F (EditorRules, MutingAViberDisablesItsSweepWithItsKnobs)
{
    ViberInternalEffect viber;
    ASSERT_TRUE (viber.sweep.isEnabled());
    viber.setMuted (true);
    EXPECT_FALSE (enabled (viber.getControls(), "Depth"));
    EXPECT_FALSE (viber.sweep.isEnabled());
    EditorTest::saveShot (viber, "viberMuted");
    viber.setMuted (false);
    EXPECT_TRUE (enabled (viber.getControls(), "Depth"));
    EXPECT_TRUE (viber.sweep.isEnabled());
}

TEST_F (EditorRules, ReverbExtraKnobFollowsTheMode)
{
    struct Case
    {
        int mode;
        bool visible;
        const char* caption;
    };
    for (const auto& c : {Case{0, false, ""}, Case{3, true, "Boing"}, Case{8, true, "Shimmer"}, Case{9, true, "Warp"}})
    {
        ReverbInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 240);
        auto* o = new juce::DynamicObject();
        o->setProperty ("mode", c.mode);
        o->setProperty ("warp", 0.2);
        o->setProperty ("shimmerAmount", 0.7);
        e.setState (juce::var (o));
        auto* extra = e.getControls().find ("Extra");
        EXPECT_EQ (extra->knob->isVisible(), c.visible) << c.mode;
        if (c.visible)
        {
            EXPECT_EQ (extra->label->getText(), c.caption) << c.mode;
            EXPECT_DOUBLE_EQ (extra->knob->getValue(), c.mode == 8 ? 70.0 : 20.0) << c.mode; // Boing and Warp: "warp"
        }
    }
}

// The knob captions of the editors built on the shared controls: the
// translated name, bold, 10 high.
TEST_F (EditorRules, KnobCaptionsAreTranslatedBoldAndTenHigh)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Room\" = \"Raum\"\n\"Drive\" = \"Antrieb\"\n", false));
    struct Restore
    {
        ~Restore() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
    } restore;
    ReverbInternalEffect reverb;
    TapeInternalEffect tape;
    LimiterInternalEffect limiter;
    OverdriveInternalEffect overdrive;
    for (auto* editor : std::initializer_list<AudioEditorPanel*> {&reverb, &tape, &limiter, &overdrive})
        for (const auto& control : editor->getControls().all())
            if (control->knob != nullptr && control->label != nullptr)
            {
                const auto& font = control->label->getFont();
                EXPECT_TRUE (font.isBold()) << control->name;
                EXPECT_FLOAT_EQ (font.getHeight(), 10.0f) << control->name;
            }
    EXPECT_EQ (reverb.getControls().find ("Room")->label->getText(), "Raum");
    EXPECT_EQ (reverb.getControls().find ("Wet")->label->getText(), "Wet");
}

// The reverb's read-out is the decay to -60 dB, freeze stretching it; the
// sweep line fades out as it crosses the plot.
TEST_F (EditorRules, ReverbReadOutNamesTheDecayWithFreezeAndTheSweepFades)
{
    struct Case
    {
        int mode;
        double room, freeze;
        const char* text;
    };
    for (const auto& c : {Case{0, 0.5, 0.0, "RT60~4.5s"}, Case{0, 0.5, 1.0, "RT60~2251s"}, Case{2, 0.1, 0.0, "RT60~600ms"},
                          Case{9, 1.0, 0.0, "RT60~15s"}, Case{1, 0.3, 0.5, "RT60~2.67s"}})
    {
        ReverbInternalEffect e;
        auto* o = new juce::DynamicObject();
        o->setProperty ("mode", c.mode);
        o->setProperty ("roomSize", c.room);
        o->setProperty ("freeze", c.freeze);
        o->setProperty ("stateVersion", 1); // the room size as it stands
        e.setState (juce::var (o));
        EXPECT_EQ (e.picture.view.decayLabel, c.text) << c.mode << " " << c.room << " " << c.freeze;
    }

    const juce::Rectangle<float> plot (10.0f, 20.0f, 100.0f, 50.0f);
    EXPECT_EQ (ReverbModeVisualizer::sweepLine (plot, 0.5f), juce::Rectangle<float> (58.5f, 20.0f, 3.0f, 50.0f));
    EXPECT_FALSE (ReverbModeVisualizer::sweepLine (plot, 0.955f).isEmpty());
    EXPECT_TRUE (ReverbModeVisualizer::sweepLine (plot, 0.96f).isEmpty()) << "faded out";

    // Painted in the accent over the curves: the column at the line changes, one beside it not.
    ReverbModeVisualizer picture;
    picture.setBounds (0, 0, 200, 80);
    const auto shot = [&] (float sweep)
    {
        picture.cyclePhase = sweep;
        return picture.createComponentSnapshot (picture.getLocalBounds());
    };
    const auto without = shot (0.99f), with = shot (0.5f);
    const int at = (int) (7.0f + 186.0f * 0.5f); // the plot: 7 px in at each side
    EXPECT_NE (with.getPixelAt (at, 30), without.getPixelAt (at, 30)) << "no sweep line";
    EXPECT_EQ (with.getPixelAt (at + 8, 30), without.getPixelAt (at + 8, 30));
}

// Overdrive and Tube stack their rows as drawn: the model row, a gap, the
// knobs in a row, a gap, and the curve taking the rest above a 4-px margin.
TEST_F (EditorRules, OverdriveAndTubeStackTheirRowsOverTheCurve)
{
    {
        OverdriveInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 280);
        auto& c = e.getControls();
        const auto combo = c.find ("Model")->combo->getBounds();
        const auto drive = c.find ("Drive")->label->getBounds(), gain = c.find ("Gain")->label->getBounds();
        EXPECT_EQ (combo.getHeight(), 22);
        EXPECT_EQ (c.find ("Model")->label->getBounds().getWidth(), 42);
        EXPECT_EQ (drive.getY(), combo.getBottom() + 6) << "the knob row 6 px under the model row";
        EXPECT_EQ (drive.getY(), gain.getY());
        EXPECT_EQ (drive.getHeight(), 12);
        const auto curve = e.curve.getBounds();
        EXPECT_EQ (curve.getY(), drive.getY() + 65 + 4) << "the curve is not under the knob row";
        EXPECT_EQ (curve.getX(), combo.getX() - 42 - 4);
    }
    {
        TubeInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 280);
        auto& c = e.getControls();
        const auto& buttons = c.find ("Model")->buttons;
        ASSERT_EQ (buttons.size(), 4u);
        const auto first = buttons[0]->getBounds(), second = buttons[1]->getBounds();
        EXPECT_EQ (first.getHeight(), 18);
        EXPECT_EQ (second.getX() - first.getRight(), 4) << "each button 2 px into its quarter";
        const auto drive = c.find ("Drive")->label->getBounds();
        EXPECT_EQ (drive.getY(), first.getY() - 3 + 2 + 20 + 4);
        EXPECT_EQ (e.curve.getY(), drive.getY() + 65 + 4);
        EXPECT_EQ (e.curve.getX(), first.getX() - 2);
    }
}

// The filter's three boxes share one row (the slope box narrow), the knobs
// sit under them with Resonance centred between Cutoff and Drive, and the
// curve takes the rest above a 4-px margin.
TEST_F (EditorRules, FilterBoxesOverTheKnobsOverTheCurve)
{
    for (const int height : {320, 260})
    {
        FilterInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), height);
        auto& c = e.getControls();
        const auto type = c.find ("Type"), slope = c.find ("Slope"), character = c.find ("Character");
        const auto typeLabel = type->label->getBounds(), typeBox = type->combo->getBounds();
        const int x = typeLabel.getX(), w = character->combo->getRight() - x;
        EXPECT_EQ (typeLabel.getHeight(), 10);
        EXPECT_EQ (typeBox.getY(), typeLabel.getBottom() + 2);
        EXPECT_EQ (typeBox.getHeight(), 20);
        const int slopeWidth = (18 * w - 144) / 100 + 6;
        EXPECT_EQ (typeBox.getWidth(), w - (w - 8) * 38 / 100 - slopeWidth - 8);
        EXPECT_EQ (slope->combo->getX(), typeBox.getRight() + 4);
        EXPECT_EQ (slope->combo->getWidth(), slopeWidth);
        EXPECT_EQ (character->combo->getX(), slope->combo->getRight() + 4);
        EXPECT_EQ (character->label->getY(), typeLabel.getY());

        const auto cutoff = c.find ("Cutoff"), resonance = c.find ("Resonance"), drive = c.find ("Drive");
        EXPECT_EQ (resonance->label->getText(), "Reso");
        const int cell = juce::jmin (w / 3, 60);
        const auto cutoffLabel = cutoff->label->getBounds();
        EXPECT_EQ (cutoffLabel.getY(), typeBox.getBottom() + 4) << "the knob row 4 px under the boxes";
        EXPECT_EQ (cutoffLabel, juce::Rectangle<int> (x, cutoffLabel.getY(), cell, 14));
        EXPECT_EQ (cutoff->knob->getBounds(), juce::Rectangle<int> (x, cutoffLabel.getBottom() + 2, 60, 60));
        EXPECT_EQ (drive->label->getBounds(), cutoffLabel.withX (x + w - cell));
        EXPECT_EQ (resonance->label->getBounds(), cutoffLabel.withX (x + cell + (w - 3 * cell) / 2));
        EXPECT_EQ (e.response.getBounds(),
                   juce::Rectangle<int> (x, cutoffLabel.getY() + 76 + 4, w, e.response.getHeight()));
        EXPECT_EQ (e.response.getBottom(), e.getHeight() - 4 - 4) << "4 px above the body's own 4-px margin";
    }
}

// The bitcrusher's knobs sit in two rows of halves with their short names,
// the switch under them and the display in the rest; the rate knob turns
// smoothly, not in whole hertz.
TEST_F (EditorRules, BitcrusherRowsOfHalvesOverTheDisplay)
{
    BitcrusherInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& c = e.getControls();
    const auto bits = c.find ("Bit Depth"), rate = c.find ("Sample Rate"), noise = c.find ("Noise");
    EXPECT_EQ (bits->label->getText(), "Bits");
    EXPECT_EQ (rate->label->getText(), "Rate");
    EXPECT_EQ (bits->label->getY(), rate->label->getY());
    EXPECT_EQ (bits->label->getHeight(), 12);
    EXPECT_EQ (noise->label->getY(), bits->label->getY() + 65 + 4);
    const auto toggle = c.find ("Prevent Aliasing")->toggle->getBounds();
    EXPECT_EQ (toggle.getY(), noise->label->getY() + 65 + 4);
    EXPECT_EQ (toggle.getHeight(), 16);
    const auto display = e.display.getBounds();
    EXPECT_EQ (display.getY(), toggle.getBottom() + 2);
    EXPECT_EQ (display.getX(), toggle.getX());
    EXPECT_EQ (display.getWidth(), toggle.getWidth());
    EXPECT_GT (display.getHeight(), 60) << "the display keeps the rest of a full-height panel";
    rate->knob->setValue (5000.4, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (rate->knob->getValue(), 5000.4);
    // Equal turns for equal ratios: the middle of the travel is the geometric mean.
    EXPECT_NEAR (rate->knob->proportionOfLengthToValue (0.5), std::sqrt (1000.0 * 48000.0), 1e-6);
    EXPECT_NEAR (rate->knob->valueToProportionOfLength (PanelControlValues::skewedValue (1000.0, 48000.0, 0.25)), 0.25, 1e-12);
    EditorTest::saveShot (e, "rules_bitcrusher");
}

// The bitcrusher's picture: a themed panel 4 px inside its bounds (nothing
// drawn in the margin) with a faint centre line across it; a refresh with the
// values it already shows paints nothing.
TEST_F (EditorRules, BitcrusherDisplayDrawsAnInsetPanelWithACentreLine)
{
    BitcrusherDisplay d;
    d.setBounds (0, 0, 120, 80);
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
    }
    for (const auto& at : {juce::Point<int> (1, 1), {2, 40}, {118, 40}, {60, 78}})
        EXPECT_EQ (image.getPixelAt (at.x, at.y).getAlpha(), 0) << at.toString() << " lies in the 4-px margin";
    EXPECT_GT (image.getPixelAt (10, 10).getAlpha(), 100) << "the panel fills the inset rectangle";
    // The centre line at 0.3 alpha sits on the middle row where the waves leave it.
    const auto line = ThemePalette::instance().app.visualizer.centerLine;
    const auto panel = image.getPixelAt (30, 44), onLine = image.getPixelAt (30, 40);
    EXPECT_NE (onLine, panel) << "the centre row differs from the panel";
    EXPECT_NEAR (onLine.getRed(), panel.getRed() + (line.getRed() - panel.getRed()) * 0.3f, 24.0f);
    EXPECT_FALSE (d.setTargets (8.0f, 5000.0f, 0.0f, 0.0f, false)) << "the values a new display shows";
    EXPECT_EQ (d.view.label, "8bit 5000 Hz");
    EXPECT_TRUE (d.setTargets (4.0f, 22050.0f, 0.0f, 0.0f, false));
    EXPECT_EQ (d.view.label, "4bit 22.1k");
    EditorTest::saveShot (image, "bitcrusher_display");
}

// The 2D pan's picture follows the knobs' effective values: modulation moves
// it while the editor's state stays.
TEST_F (EditorRules, Pan2DPictureFollowsModulation)
{
    Pan2DInternalEffect pan;
    pan.setBounds (0, 0, 213, 320);
    auto& c = pan.getControls();
    c.find ("Depth")->knob->showParameterDisplayValue (0.25f);
    c.find ("Roundness")->knob->showParameterDisplayValue (0.75f);
    c.find ("Phase")->knob->showParameterDisplayValue (0.5f);
    EXPECT_NEAR (pan.picture.shown.spread, 0.25f, 0.01f);
    EXPECT_NEAR (pan.picture.shown.roundness, 0.75f, 0.01f);
    EXPECT_NEAR (pan.picture.shown.offset, 0.5f, 0.01f);
    EXPECT_NEAR ((double) pan.getState()["spread"], 1.0, 1e-6) << "the state keeps the saved depth";
}

// The mode buttons are themed option buttons whose Reset is Pan, reported
// like a click; the knob captions are bold; the picture's clock entry is
// thinned with the other animations.
TEST_F (EditorRules, Pan2DModeButtonsResetToPanAndTheCaptionsAreBold)
{
    Pan2DInternalEffect pan;
    pan.setBounds (0, 0, 213, 320);
    int reports = 0;
    pan.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    auto& c = pan.getControls();
    const auto& modes = c.find ("Mode")->buttons;
    ASSERT_EQ (modes.size(), 2u);
    auto* panButton = dynamic_cast<Virodad::ThemedControls::OptionButton*> (modes[0].get());
    auto* tremolo = dynamic_cast<Virodad::ThemedControls::OptionButton*> (modes[1].get());
    ASSERT_NE (panButton, nullptr) << "Pan is a themed option button";
    ASSERT_NE (tremolo, nullptr) << "Tremolo is a themed option button";
    tremolo->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_EQ ((int) pan.getState()["mode"], 1);
    for (auto* button : {tremolo, panButton})
    {
        pan.setState (parsed (R"({"mode": 1})"));
        ASSERT_TRUE (button->onReset != nullptr);
        button->onReset();
        EXPECT_EQ ((int) pan.getState()["mode"], 0) << button->getButtonText();
        EXPECT_TRUE (panButton->getToggleState());
        EXPECT_FALSE (tremolo->getToggleState());
    }
    EXPECT_EQ (reports, 3);

    for (const auto& [name, text] : {std::pair{"Depth", "Depth"}, {"Speed", "Speed"}, {"Roundness", "Shape"}, {"Phase", "Phase"}})
    {
        const auto& label = *c.find (name)->label;
        EXPECT_EQ (label.getText(), text);
        EXPECT_TRUE (label.getFont().isBold()) << name;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.0f) << name;
    }
}

// The 2D pan, J-Chorus, bitcrusher, micro-shift and 3D pan pictures run on
// divided clock entries: the load governor's divider thins them like the other animations.
TEST_F (EditorRules, PanChorusCrusherAndShiftPicturesAreThinnedByTheAnimationDivider)
{
    const int divider = Virodad::animationDivider.exchange (2);
    // The clock exists first: a timer started without one runs on its own.
    Virodad::UiFrameClock clock;
    const auto ticksOver8Frames = [&clock] (auto& editor, const EditorVisualizer& picture)
    {
        juce::Component window;
        window.setBounds (0, 0, 300, 400);
        editor.setBounds (0, 0, editor.getWidth(), 320);
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
        const int before = picture.getTickWorkCount();
        static double now = 0.0;
        for (int i = 0; i <= 8; ++i)
            clock.tick (now += 40.0);
        window.removeFromDesktop();
        window.removeChildComponent (&editor);
        return picture.getTickWorkCount() - before;
    };
    {
        Pan2DInternalEffect pan;
        EXPECT_EQ (ticksOver8Frames (pan, pan.picture), 4) << "2D pan: every second due run of eight";
    }
    {
        JChorusInternalEffect chorus;
        EXPECT_EQ (ticksOver8Frames (chorus, chorus.voices), 4) << "J-Chorus: every second due run of eight";
    }
    {
        // Its own 20 Hz animation: each run moves the sources along the path.
        Pan3DInternalEffect pan3d;
        juce::Component window;
        window.setBounds (0, 0, 400, 400);
        pan3d.setBounds (0, 0, pan3d.getWidth(), 320);
        window.addAndMakeVisible (pan3d);
        window.addToDesktop (0);
        window.setVisible (true);
        static double now = 10000.0;
        int moves = 0;
        for (int i = 0; i <= 8; ++i)
        {
            const float before = pan3d.getOrbitAngle();
            juce::Thread::sleep (2); // the step is measured in real time
            clock.tick (now += 50.0);
            moves += pan3d.getOrbitAngle() != before ? 1 : 0;
        }
        window.removeFromDesktop();
        window.removeChildComponent (&pan3d);
        EXPECT_EQ (moves, 4) << "3D pan: every second due run of eight";
    }
    {
        BitcrusherInternalEffect crusher;
        EXPECT_EQ (ticksOver8Frames (crusher, crusher.display), 4) << "bitcrusher: every second due run of eight";
    }
    {
        MicroShiftInternalEffect shift;
        EXPECT_EQ (ticksOver8Frames (shift, shift.picture), 4) << "micro-shift: every second due run of eight";
    }
    Virodad::animationDivider = divider;
}

// The tempo-synced division box is the shared sync combo: the twelve note
// values, "1/2" as its reset item, and the old code 3 shown as one bar.
TEST_F (EditorRules, TheDivisionBoxIsTheSharedSyncCombo)
{
    Pan2DInternalEffect pan;
    pan.setBounds (0, 0, 213, 320);
    auto* control = pan.getControls().find ("Division");
    ASSERT_NE (control, nullptr);
    auto* box = dynamic_cast<Virodad::ThemedControls::MappedComboBox*> (control->combo.get());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 12);
    EXPECT_EQ (box->defaultItemId, 8);
    EXPECT_EQ (box->getTooltip(), "The note value one cycle lasts while Sync is on.");
    pan.setState (parsed (R"({"tempoSync": true, "syncDivision": 3})"));
    EXPECT_EQ (box->getText(), "1 bar");
    pan.setState (parsed (R"({"tempoSync": true, "syncDivision": 5})"));
    EXPECT_EQ (box->getText(), "1/2") << "an unknown code";
}

// Modulating a knob (the engine's value, not an edit) moves the tape and
// vinyl pictures and the Aero picture, while the editors' states stay.
TEST_F (EditorRules, TapeVinylAndAeroPicturesFollowModulation)
{
    const auto showing = [] (juce::Component& c) {
        c.setBounds (0, 0, 260, 320);
        c.addToDesktop (0);
        c.setVisible (true);
    };
    TapeInternalEffect tape;
    showing (tape);
    tape.getControls().find ("Drive")->knob->showParameterDisplayValue (0.9f);
    for (int i = 0; i < 120; ++i)
        tape.picture.tick();
    EXPECT_NEAR (tape.picture.shown.drive, 0.9f, 0.01f);
    EXPECT_NEAR ((double) tape.getState()["drive"], 0.2, 1e-6);

    VinylInternalEffect vinyl;
    showing (vinyl);
    vinyl.getControls().find ("Dust")->knob->showParameterDisplayValue (0.8f);
    for (int i = 0; i < 120; ++i)
        vinyl.record3d.tick();
    EXPECT_NEAR (vinyl.record3d.shown.dust, 0.8f, 0.01f);
    EXPECT_NEAR ((double) vinyl.getState()["dust"], 0.3, 1e-6);

    Reverb2InternalEffect aero;
    const float before = aero.picture.view.decay;
    auto* decay = aero.getControls().find (Reverb2InternalEffect::slotName (1))->knob.get();
    decay->showParameterDisplayValue (decay->getValue() / 100.0 > 0.5 ? 0.05f : 0.95f);
    EXPECT_NE (aero.picture.view.decay, before) << "the Aero picture follows the Decay knob's modulation";
    EXPECT_EQ (aero.getState()["decay"], Reverb2State::fromVar (aero.getDefaultState()).toVar()["decay"]);
    // The picture's motion: the shimmer, or the JPverb's modulation depth; its speed 1; rings outside the shimmer tank.
    for (const auto& [mode, motion, rings] : {std::tuple {0, 0.7, false}, std::tuple {1, 0.25, true}, std::tuple {2, 0.7, true}})
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("mode", mode);
        o->setProperty ("shimmer", 0.7);
        o->setProperty ("jpModDepth", 0.25);
        o->setProperty ("mix", 0.1);
        aero.setState (juce::var (o));
        EXPECT_NEAR (aero.picture.view.amplitude, motion, 1e-6) << mode;
        EXPECT_EQ (aero.picture.view.speed, 1.0f) << mode;
        EXPECT_EQ (aero.picture.view.ringStyle, rings) << mode;
    }
}

// The tape panel: type row, two rows of three knobs, the picture under them.
TEST_F (EditorRules, TapeRowsOfThreeOverThePicture)
{
    TapeInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& c = e.getControls();
    const auto combo = c.find ("Type")->combo->getBounds();
    EXPECT_EQ (combo.getHeight(), 20);
    EXPECT_EQ (c.find ("Type")->label->getWidth(), 36);
    const auto wow = c.find ("Wow")->label->getBounds(), drive = c.find ("Drive")->label->getBounds();
    const auto tone = c.find ("Tone")->label->getBounds();
    EXPECT_EQ (wow.getY(), combo.getBottom() + 2);
    EXPECT_EQ (wow.getY(), drive.getY());
    EXPECT_EQ (wow.getHeight(), 14);
    EXPECT_EQ (tone.getY(), wow.getY() + 70);
    const auto picture = e.picture.getBounds();
    EXPECT_EQ (picture.getY(), tone.getY() + 70 + 2);
    EXPECT_EQ (picture.getX(), combo.getX() - 36 - 2 + 2);
    EXPECT_GT (picture.getHeight(), 40);
    EditorTest::saveShot (e, "rules_tape");
}

// The reverb panel: the mode row and two knob rows from the top, the second
// in quarters when the mode has its extra knob, the decay picture at the bottom.
TEST_F (EditorRules, ReverbRowsFromTheTopAndThePictureAtTheBottom)
{
    for (const int mode : {0, 3})
    {
        ReverbInternalEffect e;
        auto* o = new juce::DynamicObject();
        o->setProperty ("mode", mode);
        e.setState (juce::var (o));
        e.setBounds (0, 0, e.getPanelWidth(), 320);
        auto& c = e.getControls();
        const auto combo = c.find ("Mode")->combo->getBounds();
        EXPECT_EQ (c.find ("Mode")->label->getWidth(), 44);
        const auto room = c.find ("Room")->label->getBounds(), wet = c.find ("Wet")->label->getBounds();
        EXPECT_EQ (room.getY(), combo.getBottom() + 8);
        EXPECT_EQ (room.getHeight(), 10);
        EXPECT_EQ (wet.getY(), room.getY() + 82 + 4 - 5);
        const auto dry = c.find ("Dry")->label->getBounds();
        EXPECT_EQ (dry.getX() - wet.getX(), (e.getControls().find ("Room")->label->getWidth()) * 3 / (mode == 3 ? 4 : 3))
            << "cells of a third, or a quarter with the extra knob";
        const auto picture = e.picture.getBounds();
        EXPECT_EQ (picture.getHeight(), 76);
        EXPECT_EQ (picture.getBottom(), e.getHeight() - (e.getHeight() - picture.getBottom()));
        EXPECT_GT (picture.getY(), wet.getY() + 60) << "the picture is not below the knobs";
        EditorTest::saveShot (e, "rules_reverb_" + juce::String (mode));
    }
}

// The limiter's engine buttons sit on top (thirds in the legacy mode, TP at
// the right otherwise), the mode's knobs in one row under them, the curve below.
TEST_F (EditorRules, LimiterButtonsOverTheModesKnobsOverTheCurve)
{
    struct Case
    {
        bool brickwall;
        int optoVersion;
        std::vector<const char*> knobs;
    };
    for (const auto& m : {Case{false, 1, {"Reduction", "Makeup Gain", "Ceiling"}},
                          Case{false, 2, {"Reduction", "Makeup Gain", "Ceiling", "Color"}},
                          Case{true, 2, {"Makeup Gain", "Ceiling", "Lookahead", "Release"}}})
    {
        LimiterInternalEffect e;
        auto* o = new juce::DynamicObject();
        o->setProperty ("brickwall", m.brickwall);
        o->setProperty ("optoVersion", m.optoVersion);
        e.setState (juce::var (o));
        e.setBounds (0, 0, e.getPanelWidth(), 320);
        auto& c = e.getControls();
        SCOPED_TRACE (e.engineMode());
        const auto opto = c.find ("Opto")->buttons.front()->getBounds();
        const auto brick = c.find ("Brick")->buttons.front()->getBounds();
        EXPECT_EQ (opto.getY(), brick.getY());
        EXPECT_EQ (opto.getHeight(), 20);
        if (e.engineMode() != 0)
        {
            const auto tp = c.find ("True Peak")->buttons.front()->getBounds();
            EXPECT_GT (tp.getX(), brick.getRight()) << "TP is not at the right";
            EXPECT_EQ (tp.getWidth(), 36);
            EXPECT_EQ (tp.getRight(), opto.getX() + e.curve.getWidth() + 12) << "TP ends at the body's right edge";
        }
        int left = -1;
        for (const auto* name : m.knobs)
        {
            const auto label = c.find (name)->label->getBounds();
            EXPECT_EQ (label.getY(), opto.getBottom() + 4) << name;
            EXPECT_GT (label.getX(), left) << name;
            left = label.getX();
        }
        EXPECT_EQ (e.curve.getY(), opto.getBottom() + 4 + 84 + 6);
    }
}

// A new arpeggiator panel stands in its own blue at 200 x 320.
TEST_F (EditorRules, TheArpeggiatorStartsBlueAtItsOwnSize)
{
    ArpeggiatorMidiEffect e;
    EXPECT_EQ (e.accentColour, juce::Colour (0xff44aaff));
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 200, 320));
}

// A new humanizer panel stands in its own amber at 270 x 320, its section titles in white.
TEST_F (EditorRules, TheHumanizerStartsAmberAtItsOwnSize)
{
    HumanizerMidiEffect e;
    EXPECT_EQ (e.accentColour, juce::Colour (0xffcc8844));
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 270, 320));
    int titles = 0;
    for (auto* child : e.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr
            && juce::StringArray ({"Timing", "Velocity", "Length"}).contains (label->getText()))
        {
            ++titles;
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white) << label->getText();
        }
    EXPECT_EQ (titles, 3);
}

// Each new panel has its own starting size, before a slot host lays it out.
TEST_F (EditorRules, NewPanelsStartAtTheirOwnSizes)
{
    const auto size = [] (juce::Component&& c) { return c.getBounds(); };
    EXPECT_EQ (size (Pan2DInternalEffect()), juce::Rectangle<int> (0, 0, 213, 320)) << "2D pan";
    EXPECT_EQ (size (Pan3DInternalEffect()), juce::Rectangle<int> (0, 0, 365, 320)) << "3D pan";
    EXPECT_EQ (size (ScratchInternalEffect()), juce::Rectangle<int> (0, 0, 320, 320)) << "scratch";
    EXPECT_EQ (size (ViberInternalEffect()), juce::Rectangle<int> (0, 0, 166, 320)) << "viber";
    EXPECT_EQ (size (VelocityCurveMidiEffect()), juce::Rectangle<int> (0, 0, 290, 320)) << "velocity curve";
}

// The velocity-curve panel stands in its own teal.
TEST_F (EditorRules, TheVelocityCurvePanelIsTeal)
{
    VelocityCurveMidiEffect e;
    EXPECT_EQ (e.accentColour, juce::Colour (0xff33bcd6));
}

TEST_F (EditorRules, ArpModeHasNoSayUnderAChordPattern)
{
    ArpeggiatorMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    auto& c = e.getControls();
    int chord = -1, arp = -1;
    for (int g = 1; g <= 36; ++g)
    {
        e.setState (parsed (("{\"groove\": " + juce::String (g) + "}").toRawUTF8()));
        (e.grooveIsChordPattern() ? chord : arp) = g;
    }
    ASSERT_GT (chord, 0);
    ASSERT_GT (arp, 0);
    for (auto [g, on] : {std::pair{0, true}, std::pair{chord, false}, std::pair{arp, true}})
    {
        c.find ("Pattern")->combo->setSelectedId (g + 1, juce::sendNotificationSync);
        EXPECT_EQ (enabled (c, "Mode"), on) << g;
    }
    // The rate knob reads milliseconds free and a division synced.
    e.setState (parsed (R"({"tempoSync": false, "rateMs": 250})"));
    EXPECT_DOUBLE_EQ (c.find ("Arp Rate")->knob->getValue(), 250.0);
    EXPECT_EQ (c.find ("Arp Rate")->knob->getTextFromValue (250.0), "250 ms");
    e.setState (parsed (R"({"tempoSync": true, "syncDivision": 5})"));
    EXPECT_DOUBLE_EQ (c.find ("Arp Rate")->knob->getValue(), 5.0);
    EXPECT_DOUBLE_EQ (c.find ("Arp Rate")->knob->getMaximum(), 7.0);
}

// The free rate is a millisecond knob: a whole second reads "1 s", a typed
// time in seconds is taken as such; synced it reads the division's name.
TEST_F (EditorRules, TheFreeArpRateReadsAndTakesItsTimeUnits)
{
    ArpeggiatorMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& rate = *e.getControls().find ("Arp Rate")->knob;
    e.setState (parsed (R"({"tempoSync": false, "rateMs": 1000})"));
    EXPECT_EQ (rate.getTextFromValue (1000.0), "1 s");
    EXPECT_EQ (rate.getTextFromValue (150.0), "150 ms");
    EXPECT_DOUBLE_EQ (rate.getValueFromText ("0.5 s"), 500.0);
    EditorTest::saveShot (e, "arp_free_rate");
    e.setState (parsed (R"({"tempoSync": false, "rateMs": 150})"));
    EXPECT_DOUBLE_EQ (rate.getValueFromText ("200"), 200.0) << "a bare number in the unit shown";
    e.setState (parsed (R"({"tempoSync": true, "syncDivision": 3})"));
    EXPECT_EQ (rate.getTextFromValue (3.0), "1/8");
    EXPECT_EQ (rate.getTextValueSuffix(), "");
    // A rest of a pattern holds no factors.
    const auto* gate = arpGrooveTemplate (1);
    ASSERT_NE (gate, nullptr);
    EXPECT_FALSE (gate->steps[2].on);
    EXPECT_EQ (gate->steps[2].velocityScale, 0.0f);
    EXPECT_EQ (gate->steps[2].gateScale, 0.0f);
}

TEST_F (EditorRules, AChosenArpPatternBringsItsOwnDivisionSynced)
{
    ArpeggiatorMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    auto& c = e.getControls();
    int published = 0;
    e.onStateChanged = [&] (const juce::var&) { ++published; };
    for (const int g : {1, 17, 36})
    {
        e.setState (parsed (R"({"tempoSync": false, "rateMs": 250, "syncDivision": 0})"));
        c.find ("Pattern")->combo->setSelectedId (g + 1, juce::sendNotificationSync);
        const auto state = e.getState();
        EXPECT_EQ ((int) state["groove"], g);
        EXPECT_TRUE ((bool) state["tempoSync"]) << g;
        EXPECT_EQ ((int) state["syncDivision"], arpGrooveTemplate (g)->suggestedDivision) << g;
        EXPECT_EQ (c.find ("Arp Rate")->knob->getTextFromValue ((double) (int) state["syncDivision"]),
                   PanelControlValues::arpSyncedRateText (arpGrooveTemplate (g)->suggestedDivision));
    }
    // "Off" leaves the rate as it was.
    e.setState (parsed (R"({"groove": 3, "tempoSync": false, "rateMs": 250})"));
    c.find ("Pattern")->combo->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) e.getState()["tempoSync"]);
    EXPECT_DOUBLE_EQ ((double) e.getState()["rateMs"], 250.0);
    EXPECT_GE (published, 4);
}

// The arpeggiator's Sync is the themed switch: a controller link turns it on
// and off like a click, and the rate knob changes mode with it.
TEST_F (EditorRules, TheArpSyncSwitchIsThemedAndAControllerFlipsIt)
{
    ArpeggiatorMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& c = e.getControls();
    auto* sync = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (c.find ("Sync")->toggle.get());
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->getButtonText(), "Sync");
    std::vector<juce::var> sent;
    e.onStateChanged = [&sent] (const juce::var& v) { sent.push_back (v); };
    for (const bool on : {false, true})
    {
        sync->setValueFromMapping (on ? 1.0 : 0.0, on ? 1.0 : 0.0, true);
        ASSERT_FALSE (sent.empty()) << on;
        EXPECT_EQ ((bool) sent.back()["tempoSync"], on);
        EXPECT_DOUBLE_EQ (c.find ("Arp Rate")->knob->getMaximum(), on ? 7.0 : 1000.0) << on;
        EXPECT_EQ (c.find ("Arp Rate")->knob->getTextFromValue (c.find ("Arp Rate")->knob->getValue()), on ? "1/8" : "150 ms");
    }
    EditorTest::saveShot (e, "arp_sync");
}

juce::Button* buttonNamed (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
        if (auto* found = buttonNamed (*child, text))
            return found;
    }
    return nullptr;
}

TEST_F (EditorRules, PitchStepButtonsStopAtTheModesLimits)
{
    struct Case
    {
        const char* state;
        const char *button, *key;
        int want;
    };
    const Case cases[] = {
        {R"({"mode": 0, "semitones": 120})", "+Oct", "semitones", 128},
        {R"({"mode": 0, "semitones": -120})", "-Oct", "semitones", -128},
        {R"({"mode": 0, "semitones": 5})", "+Oct", "semitones", 17},
        {R"({"mode": 1, "scaleDegrees": -28})", "-7deg", "scaleDegrees", -30},
        {R"({"mode": 1, "scaleDegrees": 25})", "+7deg", "scaleDegrees", 30},
    };
    for (const auto& c : cases)
    {
        PitchMidiEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 200);
        int published = 0;
        e.onStateChanged = [&] (const juce::var&) { ++published; };
        e.setState (parsed (c.state));
        auto* b = buttonNamed (e, c.button);
        ASSERT_NE (b, nullptr) << c.state;
        b->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ ((int) e.getState()[c.key], c.want) << c.state;
        EXPECT_EQ (published, 1) << c.state;
    }
}

// The read-out names the amount of the active mode, and follows the step
// buttons and a mode change at once.
TEST_F (EditorRules, PitchReadoutNamesTheAmountInTheModesUnit)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"mode": 0, "semitones": 0, "scaleDegrees": 4})", "Unison"},
        {R"({"mode": 0, "semitones": 12})", "+1 oct"},
        {R"({"mode": 0, "semitones": -24})", "-2 oct"},
        {R"({"mode": 0, "semitones": 13})", "+13 st"},
        {R"({"mode": 0, "semitones": -7})", "-7 st"},
        {R"({"mode": 1, "scaleDegrees": 3, "semitones": 12})", "+3 deg"},
        {R"({"mode": 1, "scaleDegrees": -7})", "-7 deg"},
        {R"({"mode": 1, "scaleDegrees": 0, "semitones": 5})", "Unison"},
    };
    for (const auto& [state, want] : cases)
    {
        PitchMidiEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 320);
        e.setState (parsed (state));
        EXPECT_EQ (e.getReadout().getText(), juce::String (want)) << state;
        EXPECT_TRUE (e.getReadout().isVisible()) << state;
        EXPECT_GE (e.getReadout().getHeight(), 14) << state;
    }

    PitchMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    e.setState (parsed (R"({"mode": 0, "semitones": 5})"));
    buttonNamed (e, "+Oct")->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (e.getReadout().getText(), "+17 st");
    e.getControls().find ("Mode")->combo->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (e.getReadout().getText(), "Unison") << "the degrees stored for the other mode";
}

TEST_F (EditorRules, RandomIntervalCountsDegreesWhileScaleIsOn)
{
    RandomMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    auto* interval = e.getControls().find ("Interval");
    ASSERT_NE (interval, nullptr);
    e.setState (parsed (R"({"probability": 25, "interval": 7, "scaleMode": true})"));
    EXPECT_EQ (interval->knob->getTextValueSuffix(), " deg");
    e.setState (parsed (R"({"probability": 25, "interval": 7, "scaleMode": false})"));
    EXPECT_EQ (interval->knob->getTextValueSuffix(), " st");
    e.getControls().find ("Scale")->toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (interval->knob->getTextValueSuffix(), " deg") << "the toggle changes it at once";
}

// Both panels come at their own size; switching the Pitch mode hands the
// Transpose knob to the new mode's parameter at once, before the state returns.
TEST_F (EditorRules, PitchAndRandomPanelsSizeAndTheTransposeKnobsParameter)
{
    PitchMidiEffect pitch;
    RandomMidiEffect random;
    EXPECT_EQ (pitch.getBounds(), juce::Rectangle<int> (0, 0, 160, 320));
    EXPECT_EQ (random.getBounds(), juce::Rectangle<int> (0, 0, 116, 320));
    auto& c = pitch.getControls();
    auto* knob = c.find ("Transpose")->knob.get();
    EXPECT_EQ (knob->parameterId, "amount");
    c.find ("Mode")->combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (knob->parameterId, "scaleDegrees");
    c.find ("Mode")->combo->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (knob->parameterId, "amount");
}

// Below their least heights the Pitch and Random panels keep their
// controls and drop the preview; an edit does not bring it back.
TEST_F (EditorRules, PitchAndRandomPreviewsNeedTheirRoom)
{
    PitchMidiEffect pitch;
    RandomMidiEffect random;
    const struct
    {
        MidiEditorPanel& panel;
        juce::Component& preview;
        int least;
        const char* knob;
    } cases[] = {{pitch, pitch.getPreview(), PitchMidiEffect::previewRoomHeight + 6, "Transpose"},
                 {random, random.getPreview(), RandomMidiEffect::previewRoomHeight + 6, "Probability"}};
    // The content runs from 2 px below the panel's top to 4 px above its bottom.
    for (const auto& c : cases)
    {
        const auto name = c.panel.getEffectTypeId();
        c.panel.setBounds (0, 0, c.panel.getPanelWidth(), c.least);
        EXPECT_TRUE (c.preview.isVisible()) << name;
        EXPECT_EQ (c.preview.getBottom(), c.panel.getHeight() - 4 - 4) << name << ": 4 px above the content's bottom";
        c.panel.setBounds (0, 0, c.panel.getPanelWidth(), c.least - 1);
        EXPECT_FALSE (c.preview.isVisible()) << name;
        auto* knob = c.panel.getControls().find (c.knob)->knob.get();
        knob->setValue (knob->getValue() + 3.0, juce::sendNotificationSync);
        EXPECT_FALSE (c.preview.isVisible()) << name << ": an edit keeps it hidden";
        EXPECT_TRUE (knob->isVisible()) << name;
        c.panel.setBounds (0, 0, c.panel.getPanelWidth(), 320);
        EXPECT_TRUE (c.preview.isVisible()) << name;
    }
}

// The two panels in their own green, the step buttons in the instrument
// button look, every control label bold at 10.
TEST_F (EditorRules, PitchAndRandomPanelsStartGreenWithBoldLabels)
{
    PitchMidiEffect pitch;
    RandomMidiEffect random;
    for (auto* panel : std::initializer_list<MidiEditorPanel*>{&pitch, &random})
    {
        EXPECT_EQ (panel->accentColour, juce::Colour (0xff55cc88)) << panel->getEffectTypeId();
        for (const auto& c : panel->getControls().all())
            if (c->label != nullptr)
            {
                EXPECT_TRUE (c->label->getFont().isBold()) << c->name;
                EXPECT_FLOAT_EQ (c->label->getFont().getHeight(), 10.0f) << c->name;
            }
    }
    for (const char* text : {"-Oct", "+Oct"})
        EXPECT_EQ (&buttonNamed (pitch, text)->getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance()) << text;
}

// A collapsed Pitch panel hides its read-out and step buttons with the rest
// of its controls; expanded again they come back.
TEST_F (EditorRules, ACollapsedPitchPanelHidesItsReadoutAndStepButtons)
{
    PitchMidiEffect pitch;
    pitch.setBounds (0, 0, pitch.getPanelWidth(), 320);
    const std::initializer_list<const juce::Component*> own{&pitch.getReadout(), &pitch.getOctaveDown(), &pitch.getOctaveUp()};
    for (const auto* c : own)
        ASSERT_TRUE (c->isVisible());
    pitch.setCollapsed (true);
    pitch.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
    for (const auto* c : own)
        EXPECT_FALSE (c->isVisible()) << c->getName();
    pitch.setCollapsed (false);
    pitch.setBounds (0, 0, pitch.getPanelWidth(), 320);
    for (const auto* c : own)
        EXPECT_TRUE (c->isVisible()) << c->getName();
}

// A bypassed Pitch slot sounds nothing: its preview drops the notes at once
// and shows the demonstration arrows again.
TEST_F (EditorRules, ABypassedPitchPanelClearsItsPreviewsNotes)
{
    PitchMidiEffect pitch;
    pitch.setBounds (0, 0, pitch.getPanelWidth(), 320);
    std::array<float, 128> lit{};
    lit[40] = 0.8f;
    pitch.getPreview().setNoteLevels (lit);
    ASSERT_EQ (pitch.getPreview().getNotes().front().sourceNote, 40);
    pitch.setBypassed (true);
    const auto& notes = pitch.getPreview().getNotes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].sourceNote, 60);
    EXPECT_EQ (notes[0].level, 0.0f);
}

// The preview's eight sample notes: none moves at probability 0, all but
// those drawing a zero move at 100, within the interval, counted in degrees
// (of the major scale) while Scale is on.
TEST (RandomScatter, SampleNotesMoveByTheSettingsAlone)
{
    int movedAtFull = 0;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (RandomScatterVisualizer::sampleOffset (i, 0.0f, 12, false), 0) << i;
        const int semis = RandomScatterVisualizer::sampleOffset (i, 100.0f, 5, false);
        EXPECT_LE (std::abs (semis), 5) << i;
        movedAtFull += semis != 0 ? 1 : 0;
        // The same draw in degrees: 5 degrees are 8 semitones, 3 are 5, 1 is 2.
        const int degrees = RandomScatterVisualizer::sampleOffset (i, 100.0f, 5, true);
        static constexpr int steps[] = {0, 2, 4, 5, 7, 9};
        EXPECT_EQ (degrees, semis < 0 ? -steps[-semis] : steps[semis]) << i;
        EXPECT_EQ (RandomScatterVisualizer::sampleOffset (i, 100.0f, 5, false), semis) << "no seed: " << i;
    }
    EXPECT_GE (movedAtFull, 5);
    int movedAtQuarter = 0;
    for (int i = 0; i < 8; ++i)
        movedAtQuarter += RandomScatterVisualizer::sampleOffset (i, 25.0f, 7, true) != 0 ? 1 : 0;
    EXPECT_LT (movedAtQuarter, movedAtFull);
}

TEST_F (EditorRules, RandomPreviewDrawsTheSampleNotesWhereTheSettingsMoveThem)
{
    RandomMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    e.resized();
    auto& preview = e.getPreview();
    ASSERT_TRUE (preview.isVisible());
    ASSERT_GT (preview.getHeight(), 30);
    // The rows holding a note's pixel, as a span.
    auto dotRows = [&preview] {
        juce::Image image (juce::Image::ARGB, preview.getWidth(), preview.getHeight(), true);
        {
            juce::Graphics g (image);
            preview.paintEntireComponent (g, true);
        }
        // The panel and its lines are grey; the notes carry the accent's hue.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getSaturation() > 0.35f && p.getBrightness() > 0.3f)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        return std::pair{top, bottom};
    };
    e.setState (parsed (R"({"probability": 0, "interval": 7, "scaleMode": true})"));
    const auto still = dotRows();
    ASSERT_GE (still.second, still.first) << "the unmoved notes are drawn";
    EXPECT_LE (still.second - still.first, 6) << "all on the centre line";
    e.setState (parsed (R"({"probability": 100, "interval": 24, "scaleMode": false})"));
    const auto moved = dotRows();
    EXPECT_GE (moved.second - moved.first, still.second - still.first + 4) << "moved up and down";
}

TEST_F (EditorRules, VinylNewCopyAlwaysDrawsAnotherOddSeed)
{
    VinylInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    int published = 0;
    e.onStateChanged = [&] (const juce::var&) { ++published; };
    std::set<int> seen;
    for (int i = 0; i < 50; ++i)
    {
        const int before = (int) e.getState()["seed"];
        e.getControls().find ("New copy")->buttons[0]->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        const int seed = (int) e.getState()["seed"];
        EXPECT_NE (seed, before);
        EXPECT_EQ (seed % 2, 1) << seed;
        EXPECT_GT (seed, 0);
        seen.insert (seed);
    }
    EXPECT_EQ (published, 50);
    EXPECT_GT (seen.size(), 40u) << "the seeds are drawn, not stepped between two";
}

TEST_F (EditorRules, ScaleChordOneFingerControlsOnlyInOneFingerMode)
{
    ScaleChordMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 200);
    int published = 0;
    e.onStateChanged = [&] (const juce::var&) { ++published; };
    e.setState (parsed (R"({"mode": 0, "rootKey": 2, "scale": 0})"));
    EXPECT_EQ (published, 0);
    EXPECT_EQ (e.getRootKey(), 2);
    auto& c = *e.getEditorControls();
    for (auto* n : {"Richness", "Bass", "Strum", "Humanize"})
        EXPECT_TRUE (enabled (c, n)) << n;
    c.find ("One Finger")->toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (published, 1);
    EXPECT_EQ ((int) e.getState()["mode"], 1);
    for (auto* n : {"Richness", "Bass", "Strum"})
        EXPECT_FALSE (enabled (c, n)) << n;
    EXPECT_TRUE (enabled (c, "Humanize"));

    // The switch is the themed instrument toggle naming its mode; the labels are bold 10.
    auto* toggle = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (c.find ("One Finger")->toggle.get());
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (&toggle->getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance());
    EXPECT_EQ (toggle->getButtonText(), "Snap to Scale");
    toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ ((int) e.getState()["mode"], 0);
    EXPECT_EQ (toggle->getButtonText(), "One Finger");
    for (auto* n : {"Key", "Scale", "Richness", "Bass", "Strum", "Humanize"})
    {
        const auto font = c.find (n)->label->getFont();
        EXPECT_TRUE (font.isBold()) << n;
        EXPECT_FLOAT_EQ (font.getHeight(), 10.0f) << n;
    }
    e.setSize (e.getPanelWidth(), 320);
    EditorTest::saveShot (e, "ScaleChordMidiEffect");
}

// Key and Scale side by side at the top, the mode switch under them, the
// four knobs in a 2x2 grid centred in what is left above the keyboard.
TEST_F (EditorRules, ScaleChordBoxesOverTheSwitchOverAGridOfFour)
{
    for (const int height : {320, 400})
    {
        ScaleChordMidiEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), height);
        auto& c = *e.getEditorControls();
        const auto keyLabel = c.find ("Key")->label->getBounds(), keyBox = c.find ("Key")->combo->getBounds();
        const auto mode = c.find ("One Finger")->toggle->getBounds();
        const int x = keyLabel.getX(), w = mode.getWidth() + 16;
        EXPECT_EQ (mode.getX(), x + 8);
        EXPECT_EQ (keyLabel, juce::Rectangle<int> (x, keyLabel.getY(), juce::jmin (w / 3, 80), 14));
        EXPECT_EQ (keyBox, juce::Rectangle<int> (x, keyLabel.getBottom() + 2, keyLabel.getWidth(), 22));
        EXPECT_EQ (c.find ("Scale")->label->getBounds(), keyLabel.withX (keyLabel.getRight() + 6).withWidth (w - keyLabel.getWidth() - 6));
        EXPECT_EQ (c.find ("Scale")->combo->getY(), keyBox.getY());
        EXPECT_EQ (mode.getY(), keyBox.getBottom() + 6);
        EXPECT_EQ (mode.getHeight(), 22);

        const auto keyboard = e.getKeyboardRect();
        EXPECT_EQ (keyboard.getHeight(), 64);
        const int room = keyboard.getY() - mode.getBottom();
        const int gridTop = mode.getBottom() + (room > 158 ? (room - 158) / 2 : 0);
        const auto richness = c.find ("Richness")->label->getBounds();
        EXPECT_EQ (richness, juce::Rectangle<int> (x, gridTop, (w - 4) / 2, 14));
        EXPECT_EQ (c.find ("Bass")->label->getBounds(), juce::Rectangle<int> (x + (w - 4) / 2 + 4, gridTop, w - (w - 4) / 2 - 4, 14));
        EXPECT_EQ (c.find ("Strum")->label->getY(), gridTop + 76 + 6);
        EXPECT_EQ (c.find ("Humanize")->label->getY(), gridTop + 76 + 6);
        EXPECT_EQ (c.find ("Richness")->knob->getBounds().getY(), richness.getBottom() + 2);
        EXPECT_LE (c.find ("Humanize")->knob->getBottom(), keyboard.getY()) << "the knobs overlap the keyboard";
    }
}

TEST_F (EditorRules, AeroShowsEachModesSlotsAndTiesModRateToDepth)
{
    struct Case
    {
        int mode;
        std::vector<const char*> visible, hidden;
    };
    for (const auto& c : {Case{0, {"Shimmer", "Size", "Mod Rate"}, {"Low", "High", "Mod Spread", "PreDelay"}},
                          Case{1, {"Low", "High"}, {"Shimmer", "Mod Spread"}},
                          Case{2, {"Mod Spread"}, {"Shimmer", "Low", "High"}}})
    {
        Reverb2InternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 260);
        e.setState (parsed (("{\"mode\": " + juce::String (c.mode) + "}").toRawUTF8()));
        for (auto* n : c.visible)
            EXPECT_TRUE (shown (e.getControls(), n)) << c.mode << " " << n;
        for (auto* n : c.hidden)
            EXPECT_FALSE (shown (e.getControls(), n)) << c.mode << " " << n;
    }
    Reverb2InternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 260);
    e.setState (parsed (R"({"mode": 2, "bhModDepth": 0})"));
    EXPECT_FALSE (enabled (e.getControls(), "Mod Rate"));
    EXPECT_FALSE (enabled (e.getControls(), "Mod Spread"));
    e.getControls().find ("Mod Depth")->knob->setValue (40.0, juce::sendNotificationSync);
    EXPECT_TRUE (enabled (e.getControls(), "Mod Rate"));
    EXPECT_TRUE (enabled (e.getControls(), "Mod Spread"));
}

// Each generic knob names the key it drives in the state's mode; a knob the
// mode hides names none. "Mod Rate" and "Mod Spread" also go grey while the
// slot is muted, whatever the depth.
TEST_F (EditorRules, AeroKnobsCarryTheModesParameterIdsAndMutingGreysTheModulationPair)
{
    struct Case
    {
        int mode;
        const char* knob;
        const char* id;
    };
    Reverb2InternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 260);
    for (const auto& c : {Case{1, "Size", "jpSize"}, Case{0, "Size", "bhSize"}, Case{1, "Character", "jpEarlyDiff"},
                          Case{2, "Character", "bhGravity"}, Case{0, "Shimmer", "shimmer"}, Case{1, "Shimmer", ""},
                          Case{2, "Mod Spread", "bhSpread"}, Case{0, "Low", ""}, Case{1, "Low", "jpLow"},
                          Case{0, "PreDelay", ""}})
    {
        e.setState (parsed (("{\"mode\": " + juce::String (c.mode) + "}").toRawUTF8()));
        EXPECT_EQ (e.getControls().find (c.knob)->knob->parameterId, juce::String (c.id)) << c.mode << " " << c.knob;
    }
    // A mode picked in the box moves the ids at once.
    e.setState (parsed (R"({"mode": 0})"));
    e.getControls().find ("Mode")->combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (e.getControls().find ("Size")->knob->parameterId, "jpSize");
    EXPECT_TRUE (shown (e.getControls(), "Low"));

    e.setState (parsed (R"({"mode": 2, "bhModDepth": 0.5})"));
    ASSERT_TRUE (enabled (e.getControls(), "Mod Rate"));
    e.setMuted (true);
    EXPECT_FALSE (enabled (e.getControls(), "Mod Rate"));
    EXPECT_FALSE (enabled (e.getControls(), "Mod Spread"));
    e.setMuted (false);
    EXPECT_TRUE (enabled (e.getControls(), "Mod Spread"));
}

// The two retired engines' modes keep their own keys: states read as
// JPverb today, the table stays whole for any record that carries them.
TEST_F (EditorRules, AeroRetiredModesNameTheirOwnKeys)
{
    const struct
    {
        int mode, knob;
        const char* id;
    } cases[] = {{3, 0, "ztLowRT60"},   {3, 1, "ztMidRT60"},   {3, 3, "ztHfDamp"},   {3, 4, "ztEq1Level"},
                 {3, 5, "ztPreDelay"},  {3, 6, "shimModDepth"}, {3, 7, ""},         {4, 0, "smSize"},
                 {4, 1, "smFeedback"},  {4, 3, "damping"},     {4, 4, "smDiffusion"}, {4, 5, "smPreDelay"},
                 {4, 6, "smModDepth"},  {4, 8, "modRate"},     {4, 11, ""},         {2, 5, ""}};
    for (const auto& c : cases)
        EXPECT_EQ (Reverb2InternalEffect::knobParameterId (c.mode, c.knob), juce::String (c.id)) << c.mode << " " << c.knob;
}

// Button i stands for model 1, 3, 2, 4; the "None" model lights none. A
// click publishes the model once and moves the light; Reset is Warm.
TEST_F (EditorRules, TubeModelButtonsLightTheStatesModel)
{
    TubeInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    auto& buttons = e.getControls().find ("Model")->buttons;
    ASSERT_EQ (buttons.size(), 4u);
    for (const auto& [model, lit] : std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {2, 2}, {4, 3}, {0, -1}})
    {
        e.setState (parsed (("{\"model\": " + juce::String (model) + "}").toRawUTF8()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == lit) << model << " " << i;
    }
    std::vector<juce::var> sent;
    e.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
    buttons[3]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ ((int) sent[0]["model"], 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == 3) << i;

    // A linked controller dropping below one half is the buttons' Reset: back to Warm, published once.
    auto* option = dynamic_cast<Virodad::ThemedControls::OptionButton*> (buttons[1].get());
    ASSERT_NE (option, nullptr) << "the model buttons carry the mapped-control menu";
    option->setValueFromMapping (0.0, 0.2, true);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ ((int) sent[1]["model"], 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == 0) << i;
    for (const auto* name : {"Drive", "Sag", "Presence"})
    {
        const auto font = e.getControls().find (name)->label->getFont();
        EXPECT_TRUE (font.isBold()) << name;
        EXPECT_FLOAT_EQ (font.getHeight(), 10.0f) << name;
    }
    e.setSize (e.getPanelWidth(), 320);
    EditorTest::saveShot (e, "TubeInternalEffect");
}

// Every knob of the MIDI panels wears the MIDI knob look: accent fill over a
// dark outline, an editable 50 x 14 box on the panel background.
TEST_F (EditorRules, MidiPanelKnobsWearTheMidiKnobLook)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    ArpeggiatorMidiEffect arp;
    PitchMidiEffect pitch;
    RandomMidiEffect random;
    HumanizerMidiEffect humanizer;
    ScaleChordMidiEffect scaleChord;
    const std::pair<const char*, EditorControls*> panels[] = {{"arp", arp.getEditorControls()},
                                                              {"pitch", pitch.getEditorControls()},
                                                              {"random", random.getEditorControls()},
                                                              {"humanizer", humanizer.getEditorControls()},
                                                              {"scaleChord", scaleChord.getEditorControls()}};
    for (const auto& [name, controls] : panels)
    {
        int knobs = 0;
        for (const auto& c : controls->all())
        {
            if (c->knob == nullptr)
                continue;
            ++knobs;
            auto& k = *c->knob;
            EXPECT_EQ (k.findColour (juce::Slider::rotarySliderFillColourId), p.accent.primary) << name << " " << c->name;
            EXPECT_EQ (k.findColour (juce::Slider::rotarySliderOutlineColourId), juce::Colour (0xff222222)) << name;
            EXPECT_EQ (k.findColour (juce::Slider::textBoxBackgroundColourId), p.background.gradientStart.withAlpha (0.3f))
                << name;
            EXPECT_EQ (k.getTextBoxWidth(), 50) << name;
            EXPECT_EQ (k.getTextBoxHeight(), 14) << name;
            EXPECT_TRUE (k.isTextBoxEditable()) << name;
            EXPECT_EQ (k.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << name;
        }
        EXPECT_GT (knobs, 0) << name;
    }
}

// The tape and vinyl labels name their controls in bold 10, centred; the
// "Type" label sits left.
TEST_F (EditorRules, TapeAndVinylLabelsAreStyled)
{
    TapeInternalEffect tape;
    VinylInternalEffect vinyl;
    for (auto* e : std::initializer_list<AudioEditorPanel*>{&tape, &vinyl})
    {
        e->setBounds (0, 0, e->getPanelWidth(), 320);
        int labels = 0;
        for (const auto& c : e->getControls().all())
        {
            if (c->label == nullptr)
                continue;
            ++labels;
            EXPECT_EQ (c->label->getText(), c->name);
            EXPECT_TRUE (c->label->getFont().isBold()) << c->name;
            EXPECT_FLOAT_EQ (c->label->getFont().getHeight(), 10.0f) << c->name;
            EXPECT_EQ (c->label->getParentComponent(), e);
            if (c->name == "Type")
            {
                EXPECT_EQ (c->label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
            }
        }
        EXPECT_GT (labels, 3);
    }
}

namespace
{
struct VelocityCurveProcessorFeed
{
    VelocityCurveProcessorFeed()
    {
        p.prepareToPlay (48000.0);
        p.applyPendingState();
    }
    void play (int count, int velocity)
    {
        juce::MidiBuffer b;
        for (int i = 0; i < count; ++i)
            b.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8) velocity), i);
        p.processMidi (b, 120.0, 0.0, 512);
    }
    VelocityCurveMidiProcessor p;
};
} // namespace

TEST_F (EditorRules, VelocityMarksTheNewestNotesAndNoneWhileMuted)
{
    VelocityCurveMidiProcessor p;
    p.prepareToPlay (48000.0);
    p.applyPendingState();
    auto play = [&p] (int count, int velocity) {
        juce::MidiBuffer b;
        for (int i = 0; i < count; ++i)
            b.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8) velocity), i);
        p.processMidi (b, 120.0, 0.0, 512);
    };
    VelocityCurveMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 200);
    e.pollProcessorHits (&p, 1000); // binding only records the count
    play (30, 100);
    e.pollProcessorHits (&p, 1000);
    EXPECT_EQ ((int) e.curve.recentHits.size(), VelocityCurveEditor::maxHits);
    EXPECT_NEAR (e.curve.recentHits.back().inputVelocity, 100.0f / 127.0f, 1e-6f);
    e.curve.tickHits (1000 + 419);
    EXPECT_EQ ((int) e.curve.recentHits.size(), VelocityCurveEditor::maxHits);
    e.curve.tickHits (1000 + 420);
    EXPECT_TRUE (e.curve.recentHits.empty());
    e.setBypassed (true);
    play (3, 90);
    e.pollProcessorHits (&p, 2000);
    EXPECT_TRUE (e.curve.recentHits.empty());
}

// Collapsed, the panel shows only its header: the curve, the hint and Reset go, and the curve's marks
// with them; Reset wears the device panels' button look.
TEST_F (EditorRules, ACollapsedVelocityCurveShowsNoBody)
{
    VelocityCurveProcessorFeed feed;
    VelocityCurveMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    EXPECT_EQ (&e.resetButton.getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance());
    e.pollProcessorHits (&feed.p, 1000);
    feed.play (2, 127);
    e.pollProcessorHits (&feed.p, 1000);
    ASSERT_EQ (e.curve.recentHits.size(), 2u);
    EXPECT_TRUE (e.curve.isHitTimerRunning());

    e.setCollapsed (true);
    e.setBounds (0, 0, 40, 320);
    EXPECT_FALSE (e.curve.isVisible());
    EXPECT_FALSE (e.hint.isVisible());
    EXPECT_FALSE (e.resetButton.isVisible());
    EXPECT_TRUE (e.curve.recentHits.empty());
    EXPECT_FALSE (e.curve.isHitTimerRunning());

    e.setCollapsed (false);
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    EXPECT_TRUE (e.curve.isVisible() && e.hint.isVisible() && e.resetButton.isVisible());
}

TEST_F (EditorRules, MidiMonitorKeepsItsViewSettings)
{
    MidiMonitorMidiEffect m;
    int published = 0;
    m.onStateChanged = [&] (const juce::var&) { ++published; };
    m.setState (parsed (R"({"instanceId": "00112233445566778899aabbccddeeff", "mode": 1, "keyboardZoom": 2.0,
                           "keyboardFirstVisibleNote": 40, "previewOutputChannel": 5})"));
    EXPECT_EQ (published, 0);
    const auto s = m.getState();
    EXPECT_EQ (s["instanceId"].toString(), "00112233445566778899aabbccddeeff");
    EXPECT_EQ ((int) s["mode"], 1);
    EXPECT_EQ ((int) s["previewOutputChannel"], 5);
    m.channelBox.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (published, 1);
    EXPECT_EQ ((int) m.getState()["previewOutputChannel"], 9);
    EXPECT_NE (m.getDefaultState()["instanceId"].toString(), m.getDefaultState()["instanceId"].toString());
}
} // namespace

TEST (AeroKnobs, PositionsFromTheState)
{
    Reverb2State s;
    s.mode = 0;
    s.bhGravity = 0.9f;
    EXPECT_FLOAT_EQ (Reverb2InternalEffect::knobPositionFromState (4, s), 100.0f);
    s.bhGravity = 0.6f;
    EXPECT_NEAR (Reverb2InternalEffect::knobPositionFromState (4, s), 50.0f, 1e-4f);
    s.modRate = 6.0f;
    EXPECT_NEAR (Reverb2InternalEffect::knobPositionFromState (8, s), 100.0f, 1e-3f);
    s.modRate = 0.01f;
    EXPECT_FLOAT_EQ (Reverb2InternalEffect::knobPositionFromState (8, s), 0.0f);
    s.decay = 20.0f;
    EXPECT_FLOAT_EQ (Reverb2InternalEffect::knobPositionFromState (1, s), 100.0f);
    EXPECT_FLOAT_EQ (Reverb2InternalEffect::knobPositionFromState (5, s), 0.0f);
    EXPECT_FLOAT_EQ (Reverb2InternalEffect::knobPositionFromState (12, s), 0.0f);
    s.mode = 1;
    s.jpSize = 2.75f;
    s.jpEarlyDiff = 0.375f;
    EXPECT_NEAR (Reverb2InternalEffect::knobPositionFromState (0, s), 50.0f, 1e-4f);
    EXPECT_NEAR (Reverb2InternalEffect::knobPositionFromState (4, s), 50.0f, 1e-4f);
}

// A knob position becomes the fields of the record's mode, and reads back.
TEST (AeroKnobs, SetKnobValueWritesTheModesFields)
{
    struct Case
    {
        int mode, index;
        double percent;
        const char* key;
        double expected;
    };
    for (const auto& c : {Case{1, 0, 50, "jpSize", 2.75}, Case{0, 0, 50, "bhSize", 2.75}, Case{2, 1, 50, "decay", 5.225},
                          Case{0, 3, 25, "damping", 0.75}, Case{0, 3, 25, "lpCutoff", 6500},
                          Case{1, 3, 25, "jpHighCut", 3250}, Case{2, 3, 25, "bhTone", 0.25},
                          Case{1, 4, 40, "jpEarlyDiff", 0.3}, Case{2, 4, 50, "bhGravity", 0.6},
                          Case{0, 8, 100, "modRate", 6.0}, Case{2, 11, 30, "bhSpread", 0.3}, Case{1, 6, 20, "jpModDepth", 0.2}})
    {
        Reverb2State s;
        s.mode = c.mode;
        s.setKnobValue (c.index, c.percent);
        EXPECT_NEAR ((double) s.toVar()[c.key], c.expected, 1e-3) << c.mode << " " << c.index << " " << c.key;
        EXPECT_NEAR (Reverb2InternalEffect::knobPositionFromState (c.index, s), c.percent, 1e-3)
            << c.mode << " " << c.index;
    }
    // No such knob, or none in this mode: nothing changes.
    Reverb2State s;
    const auto before = juce::JSON::toString (s.toVar());
    s.setKnobValue (12, 80.0);
    s.setKnobValue (-1, 80.0);
    s.setKnobValue (5, 80.0);
    EXPECT_EQ (juce::JSON::toString (s.toVar()), before);
}

// In a tall panel the square curve sits at the top of its space, centred
// across; a slot that is no velocity-curve processor forgets the one it read.
TEST_F (EditorRules, VelocityCurveSitsAtTheTopAndAForeignSlotForgetsTheProcessor)
{
    VelocityCurveMidiEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 700);
    auto* bar = e.getPresetBar();
    ASSERT_NE (bar, nullptr);
    const auto c = e.curve.getBounds();
    EXPECT_EQ (c.getWidth(), c.getHeight());
    EXPECT_EQ (c.getY(), bar->getBottom() + 8) << "the curve starts right under the preset bar's gap";
    EXPECT_LE (c.getBottom() + 8, e.resetButton.getY());
    if (auto out = juce::File ("/tmp/shots/H/velocity-curve-tall.png"); out.getParentDirectory().isDirectory())
        if (auto stream = out.createOutputStream())
        {
            stream->setPosition (0);
            stream->truncate();
            juce::PNGImageFormat().writeImageToStream (e.createComponentSnapshot (e.getLocalBounds()), *stream);
        }

    VelocityCurveMidiProcessor p;
    p.prepareToPlay (48000.0);
    p.applyPendingState();
    auto play = [&p] (int velocity) {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) velocity), 0);
        p.processMidi (b, 120.0, 0.0, 512);
    };
    e.pollProcessorHits (&p, 1000);
    play (90);
    e.pollProcessorHits (nullptr, 1000); // the slot now holds something else
    play (91);
    e.pollProcessorHits (&p, 1000);
    EXPECT_TRUE (e.curve.recentHits.empty()) << "coming back counts as a new processor: only its count is taken";
    play (92);
    e.pollProcessorHits (&p, 1000);
    ASSERT_EQ (e.curve.recentHits.size(), 1u);
    EXPECT_NEAR (e.curve.recentHits.back().inputVelocity, 92.0f / 127.0f, 1e-6f);
}

// The limiter's knob labels are the short ones: "Gain" over Makeup Gain and
// "Look" over Lookahead.
TEST_F (EditorRules, LimiterKnobLabelsAreTheShortTexts)
{
    LimiterInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    const std::pair<const char*, const char*> labels[] = {{"Reduction", "Reduction"}, {"Makeup Gain", "Gain"},
                                                          {"Ceiling", "Ceiling"},     {"Lookahead", "Look"},
                                                          {"Release", "Release"},     {"Color", "Color"}};
    for (const auto& [control, text] : labels)
    {
        auto* c = e.getControls().find (control);
        ASSERT_NE (c, nullptr) << control;
        ASSERT_NE (c->label, nullptr) << control;
        EXPECT_EQ (c->label->getText(), juce::String (text)) << control;
    }
    EditorTest::saveShot (e, "limiter_opto");
    e.setState (parsed (R"({"brickwall": true})"));
    EditorTest::saveShot (e, "limiter_brick");
}

// The panel's label reading "Rate" (its caption), searched among its children.
const juce::Label* findRateCaption (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "Rate")
            return label;
    return nullptr;
}

// The viber's "Rate" caption stays over its column whether the rate is synced
// (the division shows) or free (the knob shows).
TEST_F (EditorRules, ViberRateCaptionStaysWhenSynced)
{
    ViberInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& c = e.getControls();
    for (const bool synced : {true, false, true})
    {
        e.setState (parsed (synced ? R"({"tempoSync": true})" : R"({"tempoSync": false})"));
        const auto* caption = findRateCaption (e);
        ASSERT_NE (caption, nullptr);
        EXPECT_TRUE (caption->isVisible()) << synced;
        EXPECT_FALSE (caption->getBounds().isEmpty()) << synced;
        EXPECT_EQ (c.find ("Rate")->knob->isVisible(), !synced);
        EXPECT_EQ (shown (c, "Division"), synced);
    }
    EditorTest::saveShot (e, "viber_synced");
}

// The viber's mode buttons are themed option buttons whose off action (a
// controller below one half, the mapping menu's Reset) is Chorus, reported like
// a click; the Width caption is translated like the others; a sweep picture
// without room stays hidden when a state load or a bypass redraws the panel.
TEST_F (EditorRules, ViberModeResetsToChorusWidthIsTranslatedAndACrampedSweepStaysHidden)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Width\" = \"Breite\"\n", false));
    struct Restore
    {
        ~Restore() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
    } restore;
    ViberInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    int reports = 0;
    e.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    const auto& modes = e.getControls().find ("Mode")->buttons;
    ASSERT_EQ (modes.size(), 2u);
    auto* chorus = dynamic_cast<Virodad::ThemedControls::OptionButton*> (modes[0].get());
    auto* vibrato = dynamic_cast<Virodad::ThemedControls::OptionButton*> (modes[1].get());
    ASSERT_NE (chorus, nullptr);
    ASSERT_NE (vibrato, nullptr);
    for (auto* button : {vibrato, chorus})
    {
        e.setState (parsed (R"({"mode": 1})"));
        ASSERT_TRUE (vibrato->getToggleState());
        button->setValueFromMapping (0.2, 0.2, true);
        EXPECT_EQ ((int) e.getState()["mode"], 0) << button->getButtonText();
        EXPECT_TRUE (chorus->getToggleState());
        EXPECT_FALSE (vibrato->getToggleState());
    }
    EXPECT_EQ (reports, 2);
    EXPECT_EQ (e.getControls().find ("Stereo Width")->label->getText(), "Breite");

    // Below about 250 px the sweep's share of the height is under 21 px.
    e.setBounds (0, 0, e.getPanelWidth(), 240);
    ASSERT_LT (e.sweep.getHeight(), 21);
    ASSERT_FALSE (e.sweep.isVisible());
    e.setState (parsed (R"({"mode": 0})"));
    EXPECT_FALSE (e.sweep.isVisible()) << "after a state load";
    e.setBypassed (true);
    e.setBypassed (false);
    EXPECT_FALSE (e.sweep.isVisible()) << "after a bypass";
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    EXPECT_TRUE (e.sweep.isVisible());
}

// The viber's six knob captions are its small bold ones, over no background.
TEST_F (EditorRules, ViberCaptionsAreSmallAndBold)
{
    ViberInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    const juce::StringArray captions{"Rate", "Depth", "Intensity", "Width", "Volume", "Vintage"};
    juce::StringArray seen;
    for (auto* child : e.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && captions.contains (label->getText()))
        {
            seen.add (label->getText());
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 8.0f) << label->getText();
            EXPECT_TRUE (label->getFont().isBold()) << label->getText();
            EXPECT_TRUE (label->findColour (juce::Label::backgroundColourId).isTransparent()) << label->getText();
        }
    for (const auto& text : captions)
        EXPECT_TRUE (seen.contains (text)) << text;
    EditorTest::saveShot (e, "viber_captions");
}

// The read-out is white in its bold 11 px font whatever the amount.
TEST_F (EditorRules, PitchReadoutIsWhiteAndBold)
{
    for (const char* state : {R"({"mode": 0, "semitones": 0})", R"({"mode": 1, "scaleDegrees": -3})"})
    {
        PitchMidiEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 320);
        e.setState (parsed (state));
        const auto& readout = e.getReadout();
        EXPECT_EQ (readout.findColour (juce::Label::textColourId), juce::Colours::white) << state;
        EXPECT_TRUE (readout.getFont().isBold());
        EXPECT_FLOAT_EQ (readout.getFont().getHeight(), 11.0f);
        EXPECT_EQ (readout.getJustificationType(), juce::Justification::centred);
    }
}

// The Aero picture: a themed panel inset by 1 px, a grid of a centre line (under
// the tail) and three quarter lines in #252528 over the plot (7 px in from the
// left, 6 from the top), the tail inside the plot; a picture of no size draws no lines.
TEST (AeroReverbPicture, PanelInsetGridAndTail)
{
    ThemePalette::resetToDefaultsForTesting();
    Reverb2Visualizer picture;
    picture.setSize (200, 60);
    const auto image = EditorTest::paintOf (picture);
    const juce::Rectangle<float> plot (7.0f, 6.0f, 200.0f - 14.0f, 60.0f - 12.0f);
    EXPECT_LT (image.getPixelAt (0, 30).getAlpha(), 128) << "the panel is inset by 1 px (only its edge's smoothing reaches out)";
    EXPECT_GT (image.getPixelAt (3, 30).getAlpha(), 0);
    for (int q = 1; q <= 3; ++q)
    {
        const int x = juce::roundToInt (plot.getX() + plot.getWidth() * (float) q / 4.0f);
        EXPECT_EQ (image.getPixelAt (x, (int) plot.getY() + 1).getARGB(), 0xff252528u) << "quarter line " << q;
    }
    EditorTest::saveShot (image, "aero-reverb-picture");

    picture.setSize (0, 0);
    EditorTest::paintOf (picture);
}

// The overdrive's labels: "Model" bold 10 at the left of its row, the knob
// names bold 10 and centred; the knobs' value boxes are 40 x 12.
TEST_F (EditorRules, TheOverdriveLabelsAreBoldAndTheModelLabelSitsLeft)
{
    OverdriveInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    auto& c = e.getControls();
    const auto& model = *c.find ("Model")->label;
    EXPECT_TRUE (model.getFont().isBold());
    EXPECT_FLOAT_EQ (model.getFont().getHeight(), 10.0f);
    EXPECT_EQ (model.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    for (const char* name : {"Drive", "Tone", "Gain"})
    {
        SCOPED_TRACE (name);
        const auto& label = *c.find (name)->label;
        EXPECT_EQ (label.getText(), juce::String (name));
        EXPECT_TRUE (label.getFont().isBold());
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.0f);
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        const auto& knob = *c.find (name)->knob;
        EXPECT_EQ (knob.getTextBoxWidth(), 40);
        EXPECT_EQ (knob.getTextBoxHeight(), 12);
    }
    EditorTest::saveShot (e, "rules_overdrive");
}

// Every built-in effect panel the rack makes writes its knobs' values in the
// label colour; the tube's and the overdrive's curves are backdrop, behind their controls.
TEST (EditorRulesFromTheRack, KnobValuesUseTheLabelColourAndTheTubeCurveSitsBehind)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    registerBuiltInEffectEditors();
    const auto label = ThemePalette::instance().text.label;
    int checked = 0, backdrops = 0;
    for (const auto* entry : listInternalEffects())
    {
        if (entry == nullptr || !entry->editorFactory)
            continue;
        auto editor = entry->editorFactory();
        auto* panel = dynamic_cast<AudioEditorPanel*> (editor.get());
        if (panel == nullptr)
            continue;
        for (const auto& c : panel->getControls().all())
            if (c->knob != nullptr)
            {
                EXPECT_EQ (c->knob->findColour (juce::Slider::textBoxTextColourId), label)
                    << entry->typeId << " " << c->name;
                ++checked;
            }
        juce::Component* backdrop = nullptr;
        if (auto* tube = dynamic_cast<TubeInternalEffect*> (panel))
            backdrop = &tube->curve;
        if (auto* overdrive = dynamic_cast<OverdriveInternalEffect*> (panel))
            backdrop = &overdrive->curve;
        if (entry->typeId == "tube" || entry->typeId == "overdrive")
        {
            ASSERT_NE (backdrop, nullptr) << entry->typeId;
            EXPECT_EQ (panel->getIndexOfChildComponent (backdrop), 0) << entry->typeId;
            ++backdrops;
        }
    }
    EXPECT_GT (checked, 20);
    EXPECT_EQ (backdrops, 2);
}

// Muting or bypassing a rack effect gives every button of its panel the muted
// look; clearing both gives it back.
TEST (EditorRulesFromTheRack, MutingOrBypassingGivesEveryButtonTheMutedLook)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    const auto buttonsOf = [] (juce::Component& root)
    {
        std::vector<juce::Button*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child))
                    found.push_back (b);
                walk (*child);
            }
        };
        walk (root);
        return found;
    };
    const auto muted = [] (const juce::Button* b) { return (bool) b->getProperties()["virodadMutedLook"]; };
    int checked = 0;
    for (const auto* entry : listInternalEffects())
    {
        if (entry == nullptr || !entry->editorFactory)
            continue;
        auto editor = entry->editorFactory();
        if (editor == nullptr)
            continue;
        editor->setSize (editor->getPanelWidth(), 260);
        const auto buttons = buttonsOf (*editor);
        if (buttons.empty())
            continue;
        struct Step { bool mute, bypass, expected; };
        for (const auto& step : {Step {true, false, true}, Step {false, false, false}, Step {false, true, true},
                                 Step {true, true, true}, Step {false, false, false}})
        {
            editor->setMuted (step.mute);
            editor->setBypassed (step.bypass);
            for (const auto* b : buttons)
                EXPECT_EQ (muted (b), step.expected) << entry->typeId << " " << b->getName() << " mute " << step.mute
                                                     << " bypass " << step.bypass;
        }
        ++checked;
    }
    EXPECT_GT (checked, 10);
}

// Folding a MIDI panel or opening its strip from outside (the rack, undo)
// turns the header column's arrow and lights its strip button at once, in
// every editor family, even when the owner's fold callback lays nothing out.
TEST (MidiEditorHeaderColumn, FollowsTheFoldAndTheStripAtOnce)
{
    ArpeggiatorMidiEffect arp;
    PitchMidiEffect pitch;
    RandomMidiEffect random;
    VelocityCurveMidiEffect velocity;
    HumanizerMidiEffect humanizer;
    for (auto* panel : std::initializer_list<InternalMidiEffectComponent*>{&arp, &pitch, &random, &velocity, &humanizer})
    {
        SCOPED_TRACE (panel->getDisplayName().toStdString());
        panel->setSize (300, 200);
        auto* column = dynamic_cast<RackSidebarComponent*> (panel->findChildWithID ("slotSidebar"));
        ASSERT_NE (column, nullptr);
        panel->onCollapsedChanged = [] (bool) {};
        panel->setCollapsed (true);
        EXPECT_EQ (column->collapseButton.text, ">");
        panel->setCollapsed (false);
        EXPECT_EQ (column->collapseButton.text, "<");
        panel->setModulatorsOpen (true);
        EXPECT_TRUE (column->modulatorButton.toggledOn);
        panel->setModulatorsOpen (false);
        EXPECT_FALSE (column->modulatorButton.toggledOn);
    }
}
