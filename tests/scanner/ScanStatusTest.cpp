#include "platform/ProcessWindows.h"
#include "scanner/ScanStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace Zurozuvu;

namespace
{
// JUCE sets and reads window-manager properties of its windows and fails on an
// X server that never had a window manager to create those atoms (a bare Xvfb);
// create them before JUCE starts, as any window manager would. The connection stays open:
// the server forgets its atoms when its last client leaves.
Display* const atomKeeper = []
{
    auto* display = XOpenDisplay (nullptr);
    if (display != nullptr)
        for (const char* name : {"WM_STATE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                 "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"})
            XInternAtom (display, name, False);
    return display;
}();

class ScanStatusTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File statusFile() const { return folder.getFile().getChildFile ("r.json.status"); }
    void SetUp() override { folder.getFile().createDirectory(); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (ScanStatusTest, PhaseThenWindowLinesWithCrLf)
{
    ScanStatus status (statusFile());
    EXPECT_FALSE (statusFile().exists()); // nothing before the first change
    status.setPhase ("creating\tSynth\r\n");
    EXPECT_EQ (statusFile().loadFileAsString(), "creating Synth");

    status.updateStatusWindows ({"Demo: Please register", "Second"});
    EXPECT_EQ (statusFile().loadFileAsString(), "creating Synth\r\nDemo: Please register\r\nSecond");

    // The same list again writes nothing.
    statusFile().deleteFile();
    status.updateStatusWindows ({"Demo: Please register", "Second"});
    EXPECT_FALSE (statusFile().exists());
    // A change of case is a change.
    status.updateStatusWindows ({"demo: please register", "Second"});
    EXPECT_TRUE (statusFile().exists());
    EXPECT_FALSE (juce::File (statusFile().getFullPathName() + ".tmp").exists());
}

TEST (ScanStatusWindows, LinesAreCleanedCutAndUnique)
{
    const auto longText = juce::String::repeatedString ("ab", 150);
    const auto lines = normaliseWindowTexts ({"  Demo\r\nline two ", "", "DEMO  LINE TWO", "Demo  line two", longText});
    // Texts are compared with their case: the capitals are another window.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "Demo  line two");
    EXPECT_EQ (lines[1], "DEMO  LINE TWO");
    EXPECT_EQ (lines[2], longText.substring (0, 200));
}

TEST (ScanStatusWindows, ListsThisProcessesVisibleWindows)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";
    juce::DocumentWindow window ("Demo: Please register", juce::Colours::grey, 0);
    window.setUsingNativeTitleBar (false);
    window.setBounds (10, 10, 200, 100);
    window.addToDesktop();
    window.setVisible (true);

    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        seen = collectProcessWindows().contains ("Demo: Please register");
    }
    EXPECT_TRUE (seen);

    window.setVisible (false);
    juce::ignoreUnused (window.isMinimised()); // a round trip on JUCE's connection sends the unmap
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        gone = !collectProcessWindows().contains ("Demo: Please register");
    }
    EXPECT_TRUE (gone);
}
} // namespace

// Other clients' windows come and go while the list is made; a window that
// vanishes between the tree query and its attributes must not end the process.
// The churn runs on an X server of this test's own, so the other test
// processes sharing the suite's display never see it.
TEST (ScanStatusWindows, WindowsVanishingDuringTheWalkAreSkipped)
{
    const juce::String number (7000 + (int) (getpid() % 2000));
    const juce::File socket ("/tmp/.X11-unix/X" + number);
    // A server of an earlier run that was killed leaves these behind.
    socket.deleteFile();
    juce::File ("/tmp/.X" + number + "-lock").deleteFile();
    juce::ChildProcess server;
    if (!server.start (juce::StringArray{"Xvfb", ":" + number, "-screen", "0", "320x240x24", "-nolisten", "tcp"}, 0))
        GTEST_SKIP() << "needs Xvfb";
    for (int i = 0; i < 100 && !socket.exists(); ++i)
        juce::Thread::sleep (50);
    if (!socket.exists())
    {
        server.kill();
        GTEST_SKIP() << "Xvfb did not start";
    }
    // The walk opens its connection on first use, from DISPLAY; later tests get the suite's display back.
    const auto suiteDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);

    std::atomic<bool> stop{false};
    std::thread churn ([&stop]
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        while (!stop.load())
        {
            Window windows[16];
            for (auto& w : windows)
            {
                w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
                XMapWindow (display, w);
            }
            XFlush (display);
            for (auto w : windows)
                XDestroyWindow (display, w);
            XFlush (display);
        }
        XCloseDisplay (display);
    });

    // Walked from a thread of its own, whose connection closes with it before the server goes.
    std::thread walker ([]
    {
        for (int i = 0; i < 300; ++i)
            Virodad::Platform::listProcessWindowTitles();
    });
    walker.join();

    stop = true;
    churn.join();
    server.kill();
    if (suiteDisplay.isNotEmpty())
        setenv ("DISPLAY", suiteDisplay.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
    SUCCEED();
}
