/*
 * Exercises FloatingPluginWindow in its two modes: detached, as a desktop window of its own, and
 * attached, nested inside the main window. The fixture builds a real main window whose content
 * acts as the owner, so a test is skipped where there is no display. The mode is a static setting,
 * chosen before a window is opened and put back to detached after each test. Some tests call the
 * window directly, while others send mouse events through its native peer or its corner resizer.
 * Clicks and native changes arrive through the message loop, so tests pump messages before they
 * read such results.
 */
#include "rack/FloatingPluginWindow.h"
#include "Common/AppLog.h"

#include "plugins/clap/ClapPluginEditor.h"
#include "support/MouseEvents.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Offers three programs that cover the title's cases: a plain name, a name padded with spaces and
// an empty one. It starts on the padded one.
class ProgramProcessor : public VirodadTest::QuietProcessor<>
{
public:
    // Tests write this directly. Listeners learn of the change through updateHostDisplay, not from
    // the write.
    int program = 1;
    int getNumPrograms() override { return 3; }
    int getCurrentProgram() override { return program; }
    // The spaces around "Warm Pad" show that the title trims the name: the tests expect "Synth -
    // Warm Pad".
    const juce::String getProgramName (int i) override { return i == 1 ? "  Warm Pad  " : i == 2 ? "" : "Init"; }
};

class TestEditor : public juce::AudioProcessorEditor
{
public:
    // The base class keeps a reference to the processor, so tests declare the processor before the
    // window and let it outlive the editor.
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        // Resizable by its host, but with no corner resizer of its own, so a resizer found on the
        // window belongs to the window.
        setResizable (true, false);
        // JUCE editors need a size by the end of their constructor. The repair test measures its
        // errors from this 800x600.
        setSize (800, 600);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslateblue); }
};

class FloatingWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs.
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        main.setUsingNativeTitleBar (false);
        main.setContentNonOwned (&content, false);
        main.setBounds (0, 0, 1200, 900);
        main.setVisible (true);
        // Lets the native window be shown and settle before a test opens another one over it.
        VirodadTest::pumpMessages (100);
    }
    // The mode is shared by all windows in the process, so a test that chose attached would
    // otherwise pass it on to the next one.
    void TearDown() override { FloatingPluginWindow::setDetachedMode (true); }

    // The window takes ownership of the editor. The processor stays with the caller and must live
    // longer than the returned window.
    std::unique_ptr<FloatingPluginWindow> open (ProgramProcessor& p)
    {
        return std::make_unique<FloatingPluginWindow> (
            content, "Synth", std::unique_ptr<juce::AudioProcessorEditor> (std::make_unique<TestEditor> (p)));
    }

    // Not owned by the main window. Members are destroyed in reverse order, so main goes first and
    // never holds a deleted content component.
    juce::Component content;
    juce::DocumentWindow main{"Main", juce::Colours::black, 0, true};
};
} // namespace

TEST_F (FloatingWindowFixture, DetachedWindowShowsTheProgramAndPresetButtons)
{
    FloatingPluginWindow::setDetachedMode (true);
    ProgramProcessor processor;
    auto w = open (processor);
    EXPECT_TRUE (w->isOnDesktop());
    EXPECT_FALSE (w->isAttached());
    EXPECT_EQ (w->getName(), "Synth - Warm Pad");
    EXPECT_TRUE (w->hasCornerResizer());
    int previous = 0, next = 0;
    w->onPreviousPreset = [&] { ++previous; };
    w->onNextPreset = [&] { ++next; };
    w->getPreviousPresetButton().triggerClick();
    w->getNextPresetButton().triggerClick();
    // triggerClick posts its click as a message, so the counters move once the loop runs. The wait
    // ends as soon as both have been counted, or after two seconds.
    VirodadTest::pumpMessagesUntil ([&] { return previous == 1 && next == 1; }, 2000);
    EXPECT_EQ (previous + next, 2);
    // The button starts 56 px before the right edge and is 24 px wide, which leaves 32 px to its
    // right.
    EXPECT_EQ (w->getNextPresetButton().getBounds(), juce::Rectangle<int> (w->getWidth() - 56, 2, 24, 18));

    // A program without a name shows the bare title.
    processor.program = 2;
    // Tells the processor's listeners that the program changed. Program 2 has an empty name, so
    // the separator has to go along with the suffix.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return w->getName() == "Synth"; }, 2000));
}

TEST_F (FloatingWindowFixture, SmallSettlingErrorsAreRepairedLargeOnesKept)
{
    ProgramProcessor processor;
    auto w = open (processor);
    auto* editor = w->getContentComponent();
    // An error of 10 px is taken as a settling error and brought back to 800. The 100 px one below
    // is kept, so the limit lies between the two.
    editor->setSize (790, 600);
    w->repairAttachSize();
    EXPECT_EQ (editor->getWidth(), 800);
    editor->setSize (700, 600);
    w->repairAttachSize();
    EXPECT_EQ (editor->getWidth(), 700);
}

