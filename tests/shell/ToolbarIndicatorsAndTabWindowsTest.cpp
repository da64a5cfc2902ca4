/*
 * Checks the toolbar's song position and output meters, the memory for window places, and a whole
 * shell whose tabs move between their docked place and floating windows. The first tests feed
 * hand-made values, such as frames from FakeTap, and need no message loop. The shell tests build a
 * shell over the fixture's engine and device manager and find popped-out windows by scanning the
 * desktop. Clicks, close buttons, MIDI lights and restored windows take effect through posted
 * messages, so those tests pump with a time limit before checking. Where two shells are made in
 * turn, the second shows what the first one saved.
 */
#include "app/settings/SettingsFile.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/MainToolbar.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTabStrip.h"
#include "shell/ToolbarIndicators.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/CommandSet.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/PoppableTabSet.h"
#include "widgets/WindowPositionMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <thread>

using VirodadTest::pumpMessagesUntil;

namespace
{
// ---- the song position -----------------------------------------------------------------

TEST (ToolbarTimePosition, BarAndSixteenthFollowTempoAndMeter)
{
    // Bar and step count from 1, and a step is a sixteenth. At 120 BPM a sixteenth lasts 0.125 s:
    // 0.49 s is 3.92 of them, so step 4, and 3.75 s is 30, which is one 4/4 bar of 16 plus 14, so
    // bar 2 step 15. The tempo counts quarters even in 6/8: one second at 60 BPM is four
    // sixteenths, so step 5. A time before the start reads as the start.
    struct Case
    {
        double seconds, bpm;
        int numerator, denominator;
        int bar, step;
    } cases[] = {
        {0.0, 120.0, 4, 4, 1, 1},   {0.49, 120.0, 4, 4, 1, 4}, {0.5, 120.0, 4, 4, 1, 5}, {2.0, 120.0, 4, 4, 2, 1},
        {3.75, 120.0, 4, 4, 2, 15}, {1.5, 120.0, 3, 4, 2, 1},  {1.0, 60.0, 6, 8, 1, 5},  {-3.0, 120.0, 4, 4, 1, 1},
    };
    for (const auto& c : cases)
    {
        // A single point at 0 gives one tempo for the whole song.
        Virodad::TempoMap tempo;
        tempo.setPoints ({{0.0, c.bpm}});
        const Virodad::MeterMap meter (c.numerator, c.denominator);
        const auto p = Virodad::toolbarTimePosition (c.seconds, tempo, meter);
        EXPECT_EQ (p.bar, c.bar) << c.seconds << " s at " << c.numerator << "/" << c.denominator;
        EXPECT_EQ (p.step, c.step) << c.seconds << " s at " << c.numerator << "/" << c.denominator;
        EXPECT_GE (p.seconds, 0.0);
    }
}

// ---- the output view's feed --------------------------------------------------------------

// Frames the way the engine's tap hands them out: from the reader's position on.
struct FakeTap
{
    // Nothing is ever dropped from the queue, so it holds all the frames added and its first one
    // stays at position 0.
    std::deque<std::pair<float, float>> frames;
    int64_t written = 0;
    void add (int n, float left, float right)
    {
        for (int i = 0; i < n; ++i)
            frames.emplace_back (left, right);
        written += n;
    }
    // The position belongs to the reader and is moved on by the number of frames handed out. With
    // 6600 frames written and the reader at 5000, a large enough buffer gets 1600 frames and the
    // position becomes 6600.
    int read (int64_t& position, float* l, float* r, int capacity)
    {
        // A position past the end is pulled back to it, so such a reader gets nothing now and then
        // just the frames added later.
        if (position > written)
            position = written;
        const int64_t first = written - (int64_t)frames.size();
        // A reader that fell behind the oldest kept frame is moved up to it, which keeps the index
        // into the queue from going negative.
        position = std::max (position, first);
        const int n = (int)std::min<int64_t> (capacity, written - position);
        for (int i = 0; i < n; ++i)
        {
            const auto& f = frames[(size_t)(position - first + i)];
            l[i] = f.first;
            r[i] = f.second;
        }
        position += n;
        return n;
    }
};

TEST (OutputVisualizerFeed, ShowsWhatPlaysNowAndStopsRepaintingInSilence)
{
    FakeTap tap;
    tap.add (5000, 0.9f, 0.9f); // played before the view existed
    Virodad::OutputVisualizerFeed feed;
    feed.read = [&tap] (int64_t& p, float* l, float* r, int n) { return tap.read (p, l, r, n); };
    feed.sampleRate = [] { return 48000.0; };
    OutputVisualizer view (nullptr);

    // The first tick just takes up its place at the end of what was written; sound has to be added
    // after it to be seen. The other feed tests start with such an empty tick too.
    feed.tick (view);
    EXPECT_FLOAT_EQ (view.levels.peakLeft, 0.0f) << "the old frames are skipped";

    // 1600 frames are a thirtieth of a second at 48 kHz. The right side is negative to show that
    // the meters take its size: -0.25 moves the peak to 0.2 * 0.25 = 0.05. The frames include one
    // whole 1024-frame window, so the average moves as well.
    tap.add (1600, 0.5f, -0.25f);
    feed.tick (view);
    EXPECT_NEAR (view.levels.peakLeft, 0.2f * 0.5f, 1.0e-6) << "the meter moves a fifth of the way a tick";
    EXPECT_NEAR (view.levels.peakRight, 0.2f * 0.25f, 1.0e-6);
    EXPECT_NEAR (view.levels.averageLeft, 0.22f * 0.5f, 1.0e-6);
    // The write index names the slot to be filled next, so the newest sample is one before it.
    // Adding ringSize before taking the remainder keeps the index valid when the write index is 0.
    EXPECT_NEAR (view.waveformLeft[(size_t)((view.ringWriteIndex + OutputVisualizer::ringSize - 1) %
                                            OutputVisualizer::ringSize)],
                 0.5f, 1.0e-6);
    EXPECT_TRUE (view.repaintAfterTick);

    // Silence: the picture decays, then the ticks stop asking for repaints.
    int repaints = 0;
    for (int i = 0; i < 120; ++i)
    {
        tap.add (1600, 0.0f, 0.0f);
        // Set again before each tick, so a false afterwards can come from nothing but that tick.
        view.repaintAfterTick = true;
        feed.tick (view);
        repaints += view.repaintAfterTick ? 1 : 0;
    }
    EXPECT_TRUE (feed.isShowingSilence());
    EXPECT_FALSE (view.repaintAfterTick);
    // At least eleven of the 120 silent ticks must have asked for no repaint.
    EXPECT_LT (repaints, 110);
    // Falling by 0.92 a tick alone would still leave a few hundred-thousandths after 120 ticks,
    // more than this comparison allows, so the level has to be set to zero once it is small
    // enough.
    EXPECT_FLOAT_EQ (view.levels.peakLeft, 0.0f);

    // Sound again repaints at once.
    tap.add (1600, 0.3f, 0.3f);
    feed.tick (view);
    EXPECT_TRUE (view.repaintAfterTick);
}

// The meters' ballistics: a held peak falling by 0.92 a tick that the shown
// level follows by a fifth, and an RMS taken over whole 1024-frame windows
// that the shown average follows by 0.22.
TEST (OutputVisualizerFeed, MetersHoldPeaksAndAverageOverWholeWindows)
{
    FakeTap tap;
    Virodad::OutputVisualizerFeed feed;
    feed.read = [&tap] (int64_t& p, float* l, float* r, int n) { return tap.read (p, l, r, n); };
    feed.sampleRate = [] { return 48000.0; };
    OutputVisualizer view (nullptr);
    feed.tick (view);

    // Full scale for five ticks: the shown peak is 1 - 0.8^k after tick k.
    float shown = 0.0f, average = 0.0f;
    // The expected value is built up tick by tick, each moving a fifth of the way to the peak of
    // 1: 0.2, then 0.36, then 0.488. The right side follows the same curve at half height, as its
    // sample is -0.5.
    for (int k = 1; k <= 5; ++k)
    {
        tap.add (1600, 1.0f, -0.5f);
        feed.tick (view);
        shown = 0.8f * shown + 0.2f;
        EXPECT_NEAR (view.levels.peakLeft, shown, 1.0e-5) << k;
        EXPECT_NEAR (view.levels.peakRight, 0.5f * shown, 1.0e-5) << k;
    }
    // Silence: the held peak falls by 0.92 a tick and the meter follows it down.
    float held = 1.0f;
    // The held peak drops before the meter follows it. After the five loud ticks the meter stands
    // at 0.672; the first silent tick lowers the held peak to 0.92, and the meter still rises to
    // 0.8 * 0.672 + 0.2 * 0.92 = 0.722. A meter that followed the silent samples themselves would
    // fall at once.
    for (int m = 1; m <= 10; ++m)
    {
        tap.add (1600, 0.0f, 0.0f);
        feed.tick (view);
        held *= 0.92f;
        shown = 0.8f * shown + 0.2f * held;
        EXPECT_NEAR (view.levels.peakLeft, shown, 1.0e-4) << m;
    }
    EXPECT_GT (view.levels.peakLeft, 0.3f) << "a peak still shows ten ticks later";

    // A fresh start: 1024 silent frames close a window of RMS 0; 600 loud
    // frames close none, so the average does not move yet.
    Virodad::OutputVisualizerFeed fresh;
    FakeTap quiet;
    fresh.read = [&quiet] (int64_t& p, float* l, float* r, int n) { return quiet.read (p, l, r, n); };
    OutputVisualizer meter (nullptr);
    fresh.tick (meter);
    // Exactly one window of silence, so the next loud frame is the first of a new window. That
    // makes 600 + 424 frames one full window with no silence mixed into its RMS.
    quiet.add (1024, 0.0f, 0.0f);
    fresh.tick (meter);
    quiet.add (600, 1.0f, 1.0f);
    fresh.tick (meter);
    EXPECT_FLOAT_EQ (meter.levels.averageLeft, 0.0f) << "no whole window of sound yet";
    quiet.add (424, 1.0f, 1.0f); // the window is whole: RMS 1
    fresh.tick (meter);
    average = 0.22f;
    EXPECT_NEAR (meter.levels.averageLeft, average, 1.0e-5);
    quiet.add (1024, 1.0f, 1.0f);
    fresh.tick (meter);
    // The second loud window moves the average another 0.22 of the way to 1: 0.78 * 0.22 + 0.22 =
    // 0.3916.
    average = 0.78f * average + 0.22f;
    EXPECT_NEAR (meter.levels.averageRight, average, 1.0e-5);
}

TEST (OutputVisualizerFeed, TheSpectrumPeaksInTheBandOfTheTone)
{
    FakeTap tap;
    Virodad::OutputVisualizerFeed feed;
    feed.read = [&tap] (int64_t& p, float* l, float* r, int n) { return tap.read (p, l, r, n); };
    feed.sampleRate = [] { return 48000.0; };
    OutputVisualizer view (nullptr);
    view.setMode (OutputVisualizer::spectrumMode);
    feed.tick (view);

    // A 1 kHz sine at half scale.
    constexpr double rate = 48000.0, hz = 1000.0;
    // The sample counter runs on over the ticks. 1600 frames hold 33 and a third periods of 1 kHz,
    // so starting from 0 at each tick would put a jump into the wave and spread its energy over
    // other bands.
    int64_t n = 0;
    // Thirty ticks of 1600 frames are one second of sound, time enough for the shown bands to rise
    // close to their final height.
    for (int t = 0; t < 30; ++t)
    {
        for (int i = 0; i < 1600; ++i, ++n)
        {
            const auto v = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double)n / rate);
            tap.add (1, v, v);
        }
        feed.tick (view);
    }
    const auto loudest = std::max_element (view.spectrum.begin(), view.spectrum.end()) - view.spectrum.begin();
    // The band holding 1 kHz on the 20 Hz to 20 kHz log axis.
    const int expected = (int)std::floor (std::log (hz / 20.0) / std::log (1000.0) * OutputVisualizer::bandCount);
    // log(1000 / 20) / log(1000) is about 0.566, so the tone belongs a little above the middle of
    // the bands. One band either way is allowed, as the analysis bins do not line up with the band
    // edges.
    EXPECT_NEAR ((double)loudest, (double)expected, 1.0);
    EXPECT_GT (view.spectrum[(size_t)loudest], 0.8f);
    // A band near the 20 Hz end has to stay low, or the picture would be raised everywhere rather
    // than at the tone.
    EXPECT_LT (view.spectrum[2], 0.3f);
}

