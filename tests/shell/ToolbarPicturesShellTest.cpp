// The toolbar's pictures follow their buttons' states, the loop and count-in
// flags survive to the next start, and the remote web interface's button
// opens only the program's own local address. Every picture here is a solid
// square of its own colour, so a probe of the drawn button tells which
// picture shows and at which opacity.

#include "Common/AppLog.h"
#include "app/settings/SettingsFile.h"
#include "shell/ShellMaker.h"
#include "shell/MainToolbar.h"
#include "shell/ops/TakeRecorder.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::pumpMessagesUntil;

namespace
{
const std::map<juce::String, juce::uint32> pictureColours{
    {"play.png", 0xff20c020},     {"pause.png", 0xffc02020},      {"rec_off.png", 0xff2020c0},
    {"rec_on.png", 0xffc0c020},   {"rec_auto_off.png", 0xff20c0c0}, {"rec_auto_on.png", 0xffc020c0},
    {"loop.png", 0xff808020},     {"metronome.png", 0xff208080},  {"count_in.png", 0xff802080},
    {"remote.png", 0xff606060}};

juce::Image solidPicture (juce::uint32 argb)
{
    juce::Image picture (juce::Image::ARGB, 16, 16, true);
    picture.clear (picture.getBounds(), juce::Colour (argb));
    return picture;
}

// With the mouse away a toggle picture shows "on" at its normal 1.0 and "off"
// at its normal 0.22; the automation button, a plain picture button, draws
// toggled-on at its pressed opacity 0.8.
constexpr float onDrawn = 1.0f, offDrawn = 0.22f, automationOnDrawn = 0.8f;

class ToolbarPicturesFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::function<juce::Image (const juce::String&)> previousLoader;
    std::set<juce::String> missing;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        previousLoader = Virodad::MainToolbar::imageLoader;
        Virodad::MainToolbar::imageLoader = [this] (const juce::String& name)
        {
            const auto found = pictureColours.find (name);
            if (missing.count (name) != 0)
                return juce::Image();
            return found != pictureColours.end() ? solidPicture (found->second) : previousLoader (name);
        };
    }
    void TearDown() override
    {
        Virodad::MainToolbar::imageLoader = previousLoader;
        ShellHomeFixture::TearDown();
    }
    std::unique_ptr<AppShell> makeShell()
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        shell->setSize (1400, 1200);
        return shell;
    }
    static void click (juce::Button& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        auto& c = static_cast<juce::Component&> (button);
        c.mouseDown (VirodadTest::mouseEventOn (button, centre, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (VirodadTest::mouseEventOn (button, centre));
    }
    // The button's centre as drawn with the mouse away: the picture's colour
    // and the opacity it is drawn at.
    static juce::Colour drawnCentre (juce::Button& button)
    {
        const auto snapshot = button.createComponentSnapshot (button.getLocalBounds(), false);
        return snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2);
    }
    static void expectPicture (juce::Button& button, const juce::String& picture, float opacity)
    {
        const auto drawn = drawnCentre (button);
        const auto expected = juce::Colour (pictureColours.at (picture));
        EXPECT_NEAR (drawn.getAlpha(), opacity * 255.0f, 2.0f) << button.getName() << " " << picture;
        EXPECT_NEAR (drawn.getRed(), expected.getRed(), 3) << picture;
        EXPECT_NEAR (drawn.getGreen(), expected.getGreen(), 3) << picture;
        EXPECT_NEAR (drawn.getBlue(), expected.getBlue(), 3) << picture;
    }
    static juce::String savedSetting (const char* key)
    {
        const auto xml = juce::parseXML (Virodad::settingsFile());
        return xml != nullptr ? xml->getStringAttribute (key, "(none)") : juce::String ("(no file)");
    }
};

