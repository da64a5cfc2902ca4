/*
 * Drives the tuner panel with made-up readings, states and control changes, and checks the texts,
 * needle and published state that follow. A reading carries frequency, cents, clarity, a note
 * index and whether it is valid; the tuning mode decides if the index names a semitone or a guitar
 * string. The fixture records what the panel publishes, which separates a user's change from a
 * state loaded into it.
 */
#include "effecteditors/TunerInternalEffect.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedComboBox.h"

#include <gtest/gtest.h>

namespace
{
class TunerEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        tuner.setBounds (0, 0, 250, 320);
        // Counts the published states and keeps the newest, so a test can check both that
        // something was reported and what it held.
        tuner.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    TunerInternalEffect tuner;
    int published = 0;
    juce::var last;
};

TEST_F (TunerEditor, CentsTextAndNeedle)
{
    struct Case
    {
        float cents;
        const char* text;
        float needle;
        bool green;
    };
    // The cases sit on the edges: 5.0 cents either way still counts as in tune and 5.1 does not.
    // At 60 cents the text gives the full value while the needle stops at 50.
    for (const auto& c : {Case{-5.0f, "In tune (440.0 Hz)", -5.0f, true}, Case{-5.1f, "5.1 cents flat", -5.1f, false},
                          Case{60.0f, "60.0 cents sharp", 50.0f, false}, Case{5.0f, "In tune (440.0 Hz)", 5.0f, true}})
    {
        tuner.setReading (440.0f, c.cents, 0.9f, 0, true);
        EXPECT_EQ (tuner.statusLabel.getText(), c.text) << c.cents;
        EXPECT_FLOAT_EQ (tuner.needleCents(), c.needle) << c.cents;
        EXPECT_EQ (tuner.needleColour() == juce::Colour (0xff7dffb2), c.green) << c.cents;
        EXPECT_EQ (tuner.noteLabel.getText(), "A");
    }
    // The last case left 440 Hz and 5.0 cents on screen, so the next reading changes nothing
    // visible and must not ask for a repaint.
    const int repaints = tuner.getRepaintRequests();
    tuner.setReading (440.0f, 5.0f, 0.1f, 0, true); // only the clarity differs
    EXPECT_EQ (tuner.getRepaintRequests(), repaints);
    tuner.setReading (440.0f, 5.0f, 0.9f, -1, false);
    EXPECT_EQ (tuner.noteLabel.getText(), "--");
    EXPECT_EQ (tuner.statusLabel.getText(), "Listening...");
}

TEST_F (TunerEditor, GuitarModeStringsAndMute)
{
    tuner.setState (juce::JSON::parse (R"({"tuningMode": 0, "guitarTuning": 1})"));
    // Loading a state is not a user's change, so nothing is published back.
    EXPECT_EQ (published, 0);
    juce::StringArray names;
    for (auto& l : tuner.stringLabels)
    {
        names.add (l.getText());
        EXPECT_TRUE (l.isVisible());
    }
    EXPECT_EQ (names.joinIntoString (" "), "D2 A2 D3 G3 B3 E4");
    EXPECT_FALSE (tuner.referenceField.isVisible());
    // In guitar mode the index counts strings from the lowest, so 0 is D2 here; 7 lies past the
    // sixth string and shows as no note.
    tuner.setReading (73.4f, 1.0f, 0.9f, 0, true);
    EXPECT_EQ (tuner.noteLabel.getText(), "D2");
    tuner.setReading (73.4f, 1.0f, 0.9f, 7, true);
    EXPECT_EQ (tuner.noteLabel.getText(), "--");
    EditorTest::saveShot (tuner, "TunerInternalEffect_guitar");
    // The needle is first moved off centre, so the 0 after muting shows that muting resets it.
    tuner.setReading (73.4f, -20.0f, 0.9f, 0, true);
    tuner.setMuted (true);
    EXPECT_EQ (tuner.statusLabel.getText(), "Muted");
    EXPECT_FLOAT_EQ (tuner.needleCents(), 0.0f);
    EXPECT_EQ (tuner.needleColour(), juce::Colour (0xff58606a));
    // Muting is kept in the state as "enabled", the other way round.
    EXPECT_FALSE ((bool) tuner.getState()["enabled"]);
}

TEST_F (TunerEditor, ReferenceFieldAndWheelSteps)
{
    EXPECT_EQ (tuner.referenceField.getText(), "440.0");
    struct Case
    {
        const char* start;
        bool up, fine;
        const char* result;
    };
    // A coarse step is 1 Hz and a fine one 0.1 Hz, held within 400 to 480: a fine step up from 480
    // stays there, while one down from 440 gives 439.9.
    for (const auto& c : {Case{"480", true, true, "480.0"}, Case{"400", false, false, "400.0"},
                          Case{"440", true, false, "441.0"}, Case{"440", false, true, "439.9"}})
    {
        // Sent synchronously, so the typed value is taken over before the step is applied to it.
        tuner.referenceField.setText (c.start, juce::sendNotificationSync);
        tuner.nudgeReference (c.up, c.fine);
        EXPECT_EQ (tuner.referenceField.getText(), c.result) << c.start;
        EXPECT_NEAR ((float) last["referencePitchHz"], tuner.referenceField.getText().getFloatValue(), 1e-3f);
    }
    // Text without a number lands on the lower limit, not on the previous 439.9; a number that is
    // too large stops at the upper one.
    tuner.referenceField.setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (tuner.referenceField.getText(), "400.0");
    tuner.referenceField.setText ("999", juce::sendNotificationSync);
    EXPECT_EQ (tuner.referenceField.getText(), "480.0");
}
} // namespace

namespace
{
// The boxes are the themed ones; a mode or tuning choice shows from the next
// reading on and leaves the note on screen as it was.
TEST_F (TunerEditor, ModeAndTuningBoxesChangeWhatTheNextReadingShows)
{
    auto* modeBox = tuner.getControls().find ("Mode")->combo.get();
    auto* tuningBox = tuner.getControls().find ("Tuning")->combo.get();
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (modeBox), nullptr);
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (tuningBox), nullptr);
    // The box IDs run one above the state's values, since a ComboBox keeps ID 0 for "nothing
    // selected": ID 2 is tuningMode 1.
    EXPECT_EQ (modeBox->getSelectedId(), 2);
    EXPECT_EQ (tuningBox->getSelectedId(), 1);

    // In this mode the index counts semitones up from A: A, A#, B, C, C# makes 4 a C#.
    tuner.setReading (277.2f, 1.0f, 0.9f, 4, true);
    ASSERT_EQ (tuner.noteLabel.getText(), "C#");
    modeBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["tuningMode"], 0);
    EXPECT_TRUE (tuner.stringLabels[0].isVisible());
    EXPECT_FALSE (tuner.referenceField.isVisible());
    EXPECT_EQ (tuner.noteLabel.getText(), "C#") << "kept until the next reading";
    // The same index 4 now means the fifth string from the lowest, which is B3.
    tuner.setReading (246.9f, 1.0f, 0.9f, 4, true);
    EXPECT_EQ (tuner.noteLabel.getText(), "B3");

    tuningBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["guitarTuning"], 1);
    EXPECT_EQ (tuner.stringLabels[0].getText(), "D2");
    EXPECT_EQ (tuner.noteLabel.getText(), "B3");
    tuner.setReading (73.4f, 1.0f, 0.9f, 0, true);
    EXPECT_EQ (tuner.noteLabel.getText(), "D2");
    tuningBox->setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["guitarTuning"], 5);
    modeBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["tuningMode"], 1);
}
} // namespace