// The spectrum is analysed once per whole 1024-sample block, in any mode: a
// part block changes nothing, and a tick without a new block lets the
// analysed bands fall by 0.85 while the shown ones follow (0.55 up, 0.2 down).
TEST (OutputVisualizerFeed, TheSpectrumIsAnalysedPerWholeBlockAndFallsBetweenBlocks)
{
    FakeTap tap;
    Virodad::OutputVisualizerFeed feed;
    feed.read = [&tap] (int64_t& p, float* l, float* r, int n) { return tap.read (p, l, r, n); };
    feed.sampleRate = [] { return 48000.0; };
    OutputVisualizer view (nullptr);
    // The view is deliberately not showing the spectrum, so the changes below prove that the
    // analysis does not depend on the mode.
    ASSERT_NE (view.getMode(), OutputVisualizer::spectrumMode);
    feed.tick (view);

    int64_t n = 0;
    // Adds the next stretch of one unbroken sine: the counter outside the lambda carries the phase
    // from call to call.
    const auto tone = [&] (int frames)
    {
        for (int i = 0; i < frames; ++i, ++n)
        {
            const auto v =
                0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double)n / 48000.0);
            tap.add (1, v, v);
        }
    };
    tone (600);
    feed.tick (view);
    for (auto v : view.spectrum)
        EXPECT_FLOAT_EQ (v, 0.0f) << "no whole block yet";

    // 600 + 424 frames complete the first block of 1024, and this tick analyses it.
    tone (424);
    feed.tick (view);
    const auto loudest =
        (size_t)(std::max_element (view.spectrum.begin(), view.spectrum.end()) - view.spectrum.begin());
    const float first = view.spectrum[loudest];
    ASSERT_GT (first, 0.1f);
    // Dividing the rise back out gives the analysed height, from which the loop can predict both
    // curves without knowing the level itself.
    const float analysed = first / 0.55f; // the shown band rose from 0 by 0.55 of the way

    float shown = first, band = analysed;
    // With the analysed height as 1, the shown band starts at 0.55. The analysed one falls to 0.85
    // and 0.7225, still above it, so the shown band climbs to 0.715 and 0.719; at 0.614 it is
    // overtaken and begins to fall by a fifth of the gap. The ticks thus cover both the rising and
    // the falling rate.
    for (int t = 0; t < 6; ++t)
    {
        feed.tick (view); // no frames: no new block
        band *= 0.85f;
        shown += (band - shown) * (band > shown ? 0.55f : 0.2f);
        EXPECT_NEAR (view.spectrum[loudest], shown, 1.0e-4f) << t;
    }
}