// Each toggle picture, clicked through its real button: full opacity on,
// the faint "off" opacity off, whichever way the state changed.
TEST_F (ToolbarPicturesFixture, TheToggleButtonsPicturesFollowTheirStates)
{
    auto shell = makeShell();
    auto& t = shell->getToolbar();
    struct Case
    {
        const char* name;
        juce::ImageButton& button;
        const char* picture;
    };
    const Case cases[] = {{"loop", t.loopButton, "loop.png"},
                          {"metronome", t.metronomeButton, "metronome.png"},
                          {"count-in", t.countInButton, "count_in.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool before = c.button.getToggleState();
        expectPicture (c.button, c.picture, before ? onDrawn : offDrawn);
        click (c.button);
        ASSERT_NE (c.button.getToggleState(), before);
        expectPicture (c.button, c.picture, before ? offDrawn : onDrawn);
        click (c.button);
        expectPicture (c.button, c.picture, before ? onDrawn : offDrawn);
    }
    // An undo from elsewhere moves the loop picture too.
    click (t.loopButton);
    const bool loopNow = t.loopButton.getToggleState();
    shell->getStore().dispatch (VirodadStore::UndoAction{});
    EXPECT_NE (t.loopButton.getToggleState(), loopNow);
    expectPicture (t.loopButton, "loop.png", loopNow ? offDrawn : onDrawn);
}

TEST_F (ToolbarPicturesFixture, ThePlayButtonShowsPauseOnlyWhileTheSongPlays)
{
    auto shell = makeShell();
    auto& button = shell->getToolbar().playPauseButton;
    expectPicture (button, "play.png", 0.8f);
    engine.playing.store (true);
    shell->updatePlayPauseButtonImage();
    expectPicture (button, "pause.png", 0.8f);
    engine.playing.store (false);
    shell->updatePlayPauseButtonImage();
    expectPicture (button, "play.png", 0.8f);
}

// The automation button's real click writes with the last mode; back in Read
// the "off" picture returns, and without the "on" picture it stays.
TEST_F (ToolbarPicturesFixture, TheAutomationPictureFollowsTheWritingMode)
{
    for (const bool onPictureMissing : {false, true})
    {
        SCOPED_TRACE (onPictureMissing ? "no on picture" : "both pictures");
        if (onPictureMissing)
            missing.insert ("rec_auto_on.png");
        auto shell = makeShell();
        auto& button = shell->getToolbar().automationModeButton;
        expectPicture (button, "rec_auto_off.png", 1.0f);
        click (button);
        ASSERT_NE (shell->getStore().getState().project.automationMode, 0);
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set automation mode");
        expectPicture (button, onPictureMissing ? "rec_auto_off.png" : "rec_auto_on.png", automationOnDrawn);
        click (button);
        EXPECT_EQ (shell->getStore().getState().project.automationMode, 0);
        expectPicture (button, "rec_auto_off.png", 1.0f);
    }
}

// A picture that did not load leaves its button as it is: the count-in still
// toggles, stores and saves its flag.
TEST_F (ToolbarPicturesFixture, AMissingPictureLeavesTheButtonAndTheFlagStillWorks)
{
    missing.insert ("count_in.png");
    auto shell = makeShell();
    auto& button = shell->getToolbar().countInButton;
    EXPECT_FALSE (button.getNormalImage().isValid());
    const bool before = button.getToggleState();
    button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return button.getToggleState() != before; }, 2000));
    EXPECT_FALSE (button.getNormalImage().isValid());
    EXPECT_EQ (shell->settingsValues().countInEnabled, !before);
    EXPECT_EQ (savedSetting ("countInEnabled"), before ? "0" : "1");
}

TEST_F (ToolbarPicturesFixture, CancellingAPendingCountInPutsTheIdleRecordPictureBack)
{
    auto shell = makeShell();
    // The record button is enabled, and drawn at its pictures' opacities, with an armed instrument track.
    shell->getStore().dispatch (VirodadStore::AddTrackAction{0, -1, 0, {}, {}, -1,
                                                            VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getToolbar().recordButton.isEnabled(); }, 2000));
    auto& record = shell->getToolbar().recordButton;
    Virodad::applyButtonPicture (record, shell->getToolbar().toolbarImages[Virodad::MainToolbar::recOnImage],
                                 {1.0f, 1.0f, 1.0f});
    expectPicture (record, "rec_on.png", 1.0f);
    engine.countInActive = true;
    shell->cancelPendingCountIn();
    EXPECT_FALSE (engine.countInActive.load());
    EXPECT_FALSE (engine.metronomeEnabled.load());
    expectPicture (record, "rec_off.png", 0.6f);
}

