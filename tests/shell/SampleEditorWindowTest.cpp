// The sample editor in the running window, on an audio clip of a project
// written by hand: stretching to the project tempo reads the file's own beat,
// the playtime popup starts from the option the clip's edit used, the
// pointer draws a line with its read-out over the waveform, a gain drag is
// heard in the running preview and the editor's notes reach the status line.

#include "editors/AppClipboard.h"
#include "editors/sample/SampleHandleDrag.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SampleOpsSliderPopup.h"
#include "editors/sample/SampleSlicePopup.h"
#include "editors/sample/WaveformComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/SampleTreeItems.h"
#include "store/actions/ClipActions.h"
#include "shell/ProjectWindowFixture.h"
#include "support/MouseEvents.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "widgets/EditableClipNameLabel.h"
#include "widgets/ThemedDialogContents.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using StretchPopup = Virodad::SampleEditorContainer::StretchToProjBpmPopup;
using SliderPopup = Virodad::SampleEditorContainer::SampleOpsSliderPopup;

// Frames per second of the generated files, and the factor by which the tests turn seconds into
// frames: 1.5 s is frame 66150.
constexpr double rate = 44100.0;

// Eight seconds of short clicks at a tempo (silence for 0).
void writeClicks (const juce::File& file, double bpm)
{
    // Eight seconds are 352800 frames. At 100 BPM a click starts every 0.6 s, or 26460 frames, and
    // dies away over 300 frames. The last one starts at 7.8 s and ends inside the buffer.
    juce::AudioBuffer<float> buffer (1, (int) (rate * 8.0));
    // A new AudioBuffer holds undefined samples, so the gaps between the clicks, and the whole
    // file when the tempo is 0, are silent only because of this.
    buffer.clear();
    if (bpm > 0.0)
        for (double t = 0.0; t < 8.0; t += 60.0 / bpm)
            for (int i = 0; i < 300; ++i)
                buffer.setSample (0, (int) (t * rate) + i, 0.9f * std::exp (-i / 60.0f) * (i % 2 == 0 ? 1.0f : -1.0f));
    juce::WavAudioFormat wav;
    // A FileOutputStream on an existing file appends to it, so an older file of the same name has
    // to go first.
    file.deleteFile();
    // The writer takes over the stream and completes the header when it is destroyed at the end of
    // the function, so the file is readable once the call returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Eight seconds of a held tone.
void writeTone (const juce::File& file, double hz)
{
    // A steady sine at a level of 0.4. The project's resample halves its playing time, so the clip
    // sounds an octave above hz: 165 Hz in the file is heard as 330 Hz.
    juce::AudioBuffer<float> buffer (1, (int) (rate * 8.0));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// One audio track with one clip of the file, played through a whole-clip resample to 4 s.
juce::String projectWith (const juce::File& sample, const juce::String& slices = "[]", const juce::String& clipName = "Groove")
{
    // The slices text is pasted in as raw JSON at the end of the clip's record, so a caller can
    // add further fields after the list. The resample runs from 0 to 0, which stands for the whole
    // clip, and its value is the new length: 8 s play in 4 s, which is the clip's 8 beats at 120
    // BPM.
    return R"({
  "version": 1, "projectTitle": "Loops", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 90,
  "tracks": [
    {"trackId": 83, "index": 0, "type": 1, "name": "Loop", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": [611]}],
  "contents": [
    {"id": 611, "trackIndex": 0, "type": 1, "name": ")" + clipName + R"(", "startBeat": 0.0, "lengthBeats": 8.0,
     "lengthIsManual": true, "sampleFilePath": ")"
           + sample.getFullPathName() + R"(", "sampleRate": 44100.0, "sampleLengthSeconds": 8.0,
     "sampleGain": 1.0, "sampleLoaded": true,
     "sampleEditOpsData": [{"type": "resample", "startSec": 0.0, "endSec": 0.0, "value": 4.0}],
     "slicePointsData": )" + slices + R"(}]
})";
}

template <typename Popup>
Popup* openPopup()
{
    // An open popup is a direct child of a call-out box that sits on the desktop, so the search
    // starts there and not in the shell. The result is null while no popup of this type is open,
    // which lets a test wait both for the opening and for the closing.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<Popup*> (child))
                    return popup;
    return nullptr;
}

juce::String messageTitled (const juce::String& title)
{
    // Needs both the window's title and a message dialog as its content. An empty string means
    // that no such message is open, so a caller can poll until the text is not empty.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (w->getName() == title)
                if (auto* m = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent()))
                    return m->message.getText();
    return {};
}

template <typename T>
T* childOf (juce::Component& parent, const std::function<bool (T&)>& test = {})
{
    // Looks at direct children only and takes the first of the type, or the first that also passes
    // the test when one is given.
    for (auto* child : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && (!test || test (*t)))
            return t;
    return nullptr;
}

class SampleEditorWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // Leaves nothing open for the next test. A button's triggerClick and a call-out box's
        // dismiss only post a message, so the messages are pumped before the base class takes the
        // shell down. The loops count down because the lists may shrink while windows close.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* m = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent()))
                    m->okButton.triggerClick();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                box->dismiss();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // The project open with its clip in the Content tab's sample editor.
    TrackContent* openOn (const juce::String& fileName, double bpm, const juce::String& slices = "[]")
    {
        // Sets up the home folder that the file is written into, so it comes before home is used.
        ShellHomeFixture::SetUp();
        const auto file = home.getChildFile (fileName);
        writeClicks (file, bpm);
        return openOnFile (file, slices);
    }
    TrackContent* openOnFile (const juce::File& file, const juce::String& slices = "[]", const juce::String& clipName = "Groove")
    {
        // Returns null when a stage fails, so the tests check the result before they go on. The
        // sequence is: open the project, select clip 611 through the store, show its tab, wait for
        // the audio, then bring the operation buttons on screen.
        if (!openWindow (projectWith (file, slices, clipName)))
            return nullptr;
        shell->setBottomPanelVisible (true);
        VirodadStore::SelectContentAction select;
        select.contentId = 611;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
        shell->getStore().dispatch (select);
        shell->showContentTab();
        auto& editor = shell->getSampleEditor();
        // The result of this wait is not looked at. The check at the end of the function tests the
        // clip and the view again and covers a timeout here as well.
        pumpMessagesUntil ([&]
                           {
                               auto* c = shell->getActiveContent();
                               return c != nullptr && c->uniqueId == 611 && c->sampleLoaded
                                      && c->processedAudio->getNumSamples() > 0 && editor.getWaveformView().isShowing();
                           },
                           5000);
        // The operations sit in the side panel, which its toggle beside the tabs shows.
        if (!editor.getOperationButton (0).isShowing())
            if (auto* toggle = find<juce::Button> ([] (juce::Button& b) { return b.getTooltip() == "Toggle Content side panel"; }))
                click (*toggle);
        // The buttons have to be on screen because the tests click them with the pointer. When the
        // side panel was already open this returns at once.
        pumpMessagesUntil ([&] { return editor.getOperationButton (0).isShowing(); }, 3000);
        // Fetched again after the waits, since the messages pumped meanwhile may have changed
        // which clip is active.
        auto* clip = shell->getActiveContent();
        return clip != nullptr && clip->uniqueId == 611 && editor.getWaveformView().isShowing()
                       && editor.getOperationButton (0).isShowing()
                   ? clip
                   : nullptr;
    }
    // The edit list as the project stores it. It starts with one entry, the resample that
    // projectWith writes, so a size of 1 can mean nothing was added or the entry was replaced.
    juce::var storedOps() { return shell->getStore().getState().findContent (611)->sampleEditOpsData; }
    // The pitch view of the shown clip, once its notes are detected.
    bool showPitchView()
    {
        // Goes through the menu as a user would, then gives the pitch analysis up to 20 seconds.
        // The view is asked for afresh on each poll because the pitch view is a component of its
        // own: a caller takes its reference to it after this has returned true.
        auto& editor = shell->getSampleEditor();
        click (editor.getViewSelector());
        if (!pumpMessagesUntil ([] { return openMenuItem ("Pitch") != nullptr; }, 3000) || !chooseOpenMenuItem ("Pitch"))
            return false;
        return pumpMessagesUntil ([&] { return editor.getShownContour() != nullptr
                                               && !editor.getWaveformView().getPitchLaneNotes().empty(); },
                                  20000);
    }
};

TEST_F (SampleEditorWindow, StretchToTheProjectTempoReadsTheFilesOwnBeatAndReplacesTheEarlierChange)
{
    auto* clip = openOn ("groove.wav", 100.0);
    ASSERT_NE (clip, nullptr);
    // Four seconds are 176400 frames. The clicks at 100 BPM are therefore heard at 200 BPM, and a
    // detection on the played audio instead of the file would miss the range checked below.
    ASSERT_EQ (clip->processedAudio->getNumSamples(), (int) (4.0 * rate)) << "played twice as fast";
    auto& editor = shell->getSampleEditor();
    click (editor.getOperationButton (8));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openPopup<StretchPopup>() != nullptr; }, 3000));
    EXPECT_NEAR (clip->detectedBpm, 100.0, 1.5) << "the file's tempo, not the faster playback's";
    EXPECT_TRUE (openPopup<StretchPopup>()->getText().getText().contains ("120.0"));

    click (openPopup<StretchPopup>()->getApplyButton());
    // The size stays 1 and the type changes: the stretch takes the place of the resample and is
    // not added after it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedOps().size() == 1 && storedOps()[0]["type"] == "timeStretch"; }, 3000))
        << juce::JSON::toString (storedOps());
    // The new length is the file's 8 s scaled by the two tempos: 8 * 100 / 120 is about 6.67 s.
    // The detected value is used and not 100 itself, as the detection may be off by up to 1.5 BPM.
    EXPECT_NEAR ((double) storedOps()[0]["value"], 8.0 * clip->detectedBpm / 120.0, 1.0e-3);
}

TEST_F (SampleEditorWindow, ANamedTempoWithoutABeatIsSaidInTwoParagraphs)
{
    // A tempo of 0 writes silence, so nothing but the file's name speaks of 128 BPM. The name may
    // be mentioned in the message but must not be used as the tempo.
    ASSERT_NE (openOn ("pad 128bpm.wav", 0.0), nullptr);
    click (shell->getSampleEditor().getOperationButton (8));
    ASSERT_TRUE (pumpMessagesUntil ([] { return messageTitled ("Stretch to Project BPM").isNotEmpty(); }, 3000));
    EXPECT_EQ (messageTitled ("Stretch to Project BPM"),
               "Could not detect sample BPM.\n\nThe sample may be non-rhythmic, too short, or too quiet.\n\n"
               "Filename suggests 128 BPM, but no clear periodicity was found.");
    EXPECT_EQ (openPopup<StretchPopup>(), nullptr);
    EXPECT_EQ (storedOps().size(), 1) << "nothing changed";
}

