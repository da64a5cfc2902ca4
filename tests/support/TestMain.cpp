#include "Common/AppLog.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test executable runs with JUCE initialised and a message manager
// owned by the test thread, so code that posts to the message thread works,
// and logs beside itself. With a display, the window-manager atoms are made
// first: a test whose controls open the display before another test's window
// would otherwise leave JUCE with atoms it cannot use. Text comes from a
// fixed set of font folders (the install script's), so pictures of views do
// not change with whatever other fonts a machine has.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    setenv ("JUCE_FONT_PATH",
            "/usr/share/fonts/truetype/dejavu;/usr/share/fonts/opentype/inter;/usr/share/fonts/truetype/sixtyfour;"
            "/usr/share/fonts/opentype/noto",
            0);
    if (std::getenv ("DISPLAY") != nullptr)
        VirodadTest::prepareDesktopForWindows();
    juce::ScopedJuceInitialiser_GUI juce;
    // Test runs log into a folder of their own, never into the user's log.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    Virodad::AppLog::setLogFile (self.getParentDirectory().getChildFile ("test-logs").getChildFile (
        self.getFileNameWithoutExtension() + ".log"));
    return RUN_ALL_TESTS();
}