// ---- window places -----------------------------------------------------------------------

TEST (WindowPlaces, RememberedNewestFirstAndKeptReachable)
{
    WindowPositionMemory places;
    places.remember ("tab:Mixer", {10, 20, 300, 200}, false);
    places.remember ("tab:EQ", {30, 40, 300, 200}, false);
    // A key seen before gets the new bounds and moves to the front instead of being stored twice.
    // The two calls after it, with an empty key and with a width of 0, store nothing, so two
    // places remain.
    places.remember ("tab:Mixer", {50, 60, 310, 210}, false);
    places.remember ("", {1, 1, 10, 10}, false);
    places.remember ("tab:Zero", {1, 1, 0, 10}, false);
    ASSERT_EQ (places.size(), 2);
    {
        juce::XmlElement root ("VirodadSettings");
        places.saveToXml (root);
        const auto* first = root.getChildByName ("WindowPositions")->getFirstChildElement();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getStringAttribute ("key"), "tab:Mixer") << "the newest first";
    }
    ASSERT_TRUE (places.lookup ("tab:Mixer").has_value());
    EXPECT_EQ (places.lookup ("tab:Mixer")->bounds.getWidth(), 310);
    EXPECT_FALSE (places.lookup ("tab:Nope").has_value());
    // 250 further keys are enough to pass the limit; the size then stays at the capacity.
    for (int i = 0; i < 250; ++i)
        places.remember ("k" + juce::String (i), {0, 0, 5, 5}, false);
    EXPECT_EQ (places.size(), WindowPositionMemory::capacity);

    const juce::Rectangle<int> work (0, 0, 1920, 1080);
    struct Case
    {
        // In a 1920 x 1080 area with a 24 px title bar the left edge may go to 1920 - 50 = 1870 at
        // most and the top to 1080 - 24 = 1056. To the left, a 400 px window stops at 50 - 400 =
        // -350. The size stays as it is.
        juce::Rectangle<int> in, out;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},   // inside stays
        {{5000, 100, 400, 300}, {1870, 100, 400, 300}}, // far right: 50 px stay inside
        {{-1000, 100, 400, 300}, {-350, 100, 400, 300}},
        {{100, -200, 400, 300}, {100, 0, 400, 300}}, // the title bar stays on screen
        {{100, 5000, 400, 300}, {100, 1056, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::keepWindowReachable (c.in, work, 24), c.out) << c.in.toString();
}

// ---- the shell ---------------------------------------------------------------------------

class ShellWindowsFixture : public VirodadTest::ShellHomeFixture
{
protected:
    // The engine and the device manager belong to the fixture, so they outlive the shells a test
    // makes, and a second shell in the same test runs on the same engine with whatever the first
    // left in it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;

    // Scans the desktop anew on each call. Docking destroys the window, so a pointer from an
    // earlier call must not be used after it.
    static std::vector<Virodad::FloatingPluginWindow*> floatingWindows()
    {
        std::vector<Virodad::FloatingPluginWindow*> out;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Virodad::FloatingPluginWindow*> (desktop.getComponent (i)))
                out.push_back (w);
        return out;
    }
};

TEST_F (ShellWindowsFixture, ABottomTabPopsOutIntoAWindowAndItsCloseButtonDocksIt)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& bottom = shell->getBottomTabs();
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    shell->resized();
    EXPECT_TRUE (shell->getToolbar().outputVisualizer->isVisible());

    ASSERT_TRUE (shell->popOutCurrentBottomTab());
    EXPECT_EQ (bottom.indexOfTab ("Mixer"), -1);
    EXPECT_NE (bottom.getCurrentTabIndex(), -1) << "another tab is shown";
    ASSERT_EQ (floatingWindows().size(), 1u);
    auto* window = floatingWindows().front();
    EXPECT_EQ (window->getName(), "Mixer");
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"bottom:Mixer"}));
    EXPECT_FALSE (bottom.popOut ("Mixer")) << "already out";

    // The window's place is kept under the tab's key.
    window->setTopLeftPosition (123, 77);
    const auto place = shell->settingsValues().windowPositions.lookup ("tab:Mixer");
    ASSERT_TRUE (place.has_value());
    EXPECT_EQ (place->bounds.getPosition(), juce::Point<int> (123, 77));

    // The window's own callback is still running here, and docking destroys the window, so the
    // dock is posted and the window must still exist right after the call.
    window->closeButtonPressed();
    EXPECT_EQ (floatingWindows().size(), 1u) << "docking waits for the next message";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().empty(); }, 2000));
    EXPECT_EQ (bottom.indexOfTab ("Mixer"), 2) << "back at its old place";
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());

    // The next window of that tab opens where the last one was.
    ASSERT_TRUE (bottom.popOut ("Mixer"));
    ASSERT_EQ (floatingWindows().size(), 1u);
    EXPECT_EQ (floatingWindows().front()->getPosition(), juce::Point<int> (123, 77));
    // Docking by name works at once, without pumping, unlike the close button. A second call finds
    // nothing popped out and answers false.
    EXPECT_TRUE (shell->dockPoppedOutTab ("Mixer"));
    EXPECT_TRUE (floatingWindows().empty());
    EXPECT_FALSE (shell->dockPoppedOutTab ("Mixer"));
}