TEST_F (SampleEditorWindow, PlaytimeStartsFromTheOptionTheClipsOwnChangeUsed)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    auto& editor = shell->getSampleEditor();
    // The editor's last choice is 2 while the clip carries a resample, option 1. The two differ on
    // purpose, so the check at the end shows which of them the popup follows.
    ASSERT_EQ (editor.getLastPlaytimeMode(), 2) << "stretch chosen last";
    for (const int needsSelection : {2, 3, 4}) // Trim, Fade In, Fade Out
        EXPECT_FALSE (editor.getOperationButton (needsSelection).isEnabled()) << needsSelection;
    EXPECT_FALSE (editor.getOperationButton (9).isEnabled()) << "no slice markers to clear";
    editor.setSelectionAndNotify (0.5, 1.0);
    for (const int needsSelection : {2, 3, 4})
        EXPECT_TRUE (editor.getOperationButton (needsSelection).isEnabled()) << needsSelection;
    // Negative ends take the selection away again, so the popup opens for the clip without a
    // range.
    editor.setSelectionAndNotify (-1.0, -1.0);
    click (editor.getOperationButton (0));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openPopup<SliderPopup>() != nullptr; }, 3000));
    EXPECT_EQ (openPopup<SliderPopup>()->getModeSelector().getSelectedId(), 1) << "the clip was resampled";
}

TEST_F (SampleEditorWindow, ThePointerDrawsALineWithItsReadOutAndTakesItAlongWhenItLeaves)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    auto& view = shell->getSampleEditor().getWaveformView();
    ASSERT_GT (view.getWidth(), 400);
    // The quarter pixel keeps the truncation to a column clear of a whole number: a width of 801
    // gives 400.25, which is column 400.
    const float x = std::floor (view.getWidth() * 0.5f) + 0.25f, y = view.getHeight() * 0.8f;
    // Renders the view anew on each call, so a reading shows the view as it is at that moment and
    // can be compared with one taken earlier.
    const auto brightness = [&] (int px, int py)
    {
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (px, py).getPerceivedBrightness();
    };
    const int at = (int) x, low = (int) y;
    // Both spots are read before the pointer enters. The line has to be brighter than its reading
    // and the label box darker, and both have to come back to these values once the pointer has
    // left.
    const float lineBefore = brightness (at, low), boxBefore = brightness (at + 6, 10);
    pointer (view, {x, y}, {});
    pumpMessages (5);
    ASSERT_EQ (view.getHoverX(), (int) x);
    EXPECT_TRUE (view.getHoverText().startsWith ("00:0")) << view.getHoverText();
    EXPECT_TRUE (shell->getStatusLabel().getText().startsWith ("t = ")) << "the pointer's time on the status line: "
                                                                        << shell->getStatusLabel().getText();

    EXPECT_GT (brightness (at, low), lineBefore + 0.2f) << "a light line in the dark colour mode";
    EXPECT_LT (brightness (at + 6, 10), boxBefore) << "the dark label box right of the line";

    // Over a selection edge the cursor offers the edge.
    shell->getSampleEditor().setSelectionAndNotify (1.0, 2.0);
    pumpMessages (5);
    const float edge = view.getWidth() * (float) (1.0 / 4.0); // 1 s of the 4 s clip
    // Two pixels beside the edge still count as on it, while 40 pixels away is well clear, so the
    // cursor has to change between the two.
    pointer (view, {edge + 2.0f, y}, {});
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    pointer (view, {edge + 40.0f, y}, {});
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The pointer leaves: the line goes.
    pointer (shell->getArrangementPanel(), {20.0f, 20.0f}, {});
    pumpMessages (5);
    // No hover is -1, since 0 is a column of the view.
    EXPECT_EQ (view.getHoverX(), -1);
    EXPECT_TRUE (view.getHoverText().isEmpty());
    EXPECT_NEAR (brightness (at, low), lineBefore, 0.01f);
    EXPECT_NEAR (brightness (at + 6, 10), boxBefore, 0.01f);
}
} // namespace

namespace
{
// The same key is sent twice in different surroundings, and each time the zoom that must not react
// is checked along with the one that must.
TEST_F (SampleEditorWindow, ShiftFZoomsTheContentTabsEditorWhenTheUserWorksThereElseTheTracks)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    auto& editor = shell->getSampleEditor();
    const auto shiftF = [this] { key ('f', juce::ModifierKeys::shiftModifier); };

    // Panel 0 is the tracks area and panel 2, used further down, is the bottom one. The content
    // tab stays open meanwhile, so only the active panel decides where the key goes.
    shell->setActivePanel (0);
    const auto tracksZoom = shell->getArrangementPanel().getPixelsPerBeat();
    const auto editorZoomAtStart = editor.getZoom();
    shiftF();
    EXPECT_EQ (editor.getZoom(), editorZoomAtStart) << "the tracks area is where the user works";
    EXPECT_NE (shell->getArrangementPanel().getPixelsPerBeat(), tracksZoom);
    shiftF(); // back to the view before

    shell->setActivePanel (2);
    shell->showContentTab();
    pumpMessages (5);
    editor.setSelectionAndNotify (1.0, 2.0); // a quarter of the clip
    pumpMessages (5);
    // Read again after the second press put the tracks back, so that it is the value the editor's
    // zoom must leave alone.
    const auto before = shell->getArrangementPanel().getPixelsPerBeat();
    const auto editorZoom = editor.getZoom();
    ASSERT_EQ (shell->getActivePanelName(), "bottom");
    ASSERT_EQ (shell->getCurrentBottomTabName(), "Content");
    shiftF();
    // One second of four filling the editor would be about four times the zoom. Asking for more
    // than twice leaves room for margins.
    EXPECT_GT (editor.getZoom(), editorZoom * 2.0) << "the selection fills the editor";
    EXPECT_EQ (shell->getArrangementPanel().getPixelsPerBeat(), before);
}
} // namespace

namespace
{
// Slice markers at 1 s and 2 s of the 4 s clip (and the start, never drawn):
// a thin line each; with the slice tool a handle on top that a press near it
// grabs (wider in the top strip), and a drag moves the marker in the project.
// With the range tool a press on a marker makes a selection and moves nothing.
TEST_F (SampleEditorWindow, SliceMarkersShowHandlesAndMoveOnlyWithTheSliceTool)
{
    // Slice positions are frames of the played audio: 44100 is 1 s and 88200 is 2 s.
    ASSERT_NE (openOn ("slices.wav", 100.0, "[0, 44100, 88200]"), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    ASSERT_EQ (view.getSliceMarkers(), (std::vector<int>{0, 44100, 88200}))
        << "stored " << juce::JSON::toString (shell->getStore().getState().findContent (611)->slicePointsData, true)
        << ", clip " << shell->getActiveContent()->slicePoints.size();
    const float first = view.secondsToX (1.0), y = view.getHeight() * 0.6f;
    // Takes a new picture each time, because the handles appear and vanish with the tool.
    const auto pixel = [&] (float px, float py)
    {
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        return image.getPixelAt ((int) px, (int) py);
    };
    // The accent colour that the handles are recognised by. A pixel counts as that colour when the
    // differences of red, green and blue add up to less than 60, which allows for blending at the
    // handle's rim.
    const auto tertiary = ThemePalette::instance().accent.tertiary;
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 60; };
    // Probed beside the marker line: a selection edge may lie over the line itself.
    EXPECT_FALSE (near (pixel (first + 2.0f, 2.0f), tertiary)) << "no handle with the range tool";

    // The range tool: a drag from the marker selects and leaves it.
    press (view, {first, y});
    // Sixty pixels are far more than a click's wobble, so this is a drag and has to make a
    // selection.
    dragTo (view, {first + 60.0f, y});
    release (view, {first + 60.0f, y});
    pumpMessages (10);
    EXPECT_EQ (view.getSliceMarkers()[1], 44100);
    EXPECT_TRUE (editor.hasValidSelection()) << "the drag selected instead";

    // The slice tool opens its popup, which keeps the markers; Apply leaves the tool on.
    click (editor.getSliceTool());
    // Declared outside the wait so that the polling lambda can leave the popup it found here for
    // the click that follows.
    Virodad::SampleEditorContainer::SlicePopupContent* popup = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (popup = openPopup<Virodad::SampleEditorContainer::SlicePopupContent>()) != nullptr; }, 3000));
    click (popup->getApplyButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openPopup<Virodad::SampleEditorContainer::SlicePopupContent>() == nullptr; }, 3000));
    ASSERT_TRUE (view.isSliceSelectMode());
    // Apply with the popup's values untouched has to keep the markers from the project and not lay
    // out new ones.
    ASSERT_EQ (view.getSliceMarkers(), (std::vector<int>{0, 44100, 88200}));
    EXPECT_TRUE (near (pixel (first + 2.0f, 2.0f), tertiary)) << pixel (first + 2.0f, 2.0f).toDisplayString (true).toStdString();
    // 5 px off: grabbed in the top strip, not below it.
    pointer (view, {first + 5.0f, 4.0f}, {});
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    pointer (view, {first + 5.0f, y}, {});
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The marker is caught 2 px right of its line and led in six equal steps. The last step adds
    // the whole distance (to - first - 2), so the pointer ends exactly at 1.5 s.
    const float to = view.secondsToX (1.5);
    press (view, {first + 2.0f, 4.0f});
    for (int step = 1; step <= 6; ++step)
        dragTo (view, {first + 2.0f + (to - first - 2.0f) * (float) step / 6.0f, 4.0f});
    release (view, {to, 4.0f});
    // The store is asked and not the view, as the view already shows the marker moving during the
    // drag. The entry has to differ from 44100 while the list keeps its three entries.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto* c = shell->getStore().getState().findContent (611);
        return c != nullptr && c->slicePointsData.size() == 3 && (int) c->slicePointsData[1] != 44100;
    }, 3000));
    // 1.5 s is frame 66150. The 200 frames either way, about 4.5 ms, cover the width of a pixel
    // and the offset of the grab.
    EXPECT_NEAR ((int) shell->getStore().getState().findContent (611)->slicePointsData[1], 66150, 200);
    screenshot ("sample_editor_slice_handles");
}

