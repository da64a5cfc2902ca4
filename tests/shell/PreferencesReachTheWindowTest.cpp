// Choices made in the Preferences window of the running program change what
// the window does at once: where a click in a lane puts the playhead and
// whether the arrangement scrolls after it during playback.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "dialogs/preferences/ColourRows.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "widgets/ColorPickerPopup.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ShortcutRegistry.h"
#include "theme/ThemePalette.h"
#include "shell/PreferencesFromMenu.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Seeking", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 812, "nextTrackId": 77,
  "tracks": [{"trackId": 73, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [809, 811]}],
  "contents": [{"id": 809, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "lengthIsManual": true,
                "notesData": [{"note": 40, "start": 0.0, "duration": 4.0, "velocity": 90}]},
               {"id": 811, "trackIndex": 0, "type": 0, "name": "Ending", "startBeat": 60.0, "lengthBeats": 4.0,
                "lengthIsManual": true,
                "notesData": [{"note": 43, "start": 0.0, "duration": 4.0, "velocity": 90}]}]
})";

class PreferencesReachTheWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    std::unique_ptr<juce::DialogWindow> preferencesWindow;

    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        engine.prepareToPlay (48000.0, 480);
    }
    void TearDown() override
    {
        preferencesWindow.reset();
        ProjectWindowFixture::TearDown();
    }

    // Settings > Preferences..., as the user opens it, on one of its pages; the
    // window is modal, so it is closed again before the main window is used.
    PreferencesDialog& preferences (const juce::String& page)
    {
        auto open = VirodadTest::openPreferencesFromMenu (*shell, page);
        preferencesWindow = std::move (open.window);
        EXPECT_NE (open.dialog, nullptr);
        return *open.dialog;
    }
    // Picks the item of a choice row whose text starts with the given words.
    static void choose (PreferencesDialog& dialog, int row, const juce::String& text)
    {
        auto* choice = dialog.findRow<PreferencesDialog::ThemedChoicePropertyComponent> (row);
        ASSERT_NE (choice, nullptr);
        auto& combo = choice->getCombo();
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i).startsWith (text))
            {
                combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
                pumpMessages (10);
                return;
            }
        FAIL() << "no item " << text;
    }

    TracksArrangementPanel& panel() { return shell->getArrangementPanel(); }
    double playhead() const { return shell->getStore().getState().transport.positionBeats; }
    void clickLaneAt (double beat)
    {
        auto* lane = panel().getLane (0);
        ASSERT_NE (lane, nullptr);
        clickAt (*lane, {(float) (beat * panel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
        pumpMessages (10);
    }
    juce::var run (const juce::String& method, const juce::String& params)
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (5);
    }
};

TEST_F (PreferencesReachTheWindow, ClickSeekAndFollowModesChangeTheArrangement)
{
    const auto pick = [&] (int row, const juce::String& text)
    {
        choose (preferences ("arrangementInteraction"), row, text);
        preferencesWindow.reset();
        pumpMessages (10);
    };
    // "Click moves the playhead": Off leaves it where it is, Anywhere takes it even onto a clip.
    clickLaneAt (10.0);
    ASSERT_NEAR (playhead(), 10.0, 1.0e-9) << "the lanes' own choice: a click on empty space";
    pick (0, "Off");
    clickLaneAt (20.0);
    EXPECT_NEAR (playhead(), 10.0, 1.0e-9) << "off: only the ruler moves it";
    pick (0, "Anywhere");
    clickLaneAt (2.0);
    EXPECT_NEAR (playhead(), 2.0, 1.0e-9) << "anywhere: a click on the clip too";
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("Anywhere"));

    // "Follow playhead": Off keeps the view still while the playhead leaves it; Continuous centres it.
    ASSERT_TRUE (static_cast<bool> (run ("ui.arrangement.frameBeats", R"({"startBeat": 0, "endBeat": 4})")["ok"]));
    pumpMessages (10);
    const int startX = panel().getScrollX();
    pick (1, "Off");
    ASSERT_TRUE (static_cast<bool> (run ("transport.setPlaying", R"({"value": true})")["ok"]));
    play (4);
    ASSERT_TRUE (static_cast<bool> (run ("transport.setPosition", R"({"positionBeats": 12})")["ok"]));
    for (int i = 0; i < 10; ++i)
        play (4);
    EXPECT_EQ (panel().getScrollX(), startX) << "off: the view stays put";
    pick (1, "Continuous");
    ASSERT_TRUE (static_cast<bool> (run ("transport.setPosition", R"({"positionBeats": 20})")["ok"]));
    EXPECT_TRUE (pumpMessagesUntil ([&] { play (2); return panel().getScrollX() > startX; }, 5000))
        << "continuous: the view goes with the playhead";
    run ("transport.setPlaying", R"({"value": false})");
    play (2);
}

