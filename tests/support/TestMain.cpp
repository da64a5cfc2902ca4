#include "Common/AppLog.h"
#include "Common/ShortLivedThreads.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
// Under ctest with scripts/with-displays.sh, a test gets a display of its
// own as "CTEST_RESOURCE_GROUP_0_DISPLAYS" = "id:<number>,slots:1".
void useDisplayFromPool()
{
    const char* given = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (given == nullptr)
        return;
    const std::string text (given);
    const auto start = text.find ("id:");
    if (start == std::string::npos)
        return;
    const auto end = text.find (',', start);
    const auto number = text.substr (start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
        return;
    setenv ("DISPLAY", (":" + number).c_str(), 1);
}
} // namespace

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
    useDisplayFromPool();
    setenv ("JUCE_FONT_PATH",
            "/usr/share/fonts/truetype/dejavu;/usr/share/fonts/opentype/inter;/usr/share/fonts/truetype/sixtyfour;"
            "/usr/share/fonts/opentype/noto",
            0);
    if (std::getenv ("DISPLAY") != nullptr)
        VirodadTest::prepareDesktopForWindows();
    juce::ScopedJuceInitialiser_GUI juce;
    // Parameterised suites build panels while their tests are registered,
    // before JUCE is initialised; a timer one of them started then made the
    // framework's timer thread, whose start may never come. This starts it.
    juce::Timer::callPendingTimersSynchronously();
    // Test runs log into a folder of their own, never into the user's log.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    Virodad::AppLog::setLogFile (self.getParentDirectory().getChildFile ("test-logs").getChildFile (
        self.getFileNameWithoutExtension() + ".log"));
    const int failed = RUN_ALL_TESTS();
    // A request a test left on its way ends before the exit tears its libraries down: waited for
    // past the longest connection time-out a request has (15 s), so none is still inside them.
    Virodad::ShortLivedThreads::waitForAll (20000);
    return failed;
}