// A selection edge lying within 512 samples of a marker moves with the dragged
// marker (live while dragging, the container told at the end); an edge further
// off stays.
TEST_F (SampleEditorWindow, ASelectionEdgeOnAMarkerFollowsItsDrag)
{
    ASSERT_NE (openOn ("slices.wav", 100.0, "[0, 44100, 88200]"), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    click (editor.getSliceTool());
    Virodad::SampleEditorContainer::SlicePopupContent* popup = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (popup = openPopup<Virodad::SampleEditorContainer::SlicePopupContent>()) != nullptr; }, 3000));
    click (popup->getApplyButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openPopup<Virodad::SampleEditorContainer::SlicePopupContent>() == nullptr; }, 3000));
    ASSERT_TRUE (view.isSliceSelectMode());

    // The limit lies between the cases: 400 and 500 frames from the marker follow it, 700 frames
    // stay. The other edge is far away in each case and must not move.
    struct Case
    {
        double start, end; // the selection before the drag, seconds
        bool startFollows, endFollows;
    };
    const double rate = 44100.0;
    for (const auto& c : {Case{1.0 + 400.0 / rate, 1.8, true, false}, Case{0.2, 1.0 - 500.0 / rate, false, true},
                          Case{1.0 + 700.0 / rate, 1.8, false, false}})
    {
        SCOPED_TRACE (c.start);
        editor.setSelectionAndNotify (c.start, c.end);
        pumpMessages (5);
        ASSERT_TRUE (editor.hasValidSelection());
        // The target keeps the selection the right way round. An end edge goes left to 0.6 s,
        // still after its start at 0.2 s, and a start edge goes right to 1.5 s, still before its
        // end at 1.8 s.
        const float from = view.secondsToX (1.0), to = view.secondsToX (c.endFollows ? 0.6 : 1.5);
        press (view, {from, 4.0f});
        for (int step = 1; step <= 4; ++step)
            dragTo (view, {from + (to - from) * (float) step / 4.0f, 4.0f});
        // Read before the button is released, so it shows what the view does during the drag. The
        // container's selection is read after the release and has to agree.
        const auto live = view.getSelection();
        release (view, {to, 4.0f});
        pumpMessages (10);
        // The time under the pixel where the drag ended is used instead of 1.5 or 0.6, so rounding
        // to pixels does not count as an error.
        const double moved = view.xToSeconds (to);
        const auto [start, end] = editor.getSelection();
        EXPECT_NEAR (start, c.startFollows ? moved : c.start, 0.01);
        EXPECT_NEAR (end, c.endFollows ? moved : c.end, 0.01);
        EXPECT_NEAR (live.first, start, 0.01) << "the view moves the edge while dragging";
        EXPECT_NEAR (live.second, end, 0.01);
        // The marker back at 1 s for the next case.
        press (view, {to, 4.0f});
        // One move is enough to carry the marker home. The selection may travel with it, which
        // does no harm because the next case sets its own.
        dragTo (view, {from, 4.0f});
        release (view, {from, 4.0f});
        pumpMessages (10);
    }
}
} // namespace

namespace
{
// The clip's right edge dragged in on its lane, while the sample editor shows
// it: the commit of the resize reloads that editor.
TEST_F (SampleEditorWindow, AClipResizedOnItsLaneReloadsTheEditorThatShowsIt)
{
    ASSERT_NE (openOn ("edge.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    ASSERT_EQ (editor.getContent(), 611);
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_NE (lane, nullptr);
    // Pixels per beat turn beats into lane positions. The clip runs from beat 0 to 8, so its right
    // edge is at 8 * z, and the press lands 2 px inside it.
    const double z = panel.getPixelsPerBeat();
    const float y = lane->getHeight() * 0.5f;
    const int reloadsBefore = editor.getReloadCount();
    const juce::Point<float> edge ((float) (8.0 * z) - 2.0f, y);
    press (*lane, edge);
    // Eight steps of a quarter beat each bring the edge from beat 8 to beat 6.
    for (int step = 1; step <= 8; ++step)
        dragTo (*lane, edge - juce::Point<float> ((float) (2.0 * z * step / 8.0), 0.0f));
    release (*lane, edge - juce::Point<float> ((float) (2.0 * z), 0.0f));
    // Anything clearly below the old 8 beats will do, so the check does not depend on where the
    // edge snaps.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().findContent (611)->lengthBeats < 7.9; }, 3000))
        << "the clip was not resized: " << shell->getStore().getState().findContent (611)->lengthBeats;
    EXPECT_GT (editor.getReloadCount(), reloadsBefore) << "the editor still shows the clip as it was";
    EXPECT_EQ (editor.getContent(), 611);
}
} // namespace

namespace
{
// Picking the clip the sample editor already shows, on its lane, reads it
// again: the editor keeps it and shows it as it is now.
TEST_F (SampleEditorWindow, PickingTheClipTheEditorShowsReadsItAgain)
{
    ASSERT_NE (openOn ("pick.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    ASSERT_EQ (editor.getContent(), 611);
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_NE (lane, nullptr);
    const double z = panel.getPixelsPerBeat();
    // openOn has already selected this clip, so a higher count afterwards can only come from
    // picking the same clip again.
    const int reloadsBefore = editor.getReloadCount();
    // Beat 3 lies well inside the clip's 8 beats and away from the edges that a press would
    // resize.
    clickAt (*lane, {(float) (3.0 * z), lane->getHeight() * 0.3f});
    pumpMessages (10);
    EXPECT_GT (editor.getReloadCount(), reloadsBefore) << "the picked clip was not read again";
    EXPECT_EQ (editor.getContent(), 611);
    EXPECT_EQ (shell->getStore().getState().editorView.selectedContentIds, std::vector<juce::int64> {611});
}
} // namespace

namespace
{
// A range drawn over the waveform becomes the project's loop and starts the
// clip's own sample preview over it; dragging the gain handle is heard in
// that preview at once, before the mouse is let go.
TEST_F (SampleEditorWindow, AGainHandleDragIsHeardInTheRunningSamplePreviewAtOnce)
{
    ASSERT_NE (openOn ("gain.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // At 120 BPM a second holds two beats and the clip starts at beat 0, so 0.5 to 2.5 s become
    // beats 1 to 5 of the project's loop.
    const float y = view.getHeight() * 0.6f, from = view.secondsToX (0.5), to = view.secondsToX (2.5);
    press (view, {from, y});
    for (int step = 1; step <= 4; ++step)
        dragTo (view, {from + (to - from) * (float) step / 4.0f, y});
    release (view, {to, y});
    auto& loop = engine.loopState;
    // The preview starts some time after the release, so its kind is polled. The source is checked
    // next, to be sure that the clip itself is heard.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loop.kind.load() == LoopStateManager::samplePreview; }, 3000))
        << "no sample preview: selection " << editor.getSelection().first << ".." << editor.getSelection().second;
    ASSERT_EQ (loop.source.load(), 611);
    const auto& project = shell->getStore().getState().project;
    EXPECT_EQ (project.loopOwnerContentId, 611) << "the range is the project's loop, owned by the clip";
    EXPECT_NEAR (project.loopStartBeat, 1.0, 0.05);
    EXPECT_NEAR (project.loopEndBeat, 5.0, 0.05);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Set loop range"))
        << shell->getStore().getUndoLabels().joinIntoString ("|");
    // The starting point for the drag: the preview begins with the clip's stored gain of 1.
    ASSERT_FLOAT_EQ (loop.samplePayload.readForMessageThread()->gain, 1.0f);

    // Taken from the view's own geometry, so the press hits the handle whatever the size of the
    // window.
    const auto handle = view.handleBounds (Virodad::dragGain).getCentre();
    press (view, handle);
    for (int step = 1; step <= 4; ++step)
        dragTo (view, handle - juce::Point<float> (0.0f, 5.0f * (float) step));
    // Both gains are read while the button is still down. After the release a commit could bring
    // them together, and the test would no longer show that the drag itself is heard.
    const float heard = loop.samplePayload.readForMessageThread()->gain;
    const float clipGain = shell->getActiveContent()->sampleGain;
    release (view, handle - juce::Point<float> (0.0f, 20.0f));
    // Guards the comparison below: if the drag had missed the handle, both gains would be 1 and
    // would agree without showing anything.
    EXPECT_GT (clipGain, 1.05f) << "the drag did not raise the gain";
    EXPECT_FLOAT_EQ (heard, clipGain) << "the running preview still plays the gain it started with";
}

// A fade handle dragged in the editor keeps an automatic fade automatic
// (then sized by the user) and never makes a manual fade automatic.
TEST_F (SampleEditorWindow, AFadeDraggedInTheEditorKeepsWhetherItWasAutomatic)
{
    struct Case
    {
        bool isAuto;
    };
    // Each pass writes its own project and opens its own window, because the automatic flag is
    // read from the project file.
    for (const auto c : {Case{true}, Case{false}})
    {
        const auto file = home.getChildFile ("fade.wav");
        ShellHomeFixture::SetUp();
        writeClicks (file, 120.0);
        // The fade fields follow the slice list in the clip's record.
        const juce::String fields = juce::String ("[], \"fadeInBeats\": 0.5, \"fadeInIsAuto\": ")
                                    + (c.isAuto ? "true" : "false") + ", \"fadeInUserSized\": false";
        // The text goes in where the slices belong, so the record ends with an empty slice list
        // followed by the three fade fields.
        ASSERT_NE (openOnFile (file, fields), nullptr) << c.isAuto;
        ASSERT_EQ (shell->getStore().getState().findContent (611)->fadeInIsAuto, c.isAuto);
        auto& view = shell->getSampleEditor().getWaveformView();
        // The fade of 0.5 beats ends at 0.25 s, and its handle sits there. handleAt confirms that
        // no other handle covers that point before it is pressed.
        const auto handle = view.handleBounds (Virodad::dragFadeIn).getCentre();
        ASSERT_EQ (view.handleAt (handle), Virodad::dragFadeIn) << c.isAuto;
        const juce::Point<float> to (view.secondsToX (1.0), handle.y);
        press (view, handle);
        // Goes halfway first, so the view sees a movement in progress before the final position at
        // 1 s, which is beat 2.
        dragTo (view, (handle + to) / 2.0f);
        dragTo (view, to);
        release (view, to);
        // Looked up after the release, since a pointer from before the commit might belong to a
        // state that has been replaced.
        const auto* clip = shell->getStore().getState().findContent (611);
        EXPECT_GT (clip->fadeInBeats, 0.9) << "the drag did not lengthen the fade";
        EXPECT_EQ (clip->fadeInIsAuto, c.isAuto);
        EXPECT_EQ (clip->fadeInUserSized, c.isAuto) << "only an automatic fade is sized by the user";
        EXPECT_FALSE (clip->fadeOutIsAuto);
        EXPECT_FALSE (clip->fadeOutUserSized) << "the untouched side is not marked";
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Adjust clip fades");
        // The loop opens another window in the next pass, so this one is closed and its pending
        // messages are run first.
        closeShell();
        pumpMessages (20);
    }
}

// A pitch note double-clicked in the pitch view is snapped, and the editor's
// note about it holds the status line for two seconds before the line goes
// back to the instrument status.
TEST_F (SampleEditorWindow, ThePitchEditorsNoteHoldsTheStatusLineForTwoSeconds)
{
    // The home folder has to exist before the tone is written into it.
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("tone.wav");
    writeTone (file, 165.0); // played an octave up by the clip's resample: E4
    ASSERT_NE (openOnFile (file), nullptr);
    auto& editor = shell->getSampleEditor();
    click (editor.getViewSelector());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Pitch") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Pitch"));
    auto& view = editor.getWaveformView(); // the pitch view is a view of its own
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getShownContour() != nullptr && !view.getPitchLaneNotes().empty(); },
                                    20000))
        << "no pitch analysis";
    pumpMessages (5);
    // The centre of the first note's box, worked out from the geometry of the pitch view. The
    // check two lines down makes sure it is on the visible part, where a pointer can reach it.
    const auto note = view.pitchGeometry().noteBox (view.getPitchLaneNotes(), 0).getCentre();
    auto& status = shell->getStatusLabel();
    ASSERT_TRUE (view.getLocalBounds().toFloat().contains (note)) << note.toString();
    // The pointer rests on the note, the window system's too: its read-out (which
    // any change of the time under it replaces, note or not) is on the line first.
    VirodadTest::movePointerTo (view.localPointToGlobal (note).roundToInt(), window);
    // Waits for the pointer's time read-out, so that the line is known to hold something other
    // than the note before the clicks begin.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("t = "); }, 3000)) << status.getText();
    // A first double click snaps the note; the view settles, and the read-out with it.
    doubleClickAt (view, note);
    // The condition is never true, so this simply runs messages for 300 ms. The same trick waits
    // 800 ms further down.
    pumpMessagesUntil ([] { return false; }, 300);
    ASSERT_TRUE (status.getText().startsWith ("t = ")) << status.getText();
    // Taken before the clicks: the first of them may already show the note.
    const auto shownAt = juce::Time::getMillisecondCounter();
    doubleClickAt (view, note);
    // Checked without a wait: the note has to be on the line as soon as the double click has been
    // handled.
    ASSERT_TRUE (status.getText().startsWith ("Pitch: ")) << status.getText();
    const auto said = status.getText();
    // 800 ms is well inside the two seconds, so the text must not have changed yet.
    pumpMessagesUntil ([] { return false; }, 800);
    EXPECT_EQ (status.getText(), said) << "the line let the note go early";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Instrument: "); }, 4000))
        << "the line kept " << status.getText();
    // Subtracting unsigned counters gives the right span even when the counter wraps round. The
    // limit leaves 100 ms of slack below two seconds.
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, 1900u);
}
} // namespace