// Written for people to look at when VIRODAD_SHOT_DIR is set.
void saveShot (juce::Component& c, const juce::String& name)
{
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    if (shots.isEmpty())
        return;
    const auto file = juce::File (shots).getChildFile (name + ".png");
    // A FileOutputStream opened on a file that exists writes after its old content, so the old
    // picture is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
}

// A popped-out tab's window is the floating editor window, and the
// "floatingWindows" clock task looks after it as after the editors: a window
// left off every display comes back with at least 50 pixels in the work area.
TEST_F (ShellWindowsFixture, TheFloatingWindowsTaskKeepsPoppedOutTabWindowsWithinReach)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    ASSERT_EQ (floatingWindows().size(), 1u);
    auto* window = floatingWindows().front();
    ASSERT_NE (dynamic_cast<::FloatingPluginWindow*> (window), nullptr);
    saveShot (*window, "popped-out-mixer-window");
    juce::RectangleList<int> displays;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.add (d.userArea);
    // The bounding box of all the displays' usable areas; it must not be empty, or the limits
    // below would mean nothing.
    const auto work = displays.getBounds();
    ASSERT_FALSE (work.isEmpty());

    window->setTopLeftPosition (work.getRight() + 4000, work.getBottom() + 3000);
    // The task is called directly instead of waiting for the clock, so the new bounds can be read
    // straight after it.
    shell->uiTickFloatingWindows();
    const auto bounds = window->getBounds();
    EXPECT_GE (work.getRight() - bounds.getX(), 50) << bounds.toString();
    EXPECT_LE (bounds.getY(), work.getBottom() - 22) << bounds.toString();
    // The main window is not on screen here: its floating windows hide with it.
    ASSERT_FALSE (shell->isShowing());
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (dynamic_cast<::FloatingPluginWindow*> (window)->isHiddenWithOwner());
    EXPECT_TRUE (shell->dockPoppedOutTab ("Mixer"));
}

TEST_F (ShellWindowsFixture, BottomTabsPopOutByNameAndAreFoundFromTheComponentsInTheirWindows)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& bottom = shell->getBottomTabs();
    EXPECT_FALSE (shell->popOutBottomTab ("No Such Tab"));
    EXPECT_EQ (shell->getActivePoppedOutTabWindow(), nullptr);
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    EXPECT_FALSE (shell->popOutBottomTab ("Mixer")) << "already out";
    ASSERT_TRUE (shell->popOutBottomTab ("Content"));
    ASSERT_EQ (floatingWindows().size(), 2u);

    for (auto* window : floatingWindows())
    {
        auto* inside = window->getContentComponent();
        ASSERT_NE (inside, nullptr);
        EXPECT_TRUE (shell->isInPoppedOutTabWindow (inside)) << window->getName();
        EXPECT_TRUE (shell->isInPoppedOutTabWindow (window));
        EXPECT_EQ (shell->isInPoppedOutContentTab (inside), window->getName() == "Content") << window->getName();
        EXPECT_EQ (shell->isInPoppedOutContentTab (window), window->getName() == "Content");
    }
    EXPECT_FALSE (shell->isInPoppedOutTabWindow (&bottom)) << "the docked bar";
    EXPECT_FALSE (shell->isInPoppedOutTabWindow (nullptr));
    EXPECT_FALSE (shell->isInPoppedOutContentTab (nullptr));

    // The order of the windows on the desktop is not fixed, so the Mixer's window is picked by its
    // name; with two windows, if it is not the front one it is the back one.
    auto* mixerWindow =
        floatingWindows().front()->getName() == "Mixer" ? floatingWindows().front() : floatingWindows().back();
    mixerWindow->toFront (true);
    // Whether a window becomes active is up to the system's window manager. Where it does not
    // happen within a second, the check is left out rather than failed.
    if (pumpMessagesUntil ([&] { return mixerWindow->isActiveWindow(); }, 1000))
    {
        EXPECT_EQ (shell->getActivePoppedOutTabWindow(), mixerWindow);
    }

    shell->dockAllPoppedOutTabs();
    EXPECT_TRUE (floatingWindows().empty());
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
    EXPECT_NE (bottom.indexOfTab ("Mixer"), -1);
    EXPECT_NE (bottom.indexOfTab ("Content"), -1);
    EXPECT_EQ (shell->getActivePoppedOutTabWindow(), nullptr);
}

TEST_F (ShellWindowsFixture, SwitchingDetachedPluginWindowsClosesEditorsAndDocksTabsOnlyOnAChange)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // The current choice is read rather than assumed, so the test holds for either default: it
    // first sets the same value, then the opposite one.
    const bool detached = shell->settingsValues().pluginWindowsDetached;
    // Stand-ins for an instrument editor and an effect detail window.
    auto& windows = shell->getEditorWindows();
    auto* editor = new juce::Component();
    // The window list takes ownership of the component in the next line. The safe pointer turns
    // null when it is deleted, which is how the test sees it close without touching freed memory.
    juce::Component::SafePointer<juce::Component> editorAlive (editor);
    windows.instrumentWindows[0].reset (editor);
    windows.openInstrumentEditors = {0};
    windows.effectWindows[{0, "EQ"}].window = std::make_unique<juce::Component>();

    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    shell->setPluginWindowsDetached (detached, false);
    EXPECT_NE (editorAlive, nullptr) << "the same choice again changes nothing";
    EXPECT_EQ (floatingWindows().size(), 1u);

    shell->setPluginWindowsDetached (!detached, false);
    EXPECT_EQ (editorAlive, nullptr);
    EXPECT_TRUE (windows.instrumentWindows.empty());
    EXPECT_TRUE (windows.effectWindows.empty());
    EXPECT_TRUE (windows.openInstrumentEditors.empty());
    EXPECT_TRUE (floatingWindows().empty()) << "popped-out tabs come back";
    EXPECT_NE (shell->getBottomTabs().indexOfTab ("Mixer"), -1);
    EXPECT_EQ (shell->settingsValues().pluginWindowsDetached, !detached);
}