// The record button shows the recording picture from the press that starts a
// count-in, also when another change reaches the toolbar meanwhile, and the
// idle one again when a second press stops the count-in.
TEST_F (ToolbarPicturesFixture, TheRecordPictureShowsRecordingThroughACountIn)
{
    auto shell = makeShell();
    shell->getStore().dispatch (VirodadStore::AddTrackAction{0, -1, 0, {}, {}, -1,
                                                            VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getToolbar().recordButton.isEnabled(); }, 2000));
    shell->setCountInEnabled (true);
    auto& record = shell->getToolbar().recordButton;
    expectPicture (record, "rec_off.png", 0.6f);
    click (record);
    ASSERT_TRUE (shell->getTakeRecorder().isCountingIn());
    expectPicture (record, "rec_on.png", 0.8f);
    click (shell->getToolbar().loopButton);
    ASSERT_TRUE (shell->getTakeRecorder().isCountingIn());
    expectPicture (record, "rec_on.png", 0.8f);
    click (record);
    EXPECT_FALSE (shell->getTakeRecorder().isCountingIn());
    expectPicture (record, "rec_off.png", 0.6f);
}

// A count-in that runs out with nothing left to record (its track went
// meanwhile) starts no take, and the record button looks idle again.
TEST_F (ToolbarPicturesFixture, ACountInThatStartsNoTakeLeavesTheRecordPictureIdle)
{
    auto shell = makeShell();
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetBpmAction{300.0, VirodadStore::makeActionUndoInfo ("Set BPM", true, false)});
    store.dispatch (VirodadStore::AddTrackAction{0, -1, 0, {}, {}, -1, VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getToolbar().recordButton.isEnabled(); }, 2000));
    shell->setCountInEnabled (true);
    auto& record = shell->getToolbar().recordButton;
    click (record);
    ASSERT_TRUE (shell->getTakeRecorder().isCountingIn());
    expectPicture (record, "rec_on.png", 0.8f);
    store.dispatch (VirodadStore::RemoveTrackAction{0, store.getState().tracks.front().trackId,
                                                    VirodadStore::makeActionUndoInfo ("Remove track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->getTakeRecorder().isCountingIn(); }, 5000));
    EXPECT_FALSE (shell->getTakeRecorder().isActive());
    expectPicture (record, "rec_off.png", 0.6f);
}

// The loop flag of the last session is the next start's first state; the
// first state itself is not taken as a change.
TEST_F (ToolbarPicturesFixture, TheLoopFlagIsKeptForTheNextStart)
{
    {
        auto shell = makeShell();
        ASSERT_TRUE (shell->getStore().getState().project.isLoopingEnabled);
        click (shell->getToolbar().loopButton);
        EXPECT_FALSE (shell->settingsValues().loopEnabled);
        EXPECT_EQ (savedSetting ("loopEnabled"), "0");
    }
    auto next = makeShell();
    EXPECT_FALSE (next->getStore().getState().project.isLoopingEnabled);
    EXPECT_FALSE (next->getToolbar().loopButton.getToggleState());
    expectPicture (next->getToolbar().loopButton, "loop.png", offDrawn);
}

// The button shows while remote access is on; its click opens the program's
// own address with the clamped port, and nothing once access is off.
TEST_F (ToolbarPicturesFixture, TheRemoteButtonOpensTheLocalWebInterfaceOnly)
{
    auto shell = makeShell();
    auto& button = shell->getToolbar().remoteButton;
    juce::StringArray opened;
    shell->launchInBrowser = [&] (const juce::URL& url)
    {
        opened.add (url.toString (false));
        return true;
    };
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (button.getTooltip(), "");

    shell->settingsValues().remotePort = 443; // as a hand-edited settings file may hold it
    shell->setRemoteEnabled (true);
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.isEnabled());
    EXPECT_EQ (button.getTooltip(), "Open remote web interface (https://127.0.0.1:1025/)");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !button.getBounds().isEmpty(); }, 2000)) << "the toolbar gives it a slot";
    click (button);
    EXPECT_EQ (opened, juce::StringArray ({"https://127.0.0.1:1025/"}));

    shell->setRemotePort (8443);
    EXPECT_EQ (button.getTooltip(), "Open remote web interface (https://127.0.0.1:8443/)");
    shell->setRemoteEnabled (false);
    EXPECT_FALSE (button.isVisible());
    shell->openRemoteWebInterface();
    EXPECT_EQ (opened.size(), 1) << "nothing opens while remote access is off";
}