namespace
{
// Types into the label as a user does and follows the new name into the store, where it has to
// arrive as a single undo step.
TEST_F (SampleEditorWindow, ANameTypedIntoTheEditorsClipNameRenamesTheClip)
{
    ASSERT_NE (openOn ("named.wav", 120.0), nullptr);
    auto* title = find<Virodad::EditableClipNameLabel>();
    ASSERT_NE (title, nullptr);
    ASSERT_EQ (title->getLabel().getText(), "Groove");
    doubleClickAt (title->getLabel(), title->getLabel().getLocalBounds().getCentre().toFloat());
    // Null unless the double click opened the label for editing, and null again once Return has
    // closed it, which is how the test tells the two states apart.
    auto* field = title->getLabel().getCurrentTextEditor();
    ASSERT_NE (field, nullptr) << "the name did not open for editing";
    // Counted after the field is open, so that only the typing and the Return can add a step.
    const auto undoBefore = shell->getStore().getUndoCount();
    field->setText ("Groove B", true);
    key (juce::KeyPress::returnKey);
    ASSERT_EQ (title->getLabel().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (shell->getStore().getState().findContent (611)->name, "Groove B");
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Rename clip"))
        << shell->getStore().getUndoLabels().joinIntoString ("|");
}
} // namespace

namespace
{
// The selection's save and export propose "selection.wav" for a clip
// without a name, not "selection_selection.wav".
TEST_F (SampleEditorWindow, TheFileMenuNamesTheSelectionOfAnUnnamedClip)
{
    // openOnFile is used directly because openOn gives the clip the name "Groove", while this test
    // needs an empty one.
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("loop.wav");
    writeClicks (file, 120.0);
    ASSERT_NE (openOnFile (file, "[]", ""), nullptr);
    auto& editor = shell->getSampleEditor();
    // The real chooser would open a dialog. It is set aside and put back at the end, because the
    // replacement holds a reference to the local list.
    const auto asking = editor.chooseFileToSave;
    juce::StringArray suggested;
    // Only writes down the suggested name and never calls the callback it is handed, so no file is
    // chosen and nothing is saved.
    editor.chooseFileToSave = [&suggested] (const juce::String&, const juce::File& f, auto) { suggested.add (f.getFileName()); };
    editor.setSelectionAndNotify (0.5, 1.0);
    for (const auto* item : {"Save selection...", "Export selection..."})
    {
        click (editor.getFileButton());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000)) << item;
        ASSERT_TRUE (chooseOpenMenuItem (item));
    }
    EXPECT_EQ (suggested.joinIntoString ("|"), "selection.wav|selection.wav");
    editor.chooseFileToSave = asking;
}

// The denoise and scale popups as the operation buttons open them; the
// denoise popup accepted unchanged removes noise at 45 percent.
TEST_F (SampleEditorWindow, TheDenoiseAndScalePopupsOfferTheirRangesAndOK)
{
    // Button 7 opens the level popup and button 6 the denoise popup. Both use the same popup
    // class, so the label tells which one was opened.
    ASSERT_NE (openOn ("noisy.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    struct Case
    {
        int button;
        const char* label;
        double minimum, maximum, interval, value;
    };
    for (const auto& c : {Case{7, "Scale level (dB)", -20.0, 20.0, 0.1, 0.0}, Case{6, "Noise removal strength", 0.0, 100.0, 1.0, 45.0}})
    {
        SCOPED_TRACE (c.label);
        click (editor.getOperationButton (c.button));
        SliderPopup* popup = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (popup = openPopup<SliderPopup>()) != nullptr; }, 3000));
        auto* label = childOf<juce::Label> (*popup);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), c.label);
        auto& slider = popup->getSlider();
        EXPECT_EQ (slider.getMinimum(), c.minimum);
        EXPECT_EQ (slider.getMaximum(), c.maximum);
        EXPECT_NEAR (slider.getInterval(), c.interval, 1.0e-9);
        // The first value shown is what OK would apply: 0 dB for the level and 45 for the noise.
        EXPECT_EQ (slider.getValue(), c.value);
        // The value box: editable, right of the track, 48 x 20.
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_EQ (slider.getTextBoxWidth(), 48);
        EXPECT_EQ (slider.getTextBoxHeight(), 20);
        EXPECT_TRUE (slider.isTextBoxEditable());
        auto* ok = childOf<juce::TextButton> (*popup, [] (juce::TextButton& b) { return b.getButtonText() == "OK"; });
        ASSERT_NE (ok, nullptr) << "no OK button";
        click (*ok);
        // The next pass searches for the same popup type, so this one has to be gone or it would
        // be found again.
        ASSERT_TRUE (pumpMessagesUntil ([] { return openPopup<SliderPopup>() == nullptr; }, 3000));
    }
    // The list starts with the project's resample. The level accepted at 0 dB leaves no entry, so
    // the denoise becomes the second and last one, with 45 percent stored as 0.45.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedOps().size() == 2; }, 3000)) << juce::JSON::toString (storedOps());
    EXPECT_EQ (storedOps()[1]["type"].toString(), "denoise");
    EXPECT_NEAR ((double) storedOps()[1]["value"], 0.45, 1.0e-6);
}

// "Create sample clip from selection" in the waveform's menu puts the
// excerpt on a new audio track where the selection plays.
TEST_F (SampleEditorWindow, ASelectionBecomesASampleClipOfItsOwn)
{
    ASSERT_NE (openOn ("phrase.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // The loop is switched on first, as the check that the new clip's command switches it off
    // would otherwise prove nothing.
    shell->getStore().dispatch (VirodadStore::SetLoopEnabledAction{true, VirodadStore::makeActionUndoInfo ("Toggle loop", true, false)});
    editor.setSelectionAndNotify (1.0, 1.5);
    // The menu is opened at 1.25 s, the middle of the selection.
    const juce::Point<float> inside (view.secondsToX (1.25), view.getHeight() * 0.5f);
    press (view, inside, {}, juce::ModifierKeys::rightButtonModifier);
    release (view, inside);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Create sample clip from selection") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Create sample clip from selection"));
    // Fetches the state anew on each call. The return type is spelled out because a lambda without
    // it would return a copy, and the clip pointer taken from that copy below would be left
    // dangling.
    const auto state = [this]() -> const VirodadStore::AppState& { return shell->getStore().getState(); };
    // The excerpt goes on the track of its source, so that track's list grows from one clip to two
    // while the number of tracks stays 1.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].contentIds.size() == 2; }, 3000))
        << "no clip for the excerpt on the source clip's track";
    EXPECT_EQ (state().tracks.size(), 1u) << "no new track";
    const auto* made = state().findContent (state().tracks[0].contentIds[1]);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->name, "Groove (excerpt)");
    EXPECT_NEAR (made->sampleLengthSeconds, 0.5, 1.0e-3);
    EXPECT_NEAR (made->startBeat, 8.0, 1.0e-6) << "the first bar line at or after the source clip's end (0..8, 4/4)";
    // 0.5 s at two beats a second.
    EXPECT_NEAR (made->lengthBeats, 1.0, 1.0e-6) << "half a second at 120 BPM";
    ASSERT_TRUE (juce::File (made->sampleFilePath).existsAsFile());
    {
        // The scope ends with the reader, so the excerpt's file is not held open longer than
        // needed. Without registerBasicFormats the manager knows no formats and would return no
        // reader.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (made->sampleFilePath)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 16u);
    }
    EXPECT_FALSE (state().project.isLoopingEnabled) << "the loop is switched off";
    // An end of -1 stands for no loop range, so the range is gone as well as the switch being off.
    EXPECT_DOUBLE_EQ (state().project.loopEndBeat, -1.0);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create clip from selection");
    // Still only the resample: making the excerpt must not add an edit to the clip it came from.
    EXPECT_EQ (state().findContent (611)->sampleEditOpsData.size(), 1) << "the source clip is left alone";
}

