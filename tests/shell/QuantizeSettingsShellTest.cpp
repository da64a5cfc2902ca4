// The piano roll's quantize options read from a hand-edited or damaged
// settings file: a number that is not a plain integer falls back to that
// option's default rather than to 0, as the quantize button then tells.

#include "editors/PianoRollContainer.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"

#include <gtest/gtest.h>

namespace
{
class QuantizeSettingsFromFile : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};

TEST_F (QuantizeSettingsFromFile, AnUnreadableNumberTakesItsDefault)
{
    struct Case
    {
        const char *value, *strength, *swing;
        int shownValue, shownStrength, shownSwing;
    };
    const Case cases[] = {
        {"5", "abc", "60", 5, 100, 60},
        {"5", "1-0", "60", 5, 100, 60},
        {"5", "+5", "+60", 5, 100, 50},
        {"3-1", " 40 ", "55", 0, 40, 55},
        {"-", "", "70", 0, 100, 70},
    };
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.value) + " / " + c.strength + " / " + c.swing;
        auto xml = juce::XmlElement ("VirodadSettings");
        auto* q = xml.createNewChildElement ("PianoRollQuantize");
        q->setAttribute ("value", c.value);
        q->setAttribute ("target", "end");
        q->setAttribute ("strength", c.strength);
        q->setAttribute ("swing", c.swing);
        ASSERT_TRUE (xml.writeTo (Virodad::settingsFile()));
        auto shell = VirodadTest::makeShell (engine, devices, true);
        const auto& settings = shell->getPianoRoll().getRoll().getQuantizeSettings();
        EXPECT_EQ (settings.value, c.shownValue) << what;
        EXPECT_EQ (settings.strength, c.shownStrength) << what;
        EXPECT_EQ (settings.swing, c.shownSwing) << what;
        EXPECT_EQ (settings.target, 2) << what;
        EXPECT_TRUE (shell->getPianoRoll().getQuantizeButton().getTooltip().contains (
            "Strength: " + juce::String (c.shownStrength) + "%"))
            << what << ": " << shell->getPianoRoll().getQuantizeButton().getTooltip();
    }
}
} // namespace
