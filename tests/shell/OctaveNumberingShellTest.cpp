// The octave numbering preference names every note of the running program,
// as soon as it is chosen and again at the next start.

#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

namespace
{
class OctaveNumberingShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;

    void TearDown() override
    {
        Virodad::NoteNaming::setOctaveNumbering ("C4");
        ShellHomeFixture::TearDown();
    }
};

TEST_F (OctaveNumberingShell, TheChosenNumberingNamesTheNotesNowAndAfterARestart)
{
    struct Choice
    {
        const char* chosen;
        const char* stored;
        const char* middleC;
    };
    // As the preferences page hands it over; anything else is "C4".
    const Choice choices[]{{"C3", "C3", "C3"}, {"C5", "C5", "C5"}, {"c3", "C4", "C4"}, {"C3", "C3", "C3"}};
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (Virodad::NoteNaming::noteName (60), "C4");
        for (const auto& c : choices)
        {
            SCOPED_TRACE (c.chosen);
            shell->setOctaveNumbering (c.chosen);
            EXPECT_EQ (shell->settingsValues().octaveNumbering, c.stored);
            EXPECT_EQ (Virodad::NoteNaming::noteName (60), c.middleC);
        }
    }
    // The next start names notes from the saved choice.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    auto next = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (next->settingsValues().octaveNumbering, "C3");
    EXPECT_EQ (Virodad::NoteNaming::noteName (60), "C3");
}
} // namespace