TEST_F (ShellWindowsFixture, ClosedBottomTabsLeaveTheBarAndComeBackInTheirPlace)
{
    // Declared before the shell, so it is destroyed after the tab bar that shows it at the end of
    // the test.
    juce::Component standIn; // a Mixer page put back by hand
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& bottom = shell->getBottomTabs();
    // Parses the settings file afresh on each call, so the checks see what is on disk and not the
    // shell's own values. A missing file gives a text that no list can match.
    const auto savedList = []
    {
        const auto xml = juce::XmlDocument::parse (Virodad::settingsFile());
        return xml != nullptr ? xml->getStringAttribute ("hiddenBottomTabs") : juce::String ("(no settings file)");
    };
    ASSERT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "Mixer", "Visual Mixer", "Inputs", "EQ"}));

    // Only the closable tabs close.
    shell->setBottomTabClosed ("Rack", true);
    EXPECT_GE (bottom.indexOfTab ("Rack"), 0);
    EXPECT_FALSE (shell->isBottomTabClosed ("Rack"));

    // The list keeps the closable order whatever the order of closing, and is saved at once.
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleInputsTab").succeeded);
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleVisualMixerTab").succeeded);
    EXPECT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "Mixer", "EQ"}));
    EXPECT_TRUE (shell->isBottomTabClosed ("Inputs"));
    EXPECT_EQ (savedList(), "Visual Mixer,Inputs");

    // A popped-out Mixer is docked and taken off; "Rack" is shown instead; a hidden panel stays hidden.
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    ASSERT_TRUE (shell->popOutCurrentBottomTab());
    shell->setBottomPanelVisible (false);
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleMixerTab").succeeded);
    EXPECT_TRUE (floatingWindows().empty());
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
    EXPECT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "EQ"}));
    EXPECT_EQ (bottom.getCurrentTabName(), "Rack");
    EXPECT_FALSE (shell->isBottomPanelVisible());
    EXPECT_EQ (savedList(), "Mixer,Visual Mixer,Inputs");
    bottom.setCurrentTabIndex (bottom.indexOfTab ("EQ"));

    // Reopened between "Rack" and "Visual Mixer" (or what stands after it), shown, with the panel.
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleMixerTab").succeeded);
    // Visual Mixer is still closed here, so the Mixer goes before EQ, the next tab that is
    // present.
    EXPECT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "Mixer", "EQ"}));
    EXPECT_EQ (bottom.getCurrentTabName(), "Mixer");
    EXPECT_TRUE (shell->isBottomPanelVisible());
    EXPECT_TRUE (bottom.getCurrentContentComponent()->isVisible());
    shell->setBottomTabClosed ("Visual Mixer", false);
    EXPECT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "Mixer", "Visual Mixer", "EQ"}));
    EXPECT_EQ (savedList(), "Inputs");

    // Closing a tab that is not the shown one keeps the shown one.
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Content"));
    shell->setBottomTabClosed ("Mixer", true);
    EXPECT_EQ (bottom.getCurrentTabName(), "Content");

    // The start-up step takes the saved tabs off a full bar.
    Virodad::insertBottomTabInCanonicalOrder (bottom, "Mixer", juce::Colours::grey, &standIn);
    shell->applyClosedBottomTabs();
    EXPECT_EQ (bottom.getTabNames(), juce::StringArray ({"Content", "Rack", "Visual Mixer", "EQ"}));
}

TEST_F (ShellWindowsFixture, TheRackWindowCarriesItsChainSwitch)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    ASSERT_TRUE (shell->getBottomTabs().popOut ("Rack"));
    ASSERT_EQ (floatingWindows().size(), 1u);
    // Searches depth first for the tab's host inside the window. It is a std::function because the
    // lambda calls itself and needs a name to capture.
    const std::function<Virodad::PoppableTabsDetail::TabWindowHost*(juce::Component&)> findHost =
        [&] (juce::Component& c) -> Virodad::PoppableTabsDetail::TabWindowHost*
    {
        if (auto* host = dynamic_cast<Virodad::PoppableTabsDetail::TabWindowHost*> (&c))
            return host;
        for (auto* child : c.getChildren())
            if (auto* host = findHost (*child))
                return host;
        return nullptr;
    };
    auto* host = findHost (*floatingWindows().front());
    ASSERT_NE (host, nullptr);
    EXPECT_NE (host->headerControl, nullptr) << "the Rack window has its FX switch";
    EXPECT_TRUE (shell->dockPoppedOutTab ("Rack"));
}

TEST_F (ShellWindowsFixture, RoutingPopsOutOfTheTracksAreaAndAWindowClosedDuringShutdownDoesNothing)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // Runs the callback of the arrangement's button directly, without a click or layout.
    shell->getArrangementPanel().onOpenInWindow();
    EXPECT_TRUE (shell->isTabPoppedOut ("Routing"));
    EXPECT_FALSE (shell->isTabPoppedOut ("Tracks")) << "the arrangement stays";
    ASSERT_EQ (floatingWindows().size(), 1u);
    // The close is posted but not yet delivered when the shell goes. The shell must take its
    // windows with it, and the pumping at the end delivers the late message, which then has to
    // find nothing to act on.
    floatingWindows().front()->closeButtonPressed(); // posted, then the shell goes
    shell.reset();
    EXPECT_TRUE (floatingWindows().empty());
    pumpMessagesUntil ([] { return false; }, 200);
}

TEST_F (ShellWindowsFixture, PoppedOutWindowsComeBackAtTheNextStart)
{
    {
        // The first shell lives in its own block, so it is fully destroyed, and its open windows
        // recorded, before the second one starts.
        auto shell = VirodadTest::makeShell (engine, devices, false);
        // Popping out is not possible straight after the start, so the test waits until the bar
        // allows it for this tab.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getBottomTabs().canPopOut ("EQ"); }, 2000));
        ASSERT_TRUE (shell->getBottomTabs().popOut ("EQ"));
        shell->getArrangementPanel().onOpenInWindow();
        ASSERT_TRUE (shell->isTabPoppedOut ("Routing"));
        pumpMessagesUntil ([] { return false; }, 100); // the restore follow-up has run
    }
    EXPECT_TRUE (floatingWindows().empty());
    auto shell = VirodadTest::makeShell (engine, devices, false);
    // The second shell brings the windows back through messages. The names carry the area a tab
    // came from: "bottom:" for the tab bar, "tracks:" for the arrangement.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().size() == 2; }, 3000));
    EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"bottom:EQ", "tracks:Routing"}));
    EXPECT_EQ (shell->getBottomTabs().indexOfTab ("EQ"), -1);
}

TEST_F (ShellWindowsFixture, TheOpenInWindowButtonFollowsTheShownTab)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1400, 1000);
    auto& bottom = shell->getBottomTabs();
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Inputs"));
    auto* openInWindow = dynamic_cast<juce::Button*> (shell->findChildWithID ("openInWindow"));
    ASSERT_NE (openInWindow, nullptr);
    EXPECT_TRUE (openInWindow->isVisible());
    // The button is a child of the shell and not of the tab bar, so its place over the bar is
    // checked in the shell's coordinates, which both bounds share.
    EXPECT_TRUE (bottom.getBounds().contains (openInWindow->getBounds().getCentre()));
    // triggerClick posts the click, so the tab leaves the bar once messages are pumped.
    openInWindow->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bottom.indexOfTab ("Inputs") == -1; }, 2000));
    EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"bottom:Inputs"}));
}

