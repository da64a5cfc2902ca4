/*
 * Tests the chorus panel on a fixture that counts and keeps each state it publishes. The tests
 * look controls up by name, act on them with synchronous notifications, and then compare the
 * published state with the view's mode, rate and voices. Restoring a state must update the
 * controls without publishing, whereas a user's edit publishes exactly once.
 */
#include "effecteditors/JChorusInternalEffect.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
class JChorusEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 200, 320);
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    // The name must be one the panel has, since the result of find is dereferenced unchecked by
    // the helper.
    EditorControls::Control& control (const char* name) { return *panel.getControls().find (name); }
    JChorusInternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (JChorusEditor, ModeSevenReadsAsCeOneAndUnknownDivisionShowsAHalf)
{
    panel.setState (juce::JSON::parse (R"({"mode": 7, "syncDivision": 3, "tempoSync": true})"));
    // A stored mode of 7 reads back as 4, whose button has index 3 because modes count from 1.
    EXPECT_EQ ((int) panel.getState()["mode"], 4);
    EXPECT_TRUE (control ("Chorus mode").buttons[3]->getToggleState());
    EXPECT_EQ (control ("Division").combo->getText(), "1 bar");
    // Division 5 matches no entry in the box, which then shows 1/2.
    panel.setState (juce::JSON::parse (R"({"syncDivision": 5, "tempoSync": true})"));
    EXPECT_EQ (control ("Division").combo->getText(), "1/2");
    EXPECT_EQ (published, 0);
}

TEST_F (JChorusEditor, SyncSwapsTheRateKnobForTheDivisionBox)
{
    panel.setState (juce::JSON::parse (R"({"tempoSync": false})"));
    auto& rate = *control ("Rate").knob;
    auto& box = *control ("Division").combo;
    EXPECT_TRUE (rate.isVisible());
    EXPECT_FALSE (box.isVisible());
    control ("Sync").toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (published, 1);
    EXPECT_TRUE ((bool) last["tempoSync"]);
    EXPECT_FALSE (rate.isVisible());
    EXPECT_TRUE (box.isVisible());
    // The box takes the knob's place: same left edge, same vertical centre.
    EXPECT_EQ (box.getBounds().getCentre().y, rate.getBounds().getCentre().y);
    EXPECT_EQ (box.getX(), rate.getX());
    // The view follows the tempo while synced: 1/4 at 120 BPM is 2 Hz.
    box.setSelectedId (16, juce::sendNotificationSync);
    // A quarter note is one beat, so the rate is BPM / 60: 120 gives 2 Hz, and 90 gives 1.5 Hz
    // without the box being touched again.
    EXPECT_FLOAT_EQ (panel.voices.getRateHz(), 2.0f);
    panel.setTempo (90.0);
    EXPECT_FLOAT_EQ (panel.voices.getRateHz(), 1.5f);
}

TEST_F (JChorusEditor, VoicesPerModeAndDetune)
{
    auto& v = panel.voices;
    v.setValues (3, 0.5f, 0.8f, 0.5f, 2.0f);
    auto both = v.computeVoices();
    ASSERT_EQ (both.voices.size(), 2u);
    EXPECT_FLOAT_EQ (both.voices[0].gainLeft, 0.4f);
    EXPECT_FLOAT_EQ (both.voices[1].gainRight, 0.4f);
    v.setValues (4, 0.5f, 0.8f, 0.5f, 2.0f);
    auto ce = v.computeVoices();
    // Mode 4 has a single voice, so its stereo image comes from unequal left and right gains, for
    // the dry signal as well.
    ASSERT_EQ (ce.voices.size(), 1u);
    EXPECT_NE (ce.voices[0].gainLeft, ce.voices[0].gainRight);
    EXPECT_NE (ce.dryLeft, ce.dryRight);
    v.setValues (1, 0.0f, 0.5f, 0.5f, 2.0f);
    EXPECT_FALSE (v.step (0.03)); // depth 0: no repaint from the clock
    EXPECT_EQ (JChorusVisualizer::detuneCents (v.computeVoices().voices[0]), 0);
    v.setValues (1, 1.0f, 0.5f, 0.5f, 2.0f);
    EXPECT_TRUE (v.step (0.03));
    // 2.5 ms deep at 1 Hz: 1200 log2(1.01) = 17 cents.
    EXPECT_EQ (JChorusVisualizer::detuneCents (v.computeVoices().voices[0]), 17);
    // Repeating the values already set returns false, so a caller can tell that nothing changed.
    EXPECT_FALSE (v.setValues (1, 1.0f, 0.5f, 0.5f, 2.0f));
}

TEST_F (JChorusEditor, ModeButtonsPublishAndLayout)
{
    // Calls the handler directly, with no mouse event; index 1 stands for mode 2.
    control ("Chorus mode").buttons[1]->onClick();
    EXPECT_EQ (published, 1);
    EXPECT_EQ ((int) last["mode"], 2);
    EXPECT_EQ (panel.voices.getMode(), 2);
    const auto& b = control ("Chorus mode").buttons;
    EXPECT_EQ (b[0]->getY(), b[1]->getY());
    // The third button starts below the first, so the buttons are laid out two to a row.
    EXPECT_GT (b[2]->getY(), b[0]->getBottom());
    EXPECT_GT (panel.voices.getHeight(), 21);
    for (const char* k : {"Rate", "Depth", "Mix", "Width"})
        EXPECT_EQ (control (k).knob->parameterId, juce::String (k).toLowerCase());
    EditorTest::saveShot (panel, "JChorusInternalEffect");
}
} // namespace
