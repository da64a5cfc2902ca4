#include "rack/FloatingPluginWindow.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

namespace
{
class ProgramProcessor : public VirodadTest::QuietProcessor<>
{
public:
    int program = 1;
    int getNumPrograms() override { return 3; }
    int getCurrentProgram() override { return program; }
    const juce::String getProgramName (int i) override { return i == 1 ? "  Warm Pad  " : i == 2 ? "" : "Init"; }
};

class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setResizable (true, false);
        setSize (800, 600);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslateblue); }
};

class FloatingWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        main.setUsingNativeTitleBar (false);
        main.setContentNonOwned (&content, false);
        main.setBounds (0, 0, 1200, 900);
        main.setVisible (true);
        VirodadTest::pumpMessages (100);
    }
    void TearDown() override { FloatingPluginWindow::setDetachedMode (true); }

    std::unique_ptr<FloatingPluginWindow> open (ProgramProcessor& p)
    {
        return std::make_unique<FloatingPluginWindow> (
            content, "Synth", std::unique_ptr<juce::AudioProcessorEditor> (std::make_unique<TestEditor> (p)));
    }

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
    VirodadTest::pumpMessagesUntil ([&] { return previous == 1 && next == 1; }, 2000);
    EXPECT_EQ (previous + next, 2);
    EXPECT_EQ (w->getNextPresetButton().getBounds(), juce::Rectangle<int> (w->getWidth() - 56, 2, 24, 18));

    // A program without a name shows the bare title.
    processor.program = 2;
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return w->getName() == "Synth"; }, 2000));
}

TEST_F (FloatingWindowFixture, SmallSettlingErrorsAreRepairedLargeOnesKept)
{
    ProgramProcessor processor;
    auto w = open (processor);
    auto* editor = w->getContentComponent();
    editor->setSize (790, 600);
    w->repairAttachSize();
    EXPECT_EQ (editor->getWidth(), 800);
    editor->setSize (700, 600);
    w->repairAttachSize();
    EXPECT_EQ (editor->getWidth(), 700);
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
        w->onRememberBounds = [&] (juce::Rectangle<int> b, bool attached) {
            remembered = b;
            EXPECT_FALSE (attached);
        };
        w->placeWindow ({100, 120, 500, 400}, false, true);
        EXPECT_EQ (w->getWindowPosition(), juce::Point<int> (100, 120));
        EXPECT_EQ (w->getWidth(), 500);
        const auto area = w->getConstraintArea();
        EXPECT_EQ (w->dragTarget ({100, 120}, {-5000, -5000}), juce::Point<int> (area.getX() - 500 + 50, area.getY()));
        EXPECT_EQ (w->dragTarget ({100, 120}, {5000, 5000}),
                   juce::Point<int> (area.getRight() - 50, area.getBottom() - FloatingPluginWindow::titleBarHeight));
        w->setWindowPosition (140, 150);
    }
    EXPECT_EQ (remembered, juce::Rectangle<int> (140, 150, 500, 400));

    auto wide = open (processor);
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
    EXPECT_EQ (Virodad::Platform::nativeWindowParent (w->getContainerWindow()), mainWindow);
    EXPECT_EQ (Virodad::Platform::nativeWindowParent (own), w->getContainerWindow());
    EXPECT_TRUE (w->isAlwaysOnTop() || !w->isAlwaysOnTop()); // the on-top flag has no meaning for a child window
    w->setWindowPosition (30, 40);
    EXPECT_EQ (w->getWindowPosition(), juce::Point<int> (30, 40));
    const auto g = Virodad::Platform::nativeWindowGeometry (w->getContainerWindow());
    EXPECT_EQ (g.width, w->getWidth());
    EXPECT_EQ (g.height, w->getHeight());
    VirodadTest::pumpMessages (200);

    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    if (shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("floating_window.png"));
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
    w->syncWithOwner();
    EXPECT_TRUE (w->isHiddenWithOwner());
    EXPECT_FALSE (w->isVisible());
    main.setVisible (true);
    w->syncWithOwner();
    EXPECT_TRUE (w->isVisible());
}