void saveScreenshot (juce::Component& shown, const juce::String& name)
{
    const auto* folder = std::getenv ("VIRODAD_SCREENSHOTS");
    if (folder == nullptr)
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shown.createComponentSnapshot (shown.getLocalBounds()), out);
}

// The arrangement's "Open in window" button, a child of its header bar.
juce::Button* findOpenInWindowButton (juce::Component& in)
{
    // Depth-first search by tooltip: a child is tested before its own children, and null comes
    // back when no button matches.
    for (auto* child : in.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getTooltip() == "Open in window")
            return b;
        if (auto* b = findOpenInWindowButton (*child))
            return b;
    }
    return nullptr;
}

void clickArrangementTab (TracksArrangementPanel& arrangement, bool routing)
{
    juce::Component* bar = nullptr;
    juce::Rectangle<int> tab;
    // Fills in the header bar and the tab's rectangle; it fails when that view is not offered. The
    // assertion ends just this helper, so callers check the view mode afterwards.
    ASSERT_TRUE (arrangement.getHeaderTabTarget (routing, bar, tab));
    // The header reacts to the press, so no mouse-up is sent.
    bar->mouseDown (
        VirodadTest::mouseEventOn (*bar, tab.getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier));
}

TEST_F (ShellWindowsFixture, TheRoutingViewOpensInAWindowFromItsButtonAndComesBackWhenClosed)
{
    using View = TracksArrangementPanel::TrackAreaView;
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1400, 1000);
    // On the desktop and visible, the shell makes isShowing() true for its children, which the
    // checks on the arrangement and the routing panel need.
    shell->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    shell->setVisible (true);
    auto& arrangement = shell->getArrangementPanel();
    auto& routingPanel = shell->getMixer().getRoutingPanel();
    auto* button = findOpenInWindowButton (arrangement);
    ASSERT_NE (button, nullptr);
    EXPECT_FALSE (button->isVisible()) << "the track view offers no window";
    EXPECT_TRUE (shell->isShowing() && arrangement.isShowing()) << "the arrangement fills the tracks area itself";

    clickArrangementTab (arrangement, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getViewMode() == View::Routing; }, 2000));
    EXPECT_TRUE (shell->isRoutingViewShown());
    EXPECT_TRUE (arrangement.isParentOf (&routingPanel) && routingPanel.isShowing());
    ASSERT_TRUE (button->isVisible());
    EXPECT_EQ (button->getTooltip(), "Open in window");
    saveScreenshot (*shell, "routing_open_in_window_button");

    button->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().size() == 1; }, 2000));
    auto* window = floatingWindows().front();
    EXPECT_EQ (window->getName(), "Routing");
    saveScreenshot (*window, "routing_in_its_window");
    saveScreenshot (*shell, "routing_popped_out_main_window");
    // The very same panel moves into the window; no second one is made. This is why the
    // arrangement cannot offer the routing view meanwhile and falls back to its tracks.
    EXPECT_TRUE (window->isParentOf (&routingPanel));
    EXPECT_EQ (arrangement.getViewMode(), View::Tracks) << "the arrangement falls back to its track view";
    juce::Component* bar = nullptr;
    juce::Rectangle<int> tab;
    EXPECT_FALSE (arrangement.getHeaderTabTarget (true, bar, tab)) << "no routing view is offered meanwhile";
    EXPECT_TRUE (arrangement.getLanesViewport().isVisible());
    EXPECT_FALSE (shell->isRoutingViewShown());
    EXPECT_FALSE (button->isVisible());
    EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"tracks:Routing"}));
    // The place is stored under a "tracksview:" key, apart from the "tab:" keys of the bottom
    // tabs.
    EXPECT_TRUE (shell->settingsValues().windowPositions.lookup ("tracksview:Routing").has_value());

    window->closeButtonPressed();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().empty(); }, 2000));
    EXPECT_EQ (arrangement.getViewMode(), View::Routing) << "docking back shows the routing view";
    EXPECT_TRUE (arrangement.getHeaderTabTarget (true, bar, tab));
    EXPECT_TRUE (arrangement.isParentOf (&routingPanel) && routingPanel.isShowing());
    EXPECT_TRUE (button->isVisible());
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());

    // Back on the track view, the routing command docks a popped-out view and shows it.
    clickArrangementTab (arrangement, false);
    ASSERT_EQ (arrangement.getViewMode(), View::Tracks);
    ASSERT_TRUE (static_cast<bool> (arrangement.onOpenInWindow));
    EXPECT_FALSE (button->isVisible());
    clickArrangementTab (arrangement, true);
    button->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().size() == 1; }, 2000));
    // Asking for the routing view while it is popped out brings it home: the window goes and the
    // arrangement shows it.
    shell->showRoutingView (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return floatingWindows().empty(); }, 2000));
    EXPECT_EQ (arrangement.getViewMode(), View::Routing);
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
}

TEST_F (ShellWindowsFixture, MidiTrafficLightsTheToolbarAndTheTimeDisplayFollowsTheTransport)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& leds = *shell->getToolbar().midiActivity;
    // The message comes in on another thread, as from a MIDI device, while the light is read here;
    // joining first leaves nothing to wait for but the posted update.
    std::thread sender ([&] { shell->handleIncomingMidi (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), "dev"); });
    sender.join();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return leds.inLevel > 0.0f; }, 2000));
    EXPECT_EQ (leds.outLevel, 0.0f);

    juce::MidiBuffer out;
    out.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    engine.midiOutput (out);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return leds.outLevel > 0.0f; }, 2000));

    // The display follows while it shows: two seconds at 120 BPM in 4/4 is the second bar.
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    // The window shows the shell without owning it; the unique_ptr still deletes it. The content
    // is cleared at the end, so the window lets go of the shell before either is destroyed.
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1400, 900);
    window.setVisible (true);
    // The position is stored in samples, so two seconds are turned into samples at the engine's
    // own rate.
    engine.positionSamples.store ((int64_t)(2.0 * engine.getEngineSampleRate()));
    auto& time = *shell->getToolbar().playbackTime;
    const int before = time.getRepaintRequestCount();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return time.getRepaintRequestCount() > before; }, 2000));
    // Gives repaints still under way time to finish before the count is taken; 200 ms more without
    // a change then show that the display asks for a repaint when the position moves and not on a
    // timer.
    pumpMessagesUntil ([] { return false; }, 150);
    const int settled = time.getRepaintRequestCount();
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (time.getRepaintRequestCount(), settled) << "a still position repaints nothing";
    EXPECT_EQ (shell->getToolbar().playbackTime->getFontFamily(), "interface");
    shell->setPlaybackTimeFont ("orbitron");
    EXPECT_EQ (shell->getToolbar().playbackTime->getFontFamily(), "orbitron");
    window.clearContentComponent();
}
} // namespace