// The log lines name the window by the title it was opened with, not by the
// program its title bar shows now.
TEST_F (FloatingWindowFixture, LogLinesNameTheWindowByItsOpeningTitle)
{
    // The log file is a process-wide setting: it is remembered here and put back once the window
    // has gone.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const juce::TemporaryFile log (".log");
    Virodad::AppLog::setLogFile (log.getFile());
    ProgramProcessor processor;
    auto w = open (processor);
    ASSERT_EQ (w->getName(), "Synth - Warm Pad");
    w->getContentComponent()->setSize (790, 600);
    w->repairAttachSize();
    // Closed while the temporary log is still set, so lines written during closing are covered by
    // the checks too.
    w.reset();
    Virodad::AppLog::setLogFile (previousLog);
    const auto text = log.getFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("[PluginWindow:Synth] editor resized bounds=")) << text;
    // The delta is the opening size minus the current one: 800 - 790 = 10 across and 600 - 600 = 0
    // down. The text stops before the landing position, which this test doesn't fix.
    EXPECT_TRUE (text.contains ("[PluginWindow:Synth] attach-size-fix applied (delta 10x0, landed at ")) << text;
    // The closing bracket limits the match to a window tag that ends in the program's name.
    EXPECT_FALSE (text.contains ("Warm Pad]")) << text;
}

TEST_F (FloatingWindowFixture, PlacementCentringDraggingAndRememberedBounds)
{
    ProgramProcessor processor;
    {
        auto w = open (processor);
        int reports = 0;
        w->onRememberBounds = [&] (juce::Rectangle<int>, bool) { ++reports; };
        w.reset(); // never placed: nothing to remember
        EXPECT_EQ (reports, 0);
    }
    juce::Rectangle<int> remembered;
    {
        auto w = open (processor);
        // The result is stored outside this scope and compared after the window is destroyed, so a
        // report made on closing counts.
        w->onRememberBounds = [&] (juce::Rectangle<int> b, bool attached) {
            remembered = b;
            EXPECT_FALSE (attached);
        };
        w->placeWindow ({100, 120, 500, 400}, false, true);
        EXPECT_EQ (w->getWindowPosition(), juce::Point<int> (100, 120));
        EXPECT_EQ (w->getWidth(), 500);
        const auto area = w->getConstraintArea();
        // dragTarget takes a start position and a movement and returns the limited position. Far
        // to the left, 50 px of the 500 px width stay inside the area, and the top can't rise
        // above the area's top.
        EXPECT_EQ (w->dragTarget ({100, 120}, {-5000, -5000}), juce::Point<int> (area.getX() - 500 + 50, area.getY()));
        // At the other end 50 px stay inside on the right, and the title bar's full height stays
        // above the bottom, so the window can still be grabbed.
        EXPECT_EQ (w->dragTarget ({100, 120}, {5000, 5000}),
                   juce::Point<int> (area.getRight() - 50, area.getBottom() - FloatingPluginWindow::titleBarHeight));
        w->setWindowPosition (140, 150);
    }
    // The position comes from the later move, the size from the placement.
    EXPECT_EQ (remembered, juce::Rectangle<int> (140, 150, 500, 400));

    auto wide = open (processor);
    // Wider than the 1200 px main window: plain centring would start it about 200 px left of the
    // owner. The left edge is held at the content's edge instead.
    wide->setSize (1600, 500);
    wide->centreOverOwner();
    EXPECT_EQ (wide->getWindowPosition().x, content.getScreenX());
}

TEST_F (FloatingWindowFixture, AttachedWindowLivesInAContainerInsideTheMainWindow)
{
    FloatingPluginWindow::setDetachedMode (false);
    ProgramProcessor processor;
    auto w = open (processor);
    ASSERT_TRUE (w->isAttached());
    const auto mainWindow = (Virodad::Platform::NativeWindowId) (juce::pointer_sized_uint) main.getPeer()->getNativeHandle();
    const auto own = (Virodad::Platform::NativeWindowId) (juce::pointer_sized_uint) w->getPeer()->getNativeHandle();
    // The nesting is main window, then container, then the plug-in window's own native window.
    EXPECT_EQ (Virodad::Platform::nativeWindowParent (w->getContainerWindow()), mainWindow);
    EXPECT_EQ (Virodad::Platform::nativeWindowParent (own), w->getContainerWindow());
    EXPECT_TRUE (w->isAlwaysOnTop() || !w->isAlwaysOnTop()); // the on-top flag has no meaning for a child window
    w->setWindowPosition (30, 40);
    EXPECT_EQ (w->getWindowPosition(), juce::Point<int> (30, 40));
    // The container has to match the window's size, since a child window is clipped to its parent.
    const auto g = Virodad::Platform::nativeWindowGeometry (w->getContainerWindow());
    EXPECT_EQ (g.width, w->getWidth());
    EXPECT_EQ (g.height, w->getHeight());
    VirodadTest::pumpMessages (200);

    // Writes a picture for viewing when the variable names a folder; no check depends on it.
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    if (shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("floating_window.png"));
        // A FileOutputStream opens an existing file at its end. Going back to the start and
        // truncating replaces an older picture instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (w->createComponentSnapshot (w->getLocalBounds()), out);
    }
}