// A new password, like every remote preference, leaves the button showing
// the settings as they are now.
TEST_F (ToolbarPicturesFixture, ANewRemotePasswordRefreshesTheRemoteButton)
{
    auto shell = makeShell();
    auto& button = shell->getToolbar().remoteButton;
    shell->setRemoteEnabled (true);
    ASSERT_TRUE (button.isVisible());
    shell->settingsValues().remotePort = 9001; // read from a settings file written meanwhile
    shell->settingsValues().remoteEnabled = false;
    shell->setRemotePassword ("a fresh secret 1234");
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (button.getTooltip(), "");
    shell->settingsValues().remoteEnabled = true;
    shell->setRemotePassword ("another secret 5678");
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getTooltip(), "Open remote web interface (https://127.0.0.1:9001/)");
    EXPECT_EQ (shell->getRemotePassword(), "another secret 5678");
}

TEST_F (ToolbarPicturesFixture, WithoutItsPictureTheRemoteButtonStaysHidden)
{
    missing.insert ("remote.png");
    auto shell = makeShell();
    shell->setRemoteEnabled (true);
    EXPECT_FALSE (shell->getToolbar().remoteButton.isVisible());
}

// The singing render's bar takes the right end of the status row while it
// runs; the status line gets the rest, and all of it again after.
TEST_F (ToolbarPicturesFixture, TheSingerRenderBarSharesTheStatusRowWhileItRuns)
{
    auto shell = makeShell();
    auto& status = shell->getStatusLabel();
    const auto fullRow = status.getBounds();
    shell->setSingerRenderStatus (true, {});
    EXPECT_EQ (shell->getSingerRenderBusyText(), "Rendering...");
    const auto* bar = [&]() -> juce::Component*
    {
        for (auto* child : shell->getChildren())
            if (dynamic_cast<Virodad::SingerRenderProgressBar*> (child) != nullptr)
                return child;
        return nullptr;
    }();
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (fullRow.getRight() - 218, fullRow.getY() + 4, 216,
                                                       fullRow.getHeight() - 4));
    EXPECT_EQ (status.getBounds(), fullRow.withTrimmedRight (220));
    shell->setSingerRenderStatus (false, "ignored");
    EXPECT_EQ (shell->getSingerRenderBusyText(), "");
    EXPECT_FALSE (bar->isVisible());
    EXPECT_EQ (status.getBounds(), fullRow);
}
} // namespace

namespace
{
// A picture neither embedded nor in the themed resources folder is looked up
// as a loose file in the installation's "Resources" folder.
TEST (ToolbarLoosePictures, APictureMissingEverywhereElseComesFromTheResourcesFolder)
{
    const juce::TemporaryFile place;
    const auto root = place.getFile();
    ASSERT_TRUE (root.createDirectory());
    const auto resources = root.getChildFile ("Resources");
    ASSERT_TRUE (resources.createDirectory());
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    picture.clear (picture.getBounds(), juce::Colour (0xff20c040));
    {
        juce::FileOutputStream out (resources.getChildFile ("zz_loose_toolbar_picture.png"));
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    const auto previous = juce::File::getCurrentWorkingDirectory();
    root.setAsCurrentWorkingDirectory(); // the third place looked in
    const auto loaded = Virodad::MainToolbar::imageLoader ("zz_loose_toolbar_picture.png");
    previous.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getWidth(), 4);
    EXPECT_EQ (loaded.getPixelAt (1, 1).getARGB(), 0xff20c040u);
    root.deleteRecursively();
}
// The record button shows the recording picture at 0.8 with the mouse away
// while recording runs, and the idle picture at 0.6 when it stops.
TEST_F (ToolbarPicturesFixture, TheRecordPictureIsDrawnAtItsOwnOpacityWhileRecording)
{
    auto shell = makeShell();
    shell->getStore().dispatch (VirodadStore::AddTrackAction{0, -1, 0, {}, {}, -1,
                                                            VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getToolbar().recordButton.isEnabled(); }, 2000));
    auto& toolbar = shell->getToolbar();
    toolbar.showRecording (true);
    expectPicture (toolbar.recordButton, "rec_on.png", 0.8f);
    toolbar.showRecording (false);
    expectPicture (toolbar.recordButton, "rec_off.png", 0.6f);
}
} // namespace