namespace
{
// ---- the piano roll's audition -----------------------------------------------------------

TEST_F (ShellWindowsFixture, AnAuditionLightsTheKeyAndPlaysOnlyOnATrackThatSounds)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& leds = *shell->getToolbar().midiActivity;
    // No clip and no instrument: the key lights, nothing plays.
    leds.inLevel = 0.0f;
    // Velocity 0 with the last argument true is still a note-on: the flag decides, not the
    // velocity.
    shell->previewPianoRollNote (200, 0, true);
    EXPECT_EQ (leds.inLevel, 0.0f);
    EXPECT_EQ (shell->findTrackIndexForContent (nullptr), -1);
    shell->previewPianoRollNote (200, 0, false);
    // An instrument on the selected track: the light flashes and the note is held there.
    struct Quiet : InternalInstrumentProcessor
    {
        void prepare (double, int) override {}
        void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        void reset() override {}
        juce::String getName() override { return "Quiet"; }
        void setState (const juce::var&) override {}
        juce::var getState() override { return {}; }
    };
    // Three default tracks replace the state, and the first is selected, because with no clip open
    // the audition goes to the selected track. The selection reaches the shell through messages,
    // hence the wait.
    shell->getStore().replaceState (VirodadStore::makeDefaultAppState (3), true);
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 0;
    select.selectedTrackIndices = {0};
    shell->getStore().dispatch (select);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == 0; }, 2000));
    ASSERT_EQ (engine.getTrack (0)->builtInInstrument, nullptr);
    engine.getTrack (0)->builtInInstrument = new Quiet(); // the track owns it
    shell->previewPianoRollNote (200, 0, true);
    EXPECT_EQ (leds.inLevel, 1.0f);
    EXPECT_EQ (engine.auditionTrack.load(), 0) << "the note's track plays the audition";
    std::array<float, 128> velocities{}, all{};
    std::array<int32_t, 128> channels{};
    engine.getHeldNotes (0, 8, velocities.data(), channels.data(), all.data());
    // The note was started with velocity 0, yet it is held at a level above zero, so it is
    // audible. Note 200 is limited to 127, the top of the 128 entries.
    EXPECT_GT (all[127], 0.0f) << "note 200 plays as 127";
    // Released as 127 although it was started as 200: both must be limited alike, or the note
    // would hang.
    shell->previewPianoRollNote (127, 0, false);
    // Cleared before the second query, so a level left from the first cannot pass for a held note.
    all.fill (0.0f);
    engine.getHeldNotes (0, 8, velocities.data(), channels.data(), all.data());
    EXPECT_EQ (all[127], 0.0f);
}
} // namespace

#include "widgets/MappedControlHelpers.h"

namespace
{
// ---- the mapped controls' providers ------------------------------------------------------

TEST_F (ShellWindowsFixture, MappedControlsLoadAndSaveTheirLinksInTheProjectWhileTheShellLives)
{
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        auto& store = shell->getStore();
        ASSERT_TRUE (MappedControlHelpers::linkSaver() != nullptr);
        ASSERT_TRUE (MappedControlHelpers::linkLoader() != nullptr);
        MappedControlHelpers::ControllerLinkUiState link;
        link.midiChannel = 3;
        link.ccNumber = "74";
        // Saving a link is one undo step with its own label, so the count goes up by exactly one.
        const auto undos = store.getUndoCount();
        // The first pair of brackets fetches the function the shell installed, the second calls it
        // with the control's key and its links.
        MappedControlHelpers::linkSaver() ("master/volume", {link});
        EXPECT_EQ (store.getUndoCount(), undos + 1);
        EXPECT_EQ (store.getUndoLabels()[store.getUndoLabels().size() - 1], "Set control mapping");
        const auto back = MappedControlHelpers::linkLoader() ("master/volume");
        ASSERT_EQ (back.size(), 1u);
        EXPECT_EQ (back[0].ccNumber, "74");
        EXPECT_EQ (back[0].midiChannel, 3);
        EXPECT_TRUE (MappedControlHelpers::linkLoader() ("toolbar/bpm").empty());

        const auto names = MappedControlHelpers::midiInputNamesProvider()();
        ASSERT_FALSE (names.isEmpty());
        EXPECT_EQ (names[0], "Any Input");
        auto unique = names;
        // False makes the comparison ignore case, so two names that differ just in capitals count
        // as duplicates too.
        unique.removeDuplicates (false);
        EXPECT_EQ (unique, names) << "each name once";
    }
    // Gone with the shell, before its store.
    EXPECT_TRUE (MappedControlHelpers::linkSaver() == nullptr);
    EXPECT_TRUE (MappedControlHelpers::linkLoader() == nullptr);
    EXPECT_TRUE (MappedControlHelpers::midiInputNamesProvider() == nullptr);
}
} // namespace

namespace
{
// No toolbar control is cut by the window's right edge: it shows whole or not at all.
TEST_F (ShellWindowsFixture, NarrowWindowsLeaveControlsOutRatherThanCutThem)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    for (const int width : {700, 780, 800, 830, 870, 900, 1000, 1400})
    {
        shell->setSize (width, 600);
        // Empty bounds mean the control was left out. One that is laid out must end at or before
        // the window's right edge.
        for (auto* c : std::initializer_list<juce::Component*>{
                 &t.bpmKnob, &t.bpmValueLabel, &t.masterVolumeKnob, &t.volumeValueLabel, t.playbackTime.get(),
                 t.outputVisualizer.get(), t.midiActivity.get(), &t.musicalSettingsButton, &t.systemMeters})
            EXPECT_TRUE (c->getBounds().isEmpty() || c->getRight() <= width)
                << c->getName() << " at width " << width << ": " << c->getBounds().toString();
    }
    // Widening the window again brings the controls back, so leaving them out is not lasting.
    shell->setSize (1400, 1000);
    EXPECT_FALSE (t.bpmKnob.getBounds().isEmpty());
    EXPECT_FALSE (t.outputVisualizer->getBounds().isEmpty());
}
} // namespace