// The sung notes of a clip become a new track "<clip> notes" with one notes
// clip where they were sung, in one undo step.
TEST_F (SampleEditorWindow, VoiceNotesBecomeANotesTrackNamedAfterTheClip)
{
    ASSERT_NE (openOn ("voice.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    // The callback is called directly with a note given as start and end in seconds and a pitch,
    // so the test needs neither singing nor a pitch analysis.
    ASSERT_TRUE (editor.onCreateMidiTrack != nullptr);
    // A 10 ms note two seconds into the audio: beat 4 at 120 BPM.
    editor.onCreateMidiTrack (611, {{2.0, 2.01, 64}});
    const auto& state = shell->getStore().getState();
    ASSERT_EQ (state.tracks.size(), 2u);
    EXPECT_EQ (state.tracks[1].name, "Groove notes");
    EXPECT_EQ (state.tracks[1].type, VirodadStore::TrackState::Type::Instrument);
    ASSERT_EQ (state.tracks[1].contentIds.size(), 1u);
    const auto* clip = state.findContent (state.tracks[1].contentIds[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Groove notes");
    EXPECT_NEAR (clip->startBeat, 4.0, 1.0e-9);
    EXPECT_NEAR (clip->lengthBeats, 1.0, 1.0e-9) << "an unsized notes clip fits its notes to whole beats";
    ASSERT_EQ (clip->notesData.size(), 1);
    // 10 ms at 120 BPM would be 0.02 beats. The stored 0.03125, a thirty-second of a beat, shows
    // that very short notes are lengthened to a minimum.
    EXPECT_DOUBLE_EQ ((double)clip->notesData[0].getProperty ("duration", 0.0), 0.03125);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Copy voice notes to MIDI track");
    // A single undo has to take away the track and its clip together. The state is fetched again
    // afterwards for the count.
    shell->performUndo();
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 1u) << "one step";
}

// An edit made while the selection's preview runs is heard in it at once.
TEST_F (SampleEditorWindow, ARunningPreviewPlaysTheEditedAudio)
{
    ASSERT_NE (openOn ("edit.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // The same kind of drag as a user's selection: the range from 0.5 to 2.5 s starts the preview.
    const float y = view.getHeight() * 0.6f, from = view.secondsToX (0.5), to = view.secondsToX (2.5);
    press (view, {from, y});
    for (int step = 1; step <= 4; ++step)
        dragTo (view, {from + (to - from) * (float) step / 4.0f, y});
    release (view, {to, y});
    auto& loop = engine.loopState;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loop.kind.load() == LoopStateManager::samplePreview; }, 3000));
    // Reads what the preview currently plays. An edit hands it a new payload, so comparing the
    // pointer with the first one shows when the change has arrived.
    const auto heard = [&loop] { return loop.samplePayload.readForMessageThread(); };
    const auto first = heard();
    ASSERT_NE (first, nullptr);
    // Starts at 0.6 s, frame 26460, and covers 1.8 s, so it ends at 2.4 s. That leaves 0.1 s at
    // both ends of the selection out of the measurement.
    const int a = (int) (0.6 * rate), n = (int) (1.8 * rate); // inside the selection
    // Measured now, while this payload is the one being played and before the edit replaces it.
    const float before = first->audio.getMagnitude (a, n);

    click (editor.getOperationButton (7));
    SliderPopup* popup = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (popup = openPopup<SliderPopup>()) != nullptr; }, 3000));
    // -12 dB is a factor of about 0.25, so the peak has to fall below half of what it was.
    popup->getSlider().setValue (-12.0, juce::sendNotificationSync);
    // Takes the first button that is not "Cancel", whatever the accepting button is called.
    auto* ok = childOf<juce::TextButton> (*popup, [] (juce::TextButton& b) { return b.getButtonText() != "Cancel"; });
    ASSERT_NE (ok, nullptr);
    click (*ok);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedOps().size() == 2; }, 3000)) << juce::JSON::toString (storedOps());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return heard() != first; }, 3000)) << "the preview still plays the audio before the edit";
    // The preview must have gone on running: a preview that was stopped by the edit would not
    // count as playing the new audio.
    EXPECT_EQ (loop.kind.load(), LoopStateManager::samplePreview);
    EXPECT_LT (heard()->audio.getMagnitude (a, n), before * 0.5f);
}
// The waveform's menu offers only what can be done where it was opened.
TEST_F (SampleEditorWindow, TheWaveformMenuEnablesWhatTheClickAllows)
{
    // The clipboard is shared by the whole application. Audio left from an earlier test would
    // enable "Paste" in the first checks, and the clearing at the end spares the tests after this
    // one.
    appClipboard().clearAll();
    ASSERT_NE (openOn ("cuts.wav", 120.0, "[0, 44100]"), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // Opens the menu at a time of the waveform and returns the enabled ones of seven known items,
    // joined in the order of the list. An empty string means that none was enabled, and "no menu"
    // that the menu did not open, so the two cannot be mixed up.
    const auto enabledAt = [&] (double seconds)
    {
        const juce::Point<float> at (view.secondsToX (seconds), view.getHeight() * 0.5f);
        press (view, at, {}, juce::ModifierKeys::rightButtonModifier);
        release (view, at);
        juce::StringArray enabled;
        // Disabled items are hidden from a screen reader: the menu is known open by its modal state.
        const auto menuOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
        // Unlike an assertion, which cannot be used in a lambda that returns a value, this reports
        // the failure through the returned text.
        if (!pumpMessagesUntil (menuOpen, 3000))
            return juce::String ("no menu");
        pumpMessages (3);
        for (const auto* text : {"Cut", "Copy", "Paste", "Trim to selection", "Create sample clip from selection",
                                 "Add slice here", "Delete slice marker"})
            if (auto* item = openMenuItem (text); item != nullptr && item->getActions().contains (juce::AccessibilityActionType::press))
                enabled.add (text);
        // The menu is closed and waited for, or the next right click would go to the open menu
        // instead of the view.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesUntil ([&] { return !menuOpen(); }, 3000);
        return enabled.joinIntoString ("|");
    };
    EXPECT_EQ (enabledAt (2.0), "Add slice here");
    EXPECT_EQ (enabledAt (1.0), "Delete slice marker") << "on the marker at 1 s";
    EXPECT_EQ (enabledAt (0.0), "") << "the start's marker is never deleted";
    editor.setSelectionAndNotify (2.5, 3.0);
    // The click at 3.5 s lies outside the selection from 2.5 to 3 s. Cut, Copy and the rest depend
    // on there being a selection and not on where the click fell, while the slice item depends on
    // the click.
    EXPECT_EQ (enabledAt (3.5), "Cut|Copy|Trim to selection|Create sample clip from selection|Add slice here");
    editor.copySelection();
    EXPECT_EQ (enabledAt (3.5), "Cut|Copy|Paste|Trim to selection|Create sample clip from selection|Add slice here");
    appClipboard().clearAll();
}
// A sung note's menu in the pitch view: "Auto" names the nearest tone of the
// chosen scale, the four groups are split by separators, and what cannot be
// done to the clicked note is offered disabled.
TEST_F (SampleEditorWindow, ThePitchNotesMenuNamesTheScalesToneAndGroupsItsItems)
{
    // The tone is given its pitch so that the scale matters for the answer, which the last check
    // relies on.
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("sung.wav");
    writeTone (file, 180.0); // an octave up by the clip's resample: 360 Hz, between F4 and F#4
    ASSERT_NE (openOnFile (file), nullptr);
    auto& editor = shell->getSampleEditor();
    click (editor.getViewSelector());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Pitch") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Pitch"));
    auto& view = editor.getWaveformView();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getShownContour() != nullptr && !view.getPitchLaneNotes().empty(); },
                                    20000))
        << "no pitch analysis";
    // Choosing Major leaves F#4 out of the scale, as the key is C. The chromatic scale would have
    // all twelve tones to choose from.
    click (editor.getScaleSelector());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Major") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Major"));
    ASSERT_EQ (editor.getKeySelector().getText(), "C");
    pumpMessages (5);

    // Computed after the scale was chosen and the messages were run, so it fits the view as it is
    // drawn now.
    const auto note = view.pitchGeometry().noteBox (view.getPitchLaneNotes(), 0).getCentre();
    press (view, note, {}, juce::ModifierKeys::rightButtonModifier);
    release (view, note);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Reset note") != nullptr; }, 3000)) << "no note menu";
    // Found through one of its items and only checked to exist, which makes sure that the menu is
    // a window on the screen before its rows are measured.
    auto* window = openMenuWindow ("Reset note");
    ASSERT_NE (window, nullptr);
    // Top to bottom as drawn; separators are the gaps no item covers.
    std::vector<std::pair<int, juce::String>> rows;
    // The items are asked for by name and then sorted by their height on the screen, so the order
    // compared below is the drawn one and not that of this list.
    for (const auto* text : {"Set target note", "Reset note", "Split note (automatic)", "Merge with next note",
                             "Detection: octave up", "Detection: octave down", "Remove note (treat as unvoiced)"})
        if (auto* item = openMenuItem (text))
            rows.emplace_back (item->getComponent().getY(), text);
    std::sort (rows.begin(), rows.end());
    juce::StringArray shown;
    for (const auto& [y, text] : rows)
        shown.add (text);
    EXPECT_EQ (shown.joinIntoString ("|"), "Set target note|Reset note|Split note (automatic)|Detection: octave up|"
                                           "Detection: octave down|Remove note (treat as unvoiced)")
        << "the only note has no next note to merge with";
    ASSERT_EQ (rows.size(), 6u);
    // The distance from the top of one found item to the next. The first two have nothing between
    // them, so gap (0) is the height of a row, and a larger distance means a separator or an item
    // that was not found.
    const auto gap = [&] (size_t i) { return rows[i + 1].first - rows[i].first; }; // gap (0): one row
    EXPECT_GT (gap (1), gap (0)) << "no separator before the split";
    // Between the split and the first detection item lie the split's own row, the disabled merge
    // and a separator, so the distance has to exceed two rows.
    EXPECT_GT (gap (2), 2 * gap (0)) << "the merge is not shown, disabled, with a separator after it";
    EXPECT_EQ (gap (3), gap (0)) << "the detection pair sits together";
    EXPECT_GT (gap (4), gap (0)) << "no separator before the removal";

    auto* targets = openMenuItem ("Set target note");
    ASSERT_NE (targets, nullptr);
    // Opens the submenu through its accessibility action, without having to steer the pointer
    // across the menu.
    targets->getActions().invoke (juce::AccessibilityActionType::showMenu);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("F#4") != nullptr; }, 3000));
    juce::StringArray all;
    // No item has this text, so the lookup finds nothing and its result is dropped. The call is
    // made for the list of item texts that it fills.
    openMenuItem ("\x01", &all);
    // 360 Hz lies about 53 cents above F4 and 47 below F#4, so by pitch alone F#4 would be nearer.
    // C major has F and G but no F#, so the answer has to be F4.
    EXPECT_TRUE (all.contains ("Auto (nearest scale tone: F4)")) << all.joinIntoString ("|");
}
} // namespace