// The "Pick" buttons of the theme page take the colour chosen for them and
// write "Pick" in soft black on it, on dark colours as on light ones.
TEST_F (PreferencesReachTheWindow, PickButtonsShowTheChosenColourUnderSoftBlackText)
{
    auto& dialog = preferences ("theme");
    // A chosen colour may rebuild the page: the rows are looked up afresh each time.
    const auto accent = [&] { return dialog.findRow<Virodad::PreferenceRows::ThemeAccentColorPropertyComponent>(); };
    const auto playheadRow = [&] { return dialog.findRow<Virodad::PreferenceRows::PlayheadColorPropertyComponent>(); };
    const auto softBlack = juce::Colours::black.withAlpha (0.65f);
    const auto dismiss = [] (juce::Component& popup)
    {
        if (auto* box = popup.findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    for (const auto colour : {juce::Colour (0xff1c1f3a), juce::Colour (0xfff2eeb8)})
    {
        const auto shown = colour.toDisplayString (true);
        ASSERT_NE (accent(), nullptr);
        auto* accentPopup = accent()->showColorPopup();
        ASSERT_NE (accentPopup, nullptr);
        accentPopup->onColourChosen (0, colour);
        dismiss (*accentPopup);
        pumpMessages (10);
        ASSERT_NE (accent(), nullptr);
        EXPECT_EQ (accent()->getButton().findColour (juce::TextButton::buttonColourId), colour) << shown;
        EXPECT_EQ (accent()->getButton().findColour (juce::TextButton::textColourOffId), softBlack) << shown;

        ASSERT_NE (playheadRow(), nullptr);
        auto* playheadPopup = playheadRow()->showColorPopup();
        ASSERT_NE (playheadPopup, nullptr);
        playheadPopup->onColourChosen (0, colour);
        dismiss (*playheadPopup);
        pumpMessages (10);
        ASSERT_NE (playheadRow(), nullptr);
        EXPECT_EQ (playheadRow()->getButton().findColour (juce::TextButton::buttonColourId), colour) << shown;
        EXPECT_EQ (playheadRow()->getButton().findColour (juce::TextButton::textColourOffId), softBlack) << shown;
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
            juce::FileOutputStream out (juce::File (dir).getChildFile ("preferences_pick_" + shown.substring (2) + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

// A playhead colour only tried in the picker (hovered, never chosen) shows at
// once but is not the preference: it is not stored, so no later save keeps it.
TEST_F (PreferencesReachTheWindow, APlayheadColourOnlyPreviewedIsShownButNotStored)
{
    auto& dialog = preferences ("theme");
    const int storedSource = shell->settingsValues().playheadColorSource;
    const auto storedCustom = shell->settingsValues().playheadCustomColor;
    auto* row = dialog.findRow<Virodad::PreferenceRows::PlayheadColorPropertyComponent>();
    ASSERT_NE (row, nullptr);
    auto* popup = row->showColorPopup();
    ASSERT_NE (popup, nullptr);
    const juce::Colour tried (0xff3a9f41);
    ASSERT_TRUE (popup->onColourPreview);
    popup->onColourPreview (0, tried);
    EXPECT_EQ (ThemePalette::instance().playheadColour(), tried) << "the preview shows at once";
    if (auto* box = popup->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    pumpMessages (10);
    EXPECT_EQ (shell->settingsValues().playheadColorSource, storedSource);
    EXPECT_EQ (shell->settingsValues().playheadCustomColor, storedCustom);
    ThemePalette::setPlayheadColour (0, {}); // the palette is the process's
}

// The recording page names the rate the engine runs at, even before an
// audio device of the machine answers for it.
TEST_F (PreferencesReachTheWindow, TheRecordingPageNamesTheEnginesSampleRate)
{
    auto& dialog = preferences ("sampleRecording");
    juce::String notes;
    for (int i = 0; auto* note = dialog.findRow<Virodad::PreferenceRows::PreferencesNotePropertyComponent> (i); ++i)
        notes << note->currentText() << "\n";
    EXPECT_TRUE (notes.contains ("Current device rate: 48000 Hz")) << notes;
}
} // namespace

#include "dialogs/SettingsDialogsController.h"
#include "dialogs/WelcomeDialog.h"
#include "Common/AppLog.h"

namespace
{
// The first-start question "What DAW are you familiar with?" (opened as the
// first start opens it, which a test-mode shell skips) asks the shell for that
// DAW's keys: each is bound unless another command holds it, which is logged.
TEST_F (PreferencesReachTheWindow, AFamiliarDawChosenAtFirstStartBindsItsKeysAndKeepsHeldOnes)
{
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto logFile = home.getChildFile ("log.txt");
    Virodad::AppLog::setLogFile (logFile);
    struct Restore
    {
        juce::File log;
        ~Restore() { Virodad::AppLog::setLogFile (log); }
    } restore{previousLog};

    ASSERT_NE (shell->getSettingsDialogs(), nullptr);
    std::unique_ptr<juce::DialogWindow> window (shell->getSettingsDialogs()->showWelcomeDialog ("Virodad first-time Setup"));
    ASSERT_NE (window, nullptr);
    auto* welcome = dynamic_cast<Virodad::WelcomeDialogContent*> (window->getContentComponent());
    ASSERT_NE (welcome, nullptr);
    const auto pickDaw = [&] (const juce::String& text)
    {
        auto& box = welcome->dawBox();
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
        pumpMessages (10);
    };
    using K = juce::KeyPress;
    const K ctrlR ('r', juce::ModifierKeys::commandModifier, 0);
    auto& keys = shell->getShortcuts();

    pickDaw ("Reaper");
    EXPECT_EQ (keys.findBinding ("file.exportAudio"), K ('r', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ (keys.findBinding ("transport.toggleRecording"), ctrlR) << "free once the export moved off it";
    EXPECT_EQ (shell->getPlayheadClickSeekMode(), 2) << "Reaper: a click anywhere seeks";
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("transport.toggleRecording"));

    // Back to none: the export asks for Ctrl+R first, which recording holds now.
    pickDaw ("None (use Virodad defaults)");
    EXPECT_EQ (keys.findBinding ("transport.toggleRecording"), K (K::numberPadMultiply, {}, 0));
    EXPECT_NE (keys.findBinding ("file.exportAudio"), ctrlR) << "not taken from recording";
    const auto log = logFile.loadFileAsString();
    EXPECT_TRUE (log.contains ("[Shortcuts] file.exportAudio keeps its key: ")) << log.getLastCharacters (2000);
    EXPECT_TRUE (log.contains (" is bound to transport.toggleRecording"));
}
} // namespace