namespace
{
TEST_F (ShellWindowsFixture, PianoRollInteractionSettingsSetTheToolAndAreSaved)
{
    {
        auto shell = VirodadTest::makeShell (engine, devices, false);
        auto settings = shell->getPianoRollInteractionSettings();
        EXPECT_EQ (settings.defaultTool, 0);
        settings.defaultTool = 1;
        settings.showNoteNames = false;
        shell->setPianoRollInteractionSettings (settings);
        auto* editors = shell->getContentEditorContainer();
        ASSERT_NE (editors, nullptr);
        // The engine keeps them for the piano rolls.
        EXPECT_EQ (engine.pianoRollInteraction.defaultTool, 1);
        EXPECT_FALSE (engine.pianoRollInteraction.showNoteNames);
    }
    // The engine outlives the first shell and would still hold its values. Resetting them means
    // the 1 and the false found below must have come from the saved settings.
    engine.pianoRollInteraction = {};
    auto shell = VirodadTest::makeShell (engine, devices, false);
    EXPECT_EQ (shell->getPianoRollInteractionSettings().defaultTool, 1);
    EXPECT_FALSE (shell->getPianoRollInteractionSettings().showNoteNames);
    EXPECT_EQ (engine.pianoRollInteraction.defaultTool, 1) << "loaded from the settings into the engine";
    EXPECT_FALSE (engine.pianoRollInteraction.showNoteNames);
    EXPECT_FALSE (shell->isFavourite ("Piano"));
    shell->setFavouriteKeys ({"Piano", "fx:Delay"});
    EXPECT_TRUE (shell->isFavourite ("fx:Delay"));
    EXPECT_FALSE (shell->isFavourite ("piano")) << "exact text";
    auto settings = shell->getPianoRollInteractionSettings();
    settings.defaultTool = 0;
    shell->setPianoRollInteractionSettings (settings);
    EXPECT_EQ (shell->getPianoRollInteractionSettings().defaultTool, 0);
}
} // namespace

#include "Common/AppLog.h"

namespace
{
// Each audition is traced in the application log with its note, velocity, state and track.
TEST_F (ShellWindowsFixture, AnAuditionIsTracedInTheLog)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("audition.log");
    // Sends the log to a file in the test's own folder. The earlier file is put back before the
    // checks, so later tests log where they did before.
    Virodad::AppLog::setLogFile (log);
    shell->previewPianoRollNote (60, 100, true);
    shell->previewPianoRollNote (60, 0, false);
    Virodad::AppLog::setLogFile (previousLog);
    const auto text = log.loadFileAsString();
    // The match stops at "owningTrack=", so the track number is left open while note, velocity and
    // on/off are exact.
    EXPECT_TRUE (text.contains ("[MIDI_TRACE][UI pianoRoll note] note=60 velocity=100 on=1 owningTrack=")) << text;
    EXPECT_TRUE (text.contains ("[MIDI_TRACE][UI pianoRoll note] note=60 velocity=0 on=0 owningTrack=")) << text;
}
} // namespace

// A tab's window is as wide as the place it left (the bottom tab bar, or the
// arrangement for Routing), sized within the main window's own area: at most
// its width less 40 and its height less 80; a bottom tab's content as high
// as its page asks (Content 320, the mixers 438, the others 340).
TEST_F (ShellWindowsFixture, APoppedOutTabsWindowTakesItsWidthFromWhereItWasAndFitsTheMainWindow)
{
    struct Case
    {
        const char* tab;
        int shellWidth, shellHeight;
        int contentHeight = 0;
    };
    // Routing gives no content height, and its height is not checked. The Mixer appears twice: in
    // the large window it gets the height it asks for, in the small one it is cut to fit.
    const Case cases[] = {{"Mixer", 1400, 1000, 438},   {"Mixer", 700, 500, 438},  {"Routing", 1400, 1000},
                          {"Content", 1400, 1000, 320}, {"Rack", 1400, 1000, 340}, {"Visual Mixer", 1400, 1000, 438},
                          {"Inputs", 1400, 1000, 340},  {"EQ", 1400, 1000, 340}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tab) + " " + juce::String (c.shellWidth) + "x" + juce::String (c.shellHeight));
        auto shell = VirodadTest::makeShell (engine, devices, true);
        shell->setSize (c.shellWidth, c.shellHeight);
        shell->resized();
        const bool routing = juce::String (c.tab) == "Routing";
        const int from = routing ? shell->getArrangementPanel().getWidth() : shell->getBottomTabs().getWidth();
        ASSERT_GT (from, 0);
        if (routing)
        {
            shell->getArrangementPanel().onOpenInWindow();
        }
        else
        {
            ASSERT_TRUE (shell->popOutBottomTab (c.tab));
        }
        ASSERT_EQ (floatingWindows().size(), 1u);
        auto* content = floatingWindows().front()->getContentComponent();
        ASSERT_NE (content, nullptr);
        // The limit is the shell's width less 40: 1360 for 1400 and 660 for 700. The inner jmax
        // keeps the upper limit from dropping below 320, as jlimit needs its limits in order.
        EXPECT_EQ (content->getWidth(), juce::jlimit (320, juce::jmax (320, c.shellWidth - 40), from));
        if (!routing)
        {
            // 22 px are added to what the page asks: 438 + 22 = 460. That fits under 1000 - 80 =
            // 920, while the 500 px high shell allows just 420.
            EXPECT_EQ (content->getHeight(),
                       juce::jlimit (160, juce::jmax (160, c.shellHeight - 80), c.contentHeight + 22));
        }
        // The shell goes before the next round, so that round starts with no floating window and
        // the count of one holds; the short pumping delivers what was still posted.
        shell.reset();
        pumpMessagesUntil ([] { return false; }, 50);
    }
}

namespace
{
// Every toolbar control but the knob columns spans the toolbar's height.
TEST_F (ShellWindowsFixture, ToolbarControlsSpanTheToolbarsHeight)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1600, 1000);
    auto& t = shell->getToolbar();
    for (auto* c : std::initializer_list<juce::Component*>{
             &t.returnToStartButton, &t.playPauseButton, &t.stopButton, &t.recordButton, &t.automationModeButton,
             &t.automationModeArrow, &t.loopButton, &t.metronomeButton, &t.countInButton, &t.tuningForkButton,
             &t.keyboardButton, &t.keyboardSettingsArrow, t.midiActivity.get(), t.playbackTime.get(),
             t.outputVisualizer.get(), &t.musicalSettingsButton, &t.systemMeters, &t.undoButton, &t.redoButton})
    {
        // Controls run from y = 26 to 70. The knobs and their value labels are not in the list, as
        // they share their columns' height.
        EXPECT_EQ (c->getY(), 26) << c->getName() << " " << c->getBounds().toString();
        EXPECT_EQ (c->getHeight(), 44) << c->getName() << " " << c->getBounds().toString();
    }
    juce::File ("/tmp/shots/B6").createDirectory();
    juce::FileOutputStream out (juce::File ("/tmp/shots/B6/toolbar.png"));
    // A file that exists is opened at its end, and truncate cuts at the current position, so going
    // to 0 has to come first for the old picture to be dropped.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot ({0, 0, 1600, 80}), out);
}
} // namespace