namespace
{
// The drop target a drag finds under a point of the window, as a drag and
// drop container looks for one: the component there or one of its parents.
juce::DragAndDropTarget* dropTargetAt (juce::Component& root, juce::Point<int> at)
{
    // Starts at the deepest component under the point and climbs, so the innermost target wins. A
    // point outside the root, or one with no target above it, gives null.
    for (auto* c = root.getComponentAt (at); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::DragAndDropTarget*> (c))
            return target;
    return nullptr;
}

juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
{
    // Paints the component into an image for a single pixel, so each call shows the component as
    // it is then. The point is in the component's own coordinates.
    return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (at.x, at.y);
}
} // namespace

// Plays the part of the drag container by calling the target's methods in the order of a real
// drag: interest, enter, move, drop.
TEST_F (SampleEditorWindow, ASampleDraggedFromTheBrowserReplacesTheShownClipsAudio)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    const auto tone = home.getChildFile ("tone.wav");
    writeTone (tone, 220.0);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // The point is needed in the shell's coordinates, as the search for a target starts at the
    // shell.
    const auto at = shell->getLocalPoint (&view, view.getLocalBounds().getCentre());
    auto* target = dropTargetAt (*shell, at);
    ASSERT_NE (target, nullptr) << "nothing over the waveform takes a dragged item";
    // The description comes from a real browser row, so the test follows any change in what such a
    // row hands over.
    Virodad::Browser::SampleFileItem row (&shell->getBrowserPanel(), tone);
    const juce::DragAndDropTarget::SourceDetails details (row.getDragSourceDescription(), nullptr, at);
    ASSERT_TRUE (target->isInterestedInDragSource (details));
    target->itemDragEnter (details);
    target->itemDragMove (details);
    // The drop overlay's outline, 2 px inside the area below the toolbar.
    const auto outline = pixelOf (editor, {3, Virodad::SampleEditorContainer::toolbarHeight + 3});
    // Compared exactly, because the outline is opaque at this spot. The same pixel must have
    // another colour after the drop.
    EXPECT_EQ (outline.getARGB(), 0xff4aa8ffu) << outline.toDisplayString (true);
    VirodadTest::ProjectWindowFixture::screenshotOf (*shell, "sampleEditorDropHover");
    target->itemDropped (details);
    // The new file is loaded after the drop has returned, so the stored path is polled until it
    // names the tone.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().findContent (611)->sampleFilePath.contains ("tone"); },
                                    5000))
        << shell->getStore().getState().findContent (611)->sampleFilePath;
    pumpMessages (10);
    EXPECT_NE (pixelOf (editor, {3, Virodad::SampleEditorContainer::toolbarHeight + 3}).getARGB(), 0xff4aa8ffu)
        << "the overlay goes with the drop";

    // A payload of another kind is not taken.
    auto* other = new juce::DynamicObject();
    // The path is that of a valid audio file, so only the type can be the reason to refuse it. The
    // raw object is taken over by the var that wraps it below.
    other->setProperty ("type", "instrument");
    other->setProperty ("path", tone.getFullPathName());
    EXPECT_FALSE (target->isInterestedInDragSource ({juce::var (other), nullptr, at}));
}

TEST_F (SampleEditorWindow, TheEditorIsRingedWhileItHoldsTheKeyboardFocus)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    // One pixel in from the editor's left side and level with the middle of the waveform, a spot
    // that the ring crosses.
    const juce::Point<int> edge (1, editor.getLocalPoint (&view, view.getLocalBounds().getCentre()).y);
    // On a loaded machine the display's activation of the window can come
    // late and move the keys after a click: each picture is taken once the
    // keys are where the click put them, and is kept only while they stay.
    const auto pictureOnceFocused = [&] (juce::Component& target, juce::Point<float> at, bool editorFocused)
    {
        std::optional<juce::Colour> picture;
        // Up to three tries, each with a new click. If none holds, the empty result makes the test
        // fail with a word about the focus instead of a puzzling colour.
        for (int attempt = 0; attempt < 3 && !picture.has_value(); ++attempt)
        {
            clickAt (target, at);
            if (!pumpMessagesUntil ([&] { return editor.hasKeyboardFocus (true) == editorFocused; }, 2000))
                continue;
            pumpMessages (10);
            const auto colour = pixelOf (editor, edge);
            if (editor.hasKeyboardFocus (true) == editorFocused)
                picture = colour;
        }
        return picture;
    };
    const auto without = pictureOnceFocused (shell->getArrangementPanel(), {40.0f, 40.0f}, false); // the focus elsewhere first
    ASSERT_TRUE (without.has_value()) << "a click on the arrangement leaves the editor with the keys";
    const auto ring = pictureOnceFocused (view, view.getLocalBounds().getCentre().toFloat(), true);
    ASSERT_TRUE (ring.has_value()) << "a click on the waveform does not give the editor the keys";
    // The ring is drawn translucent at 0.35, so the expected colour is mixed from the colour
    // measured without focus. The 3 steps allowed per channel are for rounding in the blend.
    const auto expected = without->interpolatedWith (ThemePalette::instance().focus.outline, 0.35f);
    EXPECT_NEAR (ring->getRed(), expected.getRed(), 3) << ring->toDisplayString (true) << " over " << without->toDisplayString (true);
    EXPECT_NEAR (ring->getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (ring->getBlue(), expected.getBlue(), 3);
    VirodadTest::ProjectWindowFixture::screenshotOf (*shell, "sampleEditorFocused");
}

// Works out the rows of the three frequencies itself and looks for a bright line and a dark label
// at each.
TEST_F (SampleEditorWindow, TheSpectrogramMarksOneHundredHertzOneKilohertzAndTenKilohertz)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("hum.wav");
    writeTone (file, 220.0);
    ASSERT_NE (openOnFile (file), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    editor.getViewSelector().setSelectedId (2, juce::sendNotificationSync); // "Spectrogram", as a pick commits it
    pumpMessages (30);
    // The labels stand at the right of the visible part, which is narrower than the view when it
    // is zoomed, so positions across are taken from the viewport's area.
    auto visible = view.getLocalBounds();
    if (auto* viewport = view.findParentComponentOfClass<juce::Viewport>())
        visible = visible.getIntersection (viewport->getViewArea());
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    // The frequency axis is logarithmic, from 40 Hz at the bottom to half the sample rate, 22050
    // Hz, at the top. 1000 Hz lies at ln 25 / ln 551.25, or 0.51 of the way up, so its line is 49
    // percent down from the top.
    const double span = std::log (rate * 0.5) - std::log (40.0);
    for (const double hz : {100.0, 1000.0, 10000.0})
    {
        const int y = juce::roundToInt ((1.0 - (std::log (hz) - std::log (40.0)) / span) * view.getHeight());
        const int x = visible.getX() + 40;
        // The line is compared with the row 3 px below it and not with a fixed brightness, because
        // the spectrogram behind it differs from row to row.
        EXPECT_GT (image.getPixelAt (x, y).getBrightness(), image.getPixelAt (x, y + 3).getBrightness() + 0.02f)
            << hz << " Hz: no guide line at row " << y;
        // The label's box darkens the line where it sits, 12 px above it.
        const int boxX = visible.getRight() - 30, boxY = juce::jlimit (0, view.getHeight() - 11, y - 12) + 1;
        // One point is inside the label's box and the other 6 px to its left, outside. The limit
        // on the row keeps an 11 px high box within the view when a line is close to the top.
        EXPECT_LT (image.getPixelAt (boxX, boxY).getBrightness(), image.getPixelAt (boxX - 6, boxY).getBrightness())
            << hz << " Hz: no label box";
    }
    VirodadTest::ProjectWindowFixture::screenshotOf (*shell, "sampleEditorSpectrogramGuides");
}

TEST_F (SampleEditorWindow, APitchlessClipIsFlaggedAsLowConfidenceOnceAnalysed)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("hiss.wav");
    {
        // The writer in this scope has to be gone before the project opens, so that the header of
        // the file is complete.
        juce::AudioBuffer<float> buffer (1, (int) (rate * 8.0));
        // The fixed seed gives the same noise in each run, so the analysis has the same input
        // every time.
        juce::Random random (87);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    ASSERT_NE (openOnFile (file), nullptr);
    auto& editor = shell->getSampleEditor();
    click (editor.getViewSelector());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Pitch") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Pitch"));
    auto& view = editor.getWaveformView();
    // Waits for the contour alone. The other pitch tests also wait for notes, but noise may have
    // none, and the wait would then run out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getShownContour() != nullptr; }, 20000)) << "no pitch analysis";
    pumpMessages (20);
    // The warning banner's outline, in the top 40 px of the lane.
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    const juce::Colour warn (0xffffaa00); // the banner's amber
    int outline = 0;
    // Counts the pixels within 12 steps of the amber in each channel. More than 200 of them make
    // an outline, while a few stray pixels of a similar colour do not.
    for (int y = 0; y < juce::jmin (40, image.getHeight()); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - warn.getRed()) < 12 && std::abs (p.getGreen() - warn.getGreen()) < 12
                && std::abs (p.getBlue() - warn.getBlue()) < 12)
                ++outline;
        }
    EXPECT_GT (outline, 200) << "no low-confidence banner over hiss";
    VirodadTest::ProjectWindowFixture::screenshotOf (*shell, "samplePitchLowConfidence");
}