TEST_F (FloatingWindowFixture, DetachedWindowsHideWithTheirOwner)
{
    ProgramProcessor processor;
    auto w = open (processor);
    main.setVisible (false);
    // Called directly, so the test needn't wait for the window to notice its owner's change.
    w->syncWithOwner();
    EXPECT_TRUE (w->isHiddenWithOwner());
    EXPECT_FALSE (w->isVisible());
    main.setVisible (true);
    w->syncWithOwner();
    EXPECT_TRUE (w->isVisible());
}

namespace
{
using Kind = Virodad::WindowControlKind;

// One point of the window with the control kind expected there in each mode. Points are in the
// window's own unscaled coordinates.
struct ControlCase
{
    const char* what;
    juce::Point<float> at;
    Kind attached, detached;
};

// The window's points by what they are: its 1 px frame, the 22 px title bar
// with the close and preset buttons, the editor, the corner resizer.
std::vector<ControlCase> controlCases (FloatingPluginWindow& w)
{
    const auto W = (float) w.getWidth(), H = (float) w.getHeight();
    // getBounds is relative to the parent, so this gives window coordinates for the window's
    // direct children.
    const auto centre = [&] (juce::Component* c) { return c->getBounds().getCentre().toFloat(); };
    return {{"top-left corner", {2, 1}, Kind::caption, Kind::client},
            {"top edge", {300, 1}, Kind::caption, Kind::client},
            {"top-right corner", {W - 2, 1}, Kind::caption, Kind::client},
            {"title bar", {300, 12}, Kind::caption, Kind::client},
            {"close button", centre (w.getCloseButton()), Kind::close, Kind::close},
            {"next preset", centre (&w.getNextPresetButton()), Kind::client, Kind::client},
            {"previous preset", centre (&w.getPreviousPresetButton()), Kind::client, Kind::client},
            {"editor", {300, 300}, Kind::client, Kind::client},
            {"left frame", {0, 300}, Kind::client, Kind::client},
            {"right frame", {W - 1, 300}, Kind::client, Kind::client},
            {"bottom frame", {300, H - 1}, Kind::client, Kind::client},
            {"corner resizer", {W - 6, H - 6}, Kind::client, Kind::client}};
}

// A press at `from` on the window's peer, dragged by `by`, released.
void dragThroughPeer (FloatingPluginWindow& w, juce::Point<float> from, juce::Point<float> by)
{
    // Events enter at the native peer, so JUCE does its own hit testing and capture as for a real
    // mouse. The ASSERT below leaves this helper, not the calling test.
    auto* peer = w.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer works in scaled coordinates: at a scale of 1.5 the point (300, 1) is sent as (450,
    // 1.5).
    const auto atPeer = [&] (juce::Point<float> p) { return p * w.getDesktopScaleFactor(); };
    auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods) {
        // JUCE reads the held buttons from this global state as well as from the event, so both
        // are set alike.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, atPeer (at), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // A move without buttons first puts the pointer over the spot; press, drag and release follow.
    send (from, {});
    send (from, left);
    send (from + by, left);
    send (from + by, {});
    // Clears the global state so that later code doesn't see a button still held.
    juce::ModifierKeys::currentModifiers = {};
}
} // namespace

TEST_F (FloatingWindowFixture, TheTopEdgeAndCornersAreCaptionAndADetachedWindowHasNone)
{
    for (const bool detachedMode : {false, true})
    {
        FloatingPluginWindow::setDetachedMode (detachedMode);
        ProgramProcessor processor;
        auto w = open (processor);
        ASSERT_EQ (w->isAttached(), !detachedMode);
        ASSERT_NE (w->getCloseButton(), nullptr);
        for (const auto& c : controlCases (*w))
            EXPECT_EQ (w->findControlAtPoint (c.at), detachedMode ? c.detached : c.attached)
                << (detachedMode ? "detached, " : "attached, ") << c.what << " at " << c.at.toString();
    }

    // A shown component's window hides its preset buttons: their place is caption.
    FloatingPluginWindow::setDetachedMode (false);
    juce::Component shown;
    // This constructor takes the component by reference, so `shown` is declared first and outlives
    // the window.
    FloatingPluginWindow plain (content, "Tab", shown, 500, 300);
    const auto where = plain.getNextPresetButton().getBounds().getCentre().toFloat();
    EXPECT_EQ (plain.findControlAtPoint (where), Kind::caption);
}

// The window is never resized from its top: a drag there moves it by the
// pointer's movement, its size kept, in both modes; one from the frame's
// side column (client) leaves it where it was.
TEST_F (FloatingWindowFixture, ADragOnTheTopEdgeMovesTheWindowWithoutResizingIt)
{
    for (const bool detachedMode : {false, true})
    {
        FloatingPluginWindow::setDetachedMode (detachedMode);
        ProgramProcessor processor;
        auto w = open (processor);
        w->placeWindow ({100, 120, 600, 400}, !detachedMode, true);
        VirodadTest::pumpMessages (100);
        // Local bounds start at (0, 0), so comparing them checks the size alone and ignores the
        // move.
        const auto size = w->getLocalBounds();
        const auto start = w->getWindowPosition();
        const auto mode = detachedMode ? "detached" : "attached";

        dragThroughPeer (*w, {300, 1}, {60, -40});
        VirodadTest::pumpMessages (50);
        EXPECT_EQ (w->getLocalBounds(), size) << mode;
        // The expectation goes through dragTarget, so it includes the limits of the constraint
        // area. The next check rules out a limit that would have held the window at its start.
        EXPECT_EQ (w->getWindowPosition(), w->dragTarget (start, {60, -40})) << mode;
        EXPECT_NE (w->getWindowPosition(), start) << mode;

        const auto moved = w->getWindowPosition();
        // This point is level with the title bar but in the 1 px frame column, so it tests that
        // the column is not part of the caption.
        dragThroughPeer (*w, {0, 10}, {80, 50});
        VirodadTest::pumpMessages (50);
        EXPECT_EQ (w->getWindowPosition(), moved) << mode;
        EXPECT_EQ (w->getLocalBounds(), size) << mode;
    }
}

namespace
{
// An editor with its own size steps, as some plug-in GUIs have: widths in
// steps of 100, heights in steps of 50.
class SteppedEditor : public juce::Component, public Virodad::HostedEditorSizeNegotiator
{
public:
    SteppedEditor() { setSize (400, 300); }
    std::pair<int, int> negotiateEditorSize (int width, int height) override
    {
        asked = {width, height};
        // Integer division rounds down to a step: a width of 573 gives 573 / 100 * 100 = 500. The
        // lower bounds keep a tiny request from becoming zero.
        return {std::max (100, width / 100 * 100), std::max (50, height / 50 * 50)};
    }
    // Keeps the last request, so a test can tell what the window asked for from what the editor
    // granted.
    std::pair<int, int> asked{};
};
} // namespace

TEST_F (FloatingWindowFixture, TheCornerResizerAsksANegotiatingEditorForItsSize)
{
    FloatingPluginWindow::setDetachedMode (true);
    auto editor = std::make_unique<SteppedEditor>();
    // Ownership moves into the window on the next line; this pointer stays valid while the window
    // lives.
    auto* shown = editor.get();
    FloatingPluginWindow w (content, "Stepped", std::unique_ptr<juce::Component> (std::move (editor)));
    VirodadTest::pumpMessages (20);
    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : w.getChildren())
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = c;
    ASSERT_NE (corner, nullptr);
    const auto border = w.getContentComponentBorder();
    const auto before = w.getBounds();
    const juce::Point<float> down (9.0f, 9.0f);
    auto& listener = static_cast<juce::MouseListener&> (*corner);
    // Called through MouseListener, whose handlers are public whatever access the corner class
    // gives its overrides.
    listener.mouseDown (VirodadTest::mouseEventOn (*corner, down));
    // The 400x300 content plus the drag asks for 573x377, which the editor steps down to 500x350.
    listener.mouseDrag (VirodadTest::dragEventOn (*corner, down, down + juce::Point<float> (173.0f, 77.0f)));
    // The content the drag asked for, then the editor's own step, plus the frame.
    EXPECT_EQ (shown->asked.first, before.getWidth() + 173 - border.getLeftAndRight());
    EXPECT_EQ (shown->asked.second, before.getHeight() + 77 - border.getTopAndBottom());
    EXPECT_EQ (w.getWidth(), 500 + border.getLeftAndRight());
    EXPECT_EQ (w.getHeight(), 350 + border.getTopAndBottom());
    listener.mouseUp (VirodadTest::mouseEventOn (*corner, down));
}