TEST_F (SampleEditorWindow, ASelectionIsNamedInABadgeOverTheWaveform)
{
    ASSERT_NE (openOn ("groove.wav", 100.0), nullptr);
    auto& editor = shell->getSampleEditor();
    // Measured from the viewport and not from the waveform inside it, because the badge keeps its
    // place at the visible corner.
    const auto wave = editor.getLocalArea (&editor.getWaveViewport(), editor.getWaveViewport().getLocalBounds());
    const auto strip = juce::Rectangle<int> (wave.getRight() - 60, wave.getBottom() - 36, 56, 16);
    const auto picture = [&] { return editor.createComponentSnapshot (strip); };
    // The picture without a selection. The badge is found by what differs from it, so its colours
    // need not be known, apart from that of its text.
    const auto before = picture();
    editor.setSelectionAndNotify (0.5, 1.0);
    pumpMessages (20);
    const auto after = picture();
    int changed = 0, title = 0;
    const auto titleColour = ThemePalette::instance().text.title;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
        {
            const auto p = after.getPixelAt (x, y);
            // The strip has 56 x 16 = 896 pixels, so 200 changed ones are a good fifth of it. A
            // selection's edge line passing through could not alter that many.
            changed += p != before.getPixelAt (x, y) ? 1 : 0;
            // Text is smoothed at its rims, so a channel may be up to 40 off. Ten pixels of this
            // colour are enough to show that there is writing.
            title += std::abs (p.getRed() - titleColour.getRed()) < 40 && std::abs (p.getGreen() - titleColour.getGreen()) < 40
                             && std::abs (p.getBlue() - titleColour.getBlue()) < 40
                         ? 1
                         : 0;
        }
    EXPECT_GT (changed, 200) << "no badge at the waveform's bottom right";
    EXPECT_GT (title, 10) << "no text in the badge";
    VirodadTest::ProjectWindowFixture::screenshotOf (*shell, "sampleEditorSelectionBadge");
}

namespace
{
// A field of the stored pitch edits' first note, fallback without one.
float storedNoteField (const VirodadStore::ContentState* clip, const char* field, float fallback)
{
    // The fallback comes back in three cases: no clip, no notes, or a first note without the
    // field. A caller passes a value that a real note would not have when it must tell a missing
    // field from a stored one.
    if (clip == nullptr)
        return fallback;
    const auto notes = clip->pitchEditsData.getProperty ("notes", {});
    if (!notes.isArray() || notes.size() == 0)
        return fallback;
    return (float) (double) notes[0].getProperty (field, fallback);
}
} // namespace

// Ctrl+Z of a nudged note takes it back in the editor as well as in the clip,
// so the next nudge starts from the note as sung; Ctrl+Y brings it again.
TEST_F (SampleEditorWindow, UndoAndRedoOfANudgedNoteReachTheEditorsNotes)
{
    // The tone is steady, so the note found at the start is the same one after the undo and the
    // redo.
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("held.wav");
    writeTone (file, 165.0);
    ASSERT_NE (openOnFile (file), nullptr);
    auto& editor = shell->getSampleEditor();
    ASSERT_TRUE (showPitchView()) << "no pitch analysis";
    auto& view = editor.getWaveformView();
    pumpMessages (5);
    // The display's focus-in for the new window can come after the first
    // click and hand the keys to the window; the note is clicked again once
    // it has come, so the keys below reach the editor as a user's would.
    const auto note = view.pitchGeometry().noteBox (view.getPitchLaneNotes(), 0).getCentre();
    clickAt (view, note);
    // Waits for the window system's focus, but the test goes on if it does not come. The second
    // click below is what counts for the keys.
    pumpMessagesUntil ([&] { return window.getPeer()->isFocused(); }, 2000);
    pumpMessages (20);
    clickAt (view, note);
    ASSERT_FALSE (editor.getSelectedPitchNotes().empty()) << "the click selected no note";
    // Finds the selected note by its id, as undo may rebuild the list in the editor. front() needs
    // a selection, which is asserted before each group of uses. -1 means that the note is no
    // longer in the list.
    const auto shownOffset = [&]
    {
        for (const auto& n : editor.getPitchNotes())
            if (n.id == editor.getSelectedPitchNotes().front())
                return n.offsetCents;
        return -1.0f;
    };
    // Without stored notes this gives 0, so a clip whose pitch edits were undone altogether also
    // reads as not nudged.
    const auto storedOffset = [&] { return storedNoteField (shell->getStore().getState().findContent (611), "offsetCents", 0.0f); };

    key (juce::KeyPress::upKey);
    // One press of the up key is a semitone, 100 cents.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedOffset() == 100.0f; }, 3000)) << storedOffset();
    ASSERT_EQ (shell->getStore().getUndoLabels()[0], "Edit pitch");
    key ('z', juce::ModifierKeys::ctrlModifier);
    // The store has to be back at once, while the editor's own notes are given up to five seconds
    // to follow.
    ASSERT_EQ (storedOffset(), 0.0f) << "the undo did not reach the clip";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shownOffset() == 0.0f; }, 5000))
        << "the editor still shows the undone nudge: " << shownOffset();

    clickAt (view, note); // the keys to the editor again, should the display's focus-in have come meanwhile
    ASSERT_FALSE (editor.getSelectedPitchNotes().empty());
    key (juce::KeyPress::upKey);
    pumpMessagesUntil ([&] { return storedOffset() != 0.0f; }, 3000);
    // Had the editor kept the undone nudge, the key would have added to it and 200 would be
    // stored.
    EXPECT_EQ (storedOffset(), 100.0f) << "the next nudge stored the undone one again";

    key ('z', juce::ModifierKeys::ctrlModifier);
    // The undo and the redo follow each other without a pause, so the editor has to end up with
    // the latest state and not with the one in between.
    key ('y', juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (storedOffset(), 100.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shownOffset() == 100.0f; }, 5000)) << shownOffset();
}

// With the clip's correct-all on, "Reset note" leaves the note at strength
// and drift 0: its own edits go and it is kept as sung, not corrected again.
TEST_F (SampleEditorWindow, ResettingANoteUnderCorrectAllKeepsItAsSung)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("sung.wav");
    // Played an octave up this is 340 Hz, about 54 cents above E4. Being that far from any
    // semitone, the note is one that correct-all would really move.
    writeTone (file, 170.0);
    auto project = projectWith (file);
    // Adds the pitch edits to the clip's record by replacing a piece of text that occurs in it
    // once. There are no notes in them, so any note found in the store later was put there by the
    // editor.
    project = project.replace (R"("sampleLoaded": true,)",
                               R"("sampleLoaded": true, "pitchEditsData": {"version": 1, "enabled": true,
        "renderSignature": "older audio", "keyRoot": 0, "scaleId": "chromatic", "strength": 0.8, "retuneMs": 80.0,
        "flatten": 0.15, "correctAll": true},)");
    // The steps of openOnFile are repeated here because that helper writes a project of its own,
    // without the pitch edits.
    ASSERT_TRUE (openWindow (project));
    shell->setBottomPanelVisible (true);
    VirodadStore::SelectContentAction select;
    select.contentId = 611;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    shell->showContentTab();
    auto& editor = shell->getSampleEditor();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getWaveformView().isShowing() && editor.getContent() == 611; }, 5000));
    ASSERT_TRUE (showPitchView()) << "no pitch analysis";
    auto& view = editor.getWaveformView();
    pumpMessages (5);
    const auto note = view.pitchGeometry().noteBox (view.getPitchLaneNotes(), 0).getCentre();
    clickAt (view, note);
    press (view, note, {}, juce::ModifierKeys::rightButtonModifier);
    release (view, note);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Reset note") != nullptr; }, 3000)) << "no note menu";
    ASSERT_TRUE (chooseOpenMenuItem ("Reset note"));
    // The pointer is only a start value. The wait below assigns it again on each poll, since
    // storing the reset may replace the state it points into.
    const auto* clip = shell->getStore().getState().findContent (611);
    // The fallback of -1 keeps a clip without stored notes from passing as a reset note. Only a
    // note stored with an offset of 0 ends the wait.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedNoteField (clip = shell->getStore().getState().findContent (611),
                                                                  "offsetCents", -1.0f) == 0.0f; }, 3000))
        << "the reset was not stored";
    // The reset concerns the one note: the clip's own setting has to stay on.
    EXPECT_TRUE ((bool) clip->pitchEditsData.getProperty ("correctAll", false));
    // -2 as the fallback differs from both 0 and -1, so a missing field fails these checks.
    EXPECT_EQ (storedNoteField (clip, "strength", -2.0f), 0.0f);
    EXPECT_EQ (storedNoteField (clip, "flatten", -2.0f), 0.0f);
    // A target of -1 means that no target is set.
    EXPECT_EQ (storedNoteField (clip, "targetMidi", -2.0f), -1.0f);
}

namespace
{
// Two seconds of a stereo file whose channels hold steady levels.
void writeStereoLevels (const juce::File& file, float left, float right)
{
    // Two seconds are 88200 frames, the length by which the paste is recognised later. Steady
    // levels make the mix the same at any frame.
    juce::AudioBuffer<float> buffer (2, (int) (rate * 2.0));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, left);
        buffer.setSample (1, i, right);
    }
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

// Audio copied from a stereo clip and pasted over a mono clip's whole length
// is heard as both channels mixed, not as the left one alone.
TEST_F (SampleEditorWindow, StereoAudioPastedIntoAMonoClipIsMixedDown)
{
    ShellHomeFixture::SetUp();
    const auto mono = home.getChildFile ("voice.wav");
    writeTone (mono, 220.0);
    const auto stereo = home.getChildFile ("pad.wav");
    // The mean of the two levels is (0.5 - 0.1) / 2 = 0.2. The left channel alone would give 0.5
    // and a plain sum 0.4, so the result tells the three apart.
    writeStereoLevels (stereo, 0.5f, -0.1f);
    const auto project = R"({
  "version": 1, "projectTitle": "Two", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Pad", "contentIds": [733]},
    {"trackId": 72, "index": 1, "type": 1, "name": "Voice", "contentIds": [744]}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 1, "name": "Pad", "startBeat": 0.0, "lengthBeats": 4.0,
     "lengthIsManual": true, "sampleFilePath": ")" + stereo.getFullPathName() + R"(", "sampleRate": 44100.0,
     "sampleLengthSeconds": 2.0, "sampleGain": 1.0, "sampleLoaded": true},
    {"id": 744, "trackIndex": 1, "type": 1, "name": "Voice", "startBeat": 8.0, "lengthBeats": 16.0,
     "lengthIsManual": true, "sampleFilePath": ")" + mono.getFullPathName() + R"(", "sampleRate": 44100.0,
     "sampleLengthSeconds": 8.0, "sampleGain": 1.0, "sampleLoaded": true}]
})";
    ASSERT_TRUE (openWindow (project));
    shell->setBottomPanelVisible (true);
    auto& editor = shell->getSampleEditor();
    // Selects a clip and waits until both the shell and the editor have it, then clicks into the
    // waveform for the keyboard focus. The click may clear a selection, so Ctrl+A comes after it.
    const auto show = [&] (juce::int64 id)
    {
        VirodadStore::SelectContentAction select;
        select.contentId = id;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
        shell->getStore().dispatch (select);
        shell->showContentTab();
        if (!pumpMessagesUntil ([&]
                                {
                                    auto* c = shell->getActiveContent();
                                    return c != nullptr && c->uniqueId == id && c->sampleLoaded && editor.getContent() == id
                                           && editor.getWaveformView().isShowing();
                                },
                                5000))
            return false;
        // The keys go to the editor the user works in.
        auto& view = editor.getWaveformView();
        clickAt (view, {view.getWidth() * 0.5f, view.getHeight() * 0.5f});
        return true;
    };
    ASSERT_TRUE (show (733));
    key ('a', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (editor.hasValidSelection()) << "Ctrl+A selected nothing";
    key ('c', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (appClipboard().hasAudio()) << "Ctrl+C copied no audio";
    // Makes sure that the clipboard still has both channels, so the mixing happens at the paste
    // and not at the copy.
    ASSERT_EQ (appClipboard().audio.getNumChannels(), 2);
    ASSERT_TRUE (show (744));
    key ('a', juce::ModifierKeys::ctrlModifier);
    // Ctrl+A before this selects the whole voice, so the paste replaces it and the clip shrinks
    // from 8 s to 2 s.
    key ('v', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    {
                                        auto* c = shell->getActiveContent();
                                        // The new length marks the end of the paste. The clip's
                                        // processed audio is looked at, as that is what will be
                                        // heard.
                                        return c != nullptr && c->uniqueId == 744 && c->processedAudio->getNumSamples() == (int) (rate * 2.0);
                                    },
                                    5000))
        << "the paste did not replace the voice";
    const auto& audio = *shell->getActiveContent()->processedAudio;
    ASSERT_EQ (audio.getNumChannels(), 1) << "the clip is mono and stays so";
    // One frame near the start, one in the middle and one near the end, all below the 88200 frames
    // there are.
    for (const int at : {100, 44100, 80000})
        EXPECT_NEAR (audio.getSample (0, at), 0.2f, 1.0e-3f) << "at " << at;
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste sample");
    // Empties the shared clipboard for the tests that follow.
    appClipboard().clearAll();
}

// Dragging a selection's end past its start stops a millisecond short of it
// instead of turning the selection round, and a press that moves less than
// 5 px is a click that clears the selection.
TEST_F (SampleEditorWindow, SelectionEdgesStopShortAndAClickClearsTheSelection)
{
    ASSERT_NE (openOn ("edges.wav", 120.0), nullptr);
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    editor.getSnapSelector().setSelectedId (1, juce::sendNotificationSync); // the edges stay where they are dropped
    const float y = view.getHeight() * 0.6f;
    // Drags in four steps and returns the selection as the view had it before the release, so a
    // caller can compare the drag with its result.
    const auto drag = [&] (float from, float to)
    {
        press (view, {from, y});
        for (int step = 1; step <= 4; ++step)
            dragTo (view, {from + (to - from) * (float) step / 4.0f, y});
        const auto live = view.getSelection();
        release (view, {to, y});
        pumpMessages (5);
        return live;
    };
    drag (view.secondsToX (1.0), view.secondsToX (2.0));
    ASSERT_TRUE (editor.hasValidSelection());
    // The start as it was really set, which may be a fraction of a pixel away from 1 s.
    const double start = editor.getSelection().first;

    // Takes hold of the end edge near 2 s and leads it to 0.5 s, past the start. The start has to
    // stay, and the end has to stop 0.001 s after it.
    const auto live = drag (view.secondsToX (editor.getSelection().second), view.secondsToX (0.5));
    EXPECT_NEAR (live.first, start, 1.0e-9) << "the start moved: the edges were swapped";
    EXPECT_NEAR (live.second, start + 0.001, 1.0e-9);
    ASSERT_TRUE (editor.hasValidSelection());
    EXPECT_NEAR (editor.getSelection().second - editor.getSelection().first, 0.001, 1.0e-9);

    // Four pixels are one below the limit and five are exactly on it, so the two drags fix the
    // limit from both sides. They begin at 3 s, far from the selection that is left, and so catch
    // no edge.
    drag (view.secondsToX (3.0), view.secondsToX (3.0) + 4.0f);
    EXPECT_FALSE (editor.hasValidSelection()) << "a 4-px drag left a selection";
    drag (view.secondsToX (3.0), view.secondsToX (3.0) + 5.0f);
    EXPECT_TRUE (editor.hasValidSelection()) << "5 px make a selection";
}

// A clip that plays only part of its sample shows the rest darkened, and the
// gain handle names the clip's gain in dB while the pointer is over it.
TEST_F (SampleEditorWindow, TheUnplayedPartIsDarkenedAndTheGainHandleNamesItsDecibels)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("half.wav");
    writeClicks (file, 120.0);
    // Four beats at 120 BPM are 2 s, half of the 4 s that the resampled audio lasts.
    auto project = projectWith (file).replace (R"("lengthBeats": 8.0)", R"("lengthBeats": 4.0)");
    ASSERT_TRUE (openWindow (project));
    shell->setBottomPanelVisible (true);
    VirodadStore::SelectContentAction select;
    select.contentId = 611;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    shell->showContentTab();
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.isShowing() && editor.getContent() == 611 && view.getWidth() > 200; }, 5000));
    pumpMessages (10);

    // Four beats of the 4-s sample play: the second half is dark.
    const auto& palette = ThemePalette::instance().app.tracks;
    const auto picture = view.createComponentSnapshot (view.getLocalBounds());
    // The clicks come every 0.25 s in the played audio, so 1.125 s and 3.125 s lie midway between
    // two of them and show the background. The row at a sixth of the height keeps clear of the
    // quiet wave around the middle.
    const auto shade = [&] (double seconds) { return picture.getPixelAt ((int) view.secondsToX (seconds), view.getHeight() / 6); };
    // The background alternates between two shades. The brighter one is the measure, as the test
    // does not ask which of them is under the probes.
    const auto ground = std::max ({palette.editorGridBg.getBrightness(), palette.editorGridBgAlt.getBrightness()});
    EXPECT_GE (shade (1.125).getBrightness(), ground - 0.02f) << "the played part is darkened";
    EXPECT_LE (shade (3.125).getBrightness(), ground * 0.6f) << "the unplayed part is not darkened";

    const auto handle = view.handleBounds (Virodad::dragGain);
    // A strip of 60 x 16 px around the handle's centre, ending 18 px above the bottom of the view,
    // where the read-out is drawn.
    const auto strip = juce::Rectangle<int> ((int) handle.getCentreX() - 30, view.getHeight() - 18 - 16, 60, 16);
    // Counts the nearly white pixels of the strip. Comparing the count with and without the
    // pointer finds the text without knowing its exact shape.
    const auto whiteIn = [&]
    {
        const auto image = view.createComponentSnapshot (strip);
        int white = 0;
        for (int py = 0; py < image.getHeight(); ++py)
            for (int px = 0; px < image.getWidth(); ++px)
                white += image.getPixelAt (px, py).getBrightness() > 0.8f ? 1 : 0;
        return white;
    };
    const int before = whiteIn();
    pointer (view, handle.getCentre(), {});
    pumpMessages (5);
    // A gain of 1 is 0 dB.
    EXPECT_EQ (view.gainReadoutText(), "0.0 dB");
    EXPECT_GT (whiteIn(), before + 10) << "no read-out under the gain handle";
    screenshot ("sampleEditorPlayRegionAndGain");
    // The pointer goes elsewhere in the view and does not leave it, so the text has to depend on
    // the handle itself.
    pointer (view, {view.secondsToX (1.125), view.getHeight() * 0.6f}, {});
    pumpMessages (5);
    EXPECT_TRUE (view.gainReadoutText().isEmpty());
    // 20 * log10 (0.0001) is -80, so a gain of 0 gets a finite text instead of minus infinity. A
    // gain of 0.5 is -6.02 dB, shown with one decimal.
    EXPECT_EQ (Virodad::SampleEditorContainer::WaveformComponent::gainText (0.0f), "-80.0 dB"); // 0.0001 at least
    EXPECT_EQ (Virodad::SampleEditorContainer::WaveformComponent::gainText (0.5f), "-6.0 dB");
}

namespace
{
// The side panel of the sample editor holds the pitch controls: the first time
// they come alive (a note picked in the pitch view) the panel is shown, even
// when the user never opened it.
TEST_F (SampleEditorWindow, ThePitchControlsShowTheHiddenSidePanelTheFirstTimeTheyComeAlive)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("held.wav");
    writeTone (file, 165.0);
    // Opens the clip by hand because openOnFile shows the side panel itself, and this test needs
    // it hidden.
    ASSERT_TRUE (openWindow (projectWith (file)));
    shell->setBottomPanelVisible (true);
    VirodadStore::SelectContentAction select;
    select.contentId = 611;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    shell->showContentTab();
    auto& editor = shell->getSampleEditor();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getShownClip() != nullptr && editor.getWaveformView().isShowing(); },
                                    5000));
    auto* container = shell->getContentEditorContainer();
    ASSERT_NE (container, nullptr);
    ASSERT_FALSE (container->isSidePanelShown ("sampleeditor")) << "the panel starts hidden";

    ASSERT_TRUE (showPitchView()) << "no pitch analysis";
    auto& view = editor.getWaveformView();
    pumpMessages (5);
    // Entering the pitch view alone must not open the panel, so what shows it below is the picked
    // note.
    EXPECT_FALSE (container->isSidePanelShown ("sampleeditor")) << "nothing picked yet";
    clickAt (view, view.pitchGeometry().noteBox (view.getPitchLaneNotes(), 0).getCentre());
    ASSERT_FALSE (editor.getSelectedPitchNotes().empty()) << "the click selected no note";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return container->isSidePanelShown ("sampleeditor"); }, 2000));
    // A panel that is shown may still have to lay out its content, so the first knob is waited for
    // separately.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getPitchKnob (0).isShowing(); }, 2000))
        << "the pitch knobs are not on the screen";
    screenshot ("pitch_side_panel_shown");
}
} // namespace
