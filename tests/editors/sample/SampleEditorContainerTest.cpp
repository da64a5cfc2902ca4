/*
 * Tests the sample editor as a whole: its controls and views, mouse selection, painting, loudness
 * measurement, file export, the file information rows, and how it follows a clip that grows,
 * changes or disappears. Most tests change the fixture's clip, tell the editor or let it find out
 * by painting, pump the message loop and then read the editor. ExportFixture adds a temporary
 * folder and replaces the overwrite question and the error box with recorders, so exports run
 * without dialogs. The clipboard, the colour mode and the PATH variable belong to the whole
 * process, so tests that change them have to leave them fit for the next one.
 */
#include "Common/AudioFormats.h"
#include "editors/AppClipboard.h"
#include "editors/sample/ClipExport.h"
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleInfo.h"
#include "editors/sample/SamplePopupBoxes.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/AppearanceChoices.h"

#include <gtest/gtest.h>

#include <ebur128.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <limits>

using namespace VirodadTest;
using Virodad::SampleEditorContainer;

namespace
{
// Runs the message loop in slices of 5 ms until the condition holds or the time is up. It does not
// tell which of the two happened, so the caller checks the condition again afterwards.
void pumpUntil (const std::function<bool()>& done, int ms = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Repeatable noise: the same seed gives the same samples. The sine factor swells between 0 and 1
// about every 21000 samples, so different stretches have different loudness and a wrong range
// shows up in the measurement. No sample exceeds the given level.
juce::AudioBuffer<float> noise (int channels, int frames, float level, int seed)
{
    juce::Random r (seed);
    juce::AudioBuffer<float> b (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample (ch, i, level * (r.nextFloat() * 2.0f - 1.0f) * (0.5f + 0.5f * (float)std::sin (i * 0.0003)));
    return b;
}

// Measures the integrated loudness of a range with libebur128 as an independent yardstick. The
// library wants interleaved frames, so the channels are woven together first.
double referenceLoudness (const juce::AudioBuffer<float>& b, double rate, int first, int count)
{
    auto* st = ebur128_init (2, (unsigned long)rate, EBUR128_MODE_I);
    std::vector<float> frames ((size_t)count * 2);
    for (int i = 0; i < count; ++i)
    {
        frames[(size_t)i * 2] = b.getSample (0, first + i);
        // A mono buffer is measured as stereo with the same signal on both sides.
        frames[(size_t)i * 2 + 1] = b.getSample (b.getNumChannels() > 1 ? 1 : 0, first + i);
    }
    ebur128_add_frames_float (st, frames.data(), (size_t)count);
    double lufs = 0.0;
    ebur128_loudness_global (st, &lufs);
    // Frees the state allocated by ebur128_init().
    ebur128_destroy (&st);
    return lufs;
}
} // namespace

// No content is set, so whatever needs a clip must be disabled, while the tool, view and snap
// choices already show their defaults.
TEST (SampleEditorContainer, AFreshEditorShowsNoClipAndDisabledOperations)
{
    SampleEditorContainer editor;
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (editor.getOperationButton (i).isEnabled()) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (editor.getPlaybackToggle (i).isEnabled()) << i;
    EXPECT_FALSE (editor.getCutButton().isEnabled());
    EXPECT_FALSE (editor.getCopyButton().isEnabled());
    EXPECT_FALSE (editor.getPasteButton().isEnabled());
    EXPECT_TRUE (editor.getRectTool().getToggleState());
    EXPECT_FALSE (editor.getSliceTool().getToggleState());
    EXPECT_EQ (editor.getViewSelector().getText(), "Waveform");
    EXPECT_EQ (editor.getSnapSelector().getText(), "Snap: Zero crossing");
    EXPECT_EQ (editor.getOperationButton (8).getButtonText(), "Stretch Proj. BPM");
    EXPECT_EQ (editor.getOperationButton (7).getTooltip(), "Scale the selection's level by an amount you type.");
}

// The two tools act as a radio pair, and the waveform view's slice mode has to follow them.
TEST (SampleEditorContainer, ToolsKeepExactlyOneOn)
{
    SampleEditorFixture f; // the slice tool wants a clip with audio
    auto& editor = f.editor;
    // The rectangle tool is already on. A plain toggle button would switch off here and leave no
    // tool selected.
    editor.getRectTool().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (editor.getRectTool().getToggleState()) << "a click on the lit tool leaves it lit";
    editor.getSliceTool().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (editor.getSliceTool().getToggleState());
    EXPECT_FALSE (editor.getRectTool().getToggleState());
    EXPECT_TRUE (editor.getWaveformView().isSliceSelectMode());
    editor.getRectTool().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (editor.getSliceTool().getToggleState());
    EXPECT_FALSE (editor.getWaveformView().isSliceSelectMode());
    closeSamplePopupBoxes(); // the slice tool's popup, so no later test finds it
}

// Selector ids are 1 for the waveform, 2 for the spectrogram and 3 for the pitch view. Only the
// pitch view brings its own sidebar group; the other two share the operations.
TEST (SampleEditorContainer, ThePitchViewSwapsTheControlGroups)
{
    SampleEditorFixture f;
    // The sidebar is a component of its own and is given a size before its controls are checked.
    f.editor.getSidebarHost().setSize (240, 600);
    EXPECT_TRUE (f.editor.getOpsTitle().isVisible());
    EXPECT_FALSE (f.editor.getPitchGroupTitle().isVisible());
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FALSE (f.editor.getOpsTitle().isVisible());
    EXPECT_FALSE (f.editor.getOperationButton (0).isVisible());
    EXPECT_TRUE (f.editor.getPitchGroupTitle().isVisible());
    EXPECT_EQ (f.editor.getWaveformView().getViewMode(), Virodad::SampleEditorContainer::WaveformComponent::pitchMode);
    f.editor.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (f.editor.getOpsTitle().isVisible());
    EXPECT_EQ (f.editor.getWaveformView().getViewMode(), Virodad::SampleEditorContainer::WaveformComponent::spectrogramMode);
}

TEST (SampleEditorContainer, DraggingOnTheWaveformSelectsAndSnapsToZeroCrossings)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    ASSERT_GT (view.getWidth(), 100);
    // Deliberately off the crossings: 0.2013 s is sample 1610 and snaps to 1600, and 0.8013 s is
    // sample 6410 and snaps to 6400. The positions go through secondsToX(), so the test does not
    // depend on the view's width.
    const float x0 = view.secondsToX (0.2013), x1 = view.secondsToX (0.8013);
    view.mouseDown (mouseEventOn (view, {x0, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}));
    const auto [a, b] = f.editor.getSelection();
    ASSERT_TRUE (f.editor.hasValidSelection());
    // The 100 Hz sine crosses zero every 40 samples: 0.2 s and 0.4 s.
    EXPECT_NEAR (a * fixtureRate, 1600.0, 1.0);
    // Sample 6400 is 0.8 s, the zero crossing nearest to the drag's end.
    EXPECT_NEAR (b * fixtureRate, 6400.0, 1.0);
    EXPECT_TRUE (f.editor.getCutButton().isEnabled());
    EXPECT_TRUE (f.editor.getInfoText().contains ("LUFS")) << "a short selection is measured at once";

    // A press on the selection's end drags that end only.
    const float x2 = view.secondsToX (0.9013);
    // Pressed two pixels beside the edge to show that the edge can be grabbed without hitting it
    // exactly. A press that missed it would start a new selection and move the first end too.
    view.mouseDown (mouseEventOn (view, {x1 + 2.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {x1, 20.0f}, {x2, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, {x1, 20.0f}, {x2, 20.0f}));
    EXPECT_NEAR (f.editor.getSelection().first * fixtureRate, 1600.0, 1.0);
    // 0.9013 s is sample 7210, and the nearest crossing is 7200.
    EXPECT_NEAR (f.editor.getSelection().second * fixtureRate, 7200.0, 1.0);

    // Id 1 switches snapping off.
    f.editor.getSnapSelector().setSelectedId (1, juce::sendNotificationSync);
    const float x3 = view.secondsToX (0.0513), x4 = view.secondsToX (0.1013);
    view.mouseDown (mouseEventOn (view, {x3, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {x3, 20.0f}, {x4, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, {x3, 20.0f}, {x4, 20.0f}));
    // Compared with the time converted back from the pixel, not with 0.0513, because the float
    // pixel position has already rounded it.
    EXPECT_NEAR (f.editor.getSelection().first, view.xToSeconds (x3), 1.0e-9) << "snap off leaves the drag as it is";
    EXPECT_NEAR (f.editor.getSelection().second, view.xToSeconds (x4), 1.0e-9);
}

// The selection's shading follows the clip content colour mode the user
// chose: lighter in the dark mode, stronger in the light one, on the same
// background.
TEST (SampleEditorContainer, TheSelectionShadeFollowsTheContentColourMode)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    view.setSelection (0.2, 0.8);
    // Paints the whole view into an image under the given colour mode and returns one pixel inside
    // the selection and one outside. The mode is set before painting, since the paint is what
    // reads it.
    const auto pixels = [&view] (bool dark)
    {
        Virodad::setDarkColourMode (dark);
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        {
            // The inner block ends the Graphics object before the pixels are read.
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
        }
        // The top row, clear of the waveform and the click's marker: inside and outside the selection.
        return std::pair{image.getPixelAt ((int) view.secondsToX (0.3), 1),
                         image.getPixelAt ((int) view.secondsToX (0.95) + 3, 1)};
    };
    const auto [darkInside, darkOutside] = pixels (true);
    const auto [lightInside, lightOutside] = pixels (false);
    // The mode is global, so it is set back to dark before any check.
    Virodad::setDarkColourMode (true);
    // The sum of the differences in red, green and blue. For example, (10, 10, 10) and (13, 10, 8)
    // are 5 apart.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
    EXPECT_EQ (darkOutside, lightOutside) << "the background does not change with the mode";
    EXPECT_GT (distance (darkInside, darkOutside), 0) << "the selection is shaded";
    EXPECT_GT (distance (lightInside, lightOutside), distance (darkInside, darkOutside))
        << darkInside.toDisplayString (true) << " " << lightInside.toDisplayString (true) << " on "
        << darkOutside.toDisplayString (true);
}

// The ranges are the full six seconds, seconds one to three, and 0.625 s from an uneven start,
// which is little more than one 400 ms measuring block.
TEST (SampleEditorLoudness, MatchesTheReferenceWithinATenthOfALoudnessUnit)
{
    const double rate = 48000.0;
    const auto audio = noise (2, (int)rate * 6, 0.3f, 7);
    for (const auto& [first, count] : std::vector<std::pair<int, int>>{{0, 288000}, {48000, 96000}, {100, 30000}})
    {
        const float ours = SampleEditorContainer::measureLoudness (audio, rate, first, count, nullptr);
        EXPECT_NEAR (ours, referenceLoudness (audio, rate, first, count), 0.1) << first << "+" << count;
    }
    // Negative infinity stands for "no loudness". It is the answer to a sample rate of zero, to a
    // range that begins behind the 288000 frames, and to a measurement already cancelled.
    EXPECT_EQ (SampleEditorContainer::measureLoudness (audio, 0.0, 0, 100, nullptr),
               -std::numeric_limits<float>::infinity());
    EXPECT_EQ (SampleEditorContainer::measureLoudness (audio, rate, 400000, 100, nullptr),
               -std::numeric_limits<float>::infinity());
    // Set before the call, so the measurement has to notice the flag and give no value.
    std::atomic<bool> cancelled{true};
    EXPECT_EQ (SampleEditorContainer::measureLoudness (audio, rate, 0, -1, &cancelled),
               -std::numeric_limits<float>::infinity());
}

// A long range is measured off the message thread. The result comes back as a message with its
// request number, and the editor accepts it only if that number is still the current one.
TEST (SampleEditorLoudness, ALongSelectionIsMeasuredOnTheWorkerAndStaleResultsAreDropped)
{
    SampleEditorFixture f;
    f.clip.setSourceAudio (noise (2, 48000 * 20, 0.3f, 3), 48000.0);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    f.select (1.0, 15.0);
    f.editor.refreshCachedLufsForSelection();
    // The result arrives through the message loop, so the test has to pump while it waits. Until
    // then the loudness is negative infinity, which isfinite() rejects.
    pumpUntil ([&] { return std::isfinite (f.editor.getSelectionLoudness()); });
    EXPECT_TRUE (std::isfinite (f.editor.getSelectionLoudness()));

    const float measured = f.editor.getSelectionLoudness();
    // The range is the same as the one measured, so the request number alone marks this result as
    // outdated.
    f.editor.handleLoudnessResult (-3.0f, 1.0, 15.0, f.editor.getLoudnessRequest() - 1);
    EXPECT_EQ (f.editor.getSelectionLoudness(), measured) << "an older request's result is dropped";

    f.select (2.0, 18.0);
    f.editor.refreshCachedLufsForSelection();
    f.editor.stopLoudnessWorker(); // cancelled: nothing is posted
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // The earlier range's value is gone with the request; nothing replaced it.
    EXPECT_NE (f.editor.getSelectionLoudness(), measured);
    // Starting a request clears the previous value at once; otherwise the display would show the
    // old range's loudness for the new selection.
    EXPECT_EQ (f.editor.getSelectionLoudness(), -std::numeric_limits<float>::infinity());
}

// Destroying the editor while a measurement runs must neither hang nor let the worker's message
// reach an object that is gone.
TEST (SampleEditorLoudness, DestroyingTheEditorStopsItsWorker)
{
    // Held by pointer so that the test can choose the moment of destruction.
    auto f = std::make_unique<SampleEditorFixture>();
    // Sixty seconds of stereo give the worker enough to do that it is still running when checked
    // below.
    f->clip.setSourceAudio (noise (2, 48000 * 60, 0.3f, 5), 48000.0);
    f->clip.rebuildProcessedAudio();
    f->editor.reloadContent();
    f->select (0.0, 59.0);
    f->editor.refreshCachedLufsForSelection();
    EXPECT_TRUE (f->editor.isLoudnessWorkerRunning());
    f.reset(); // joins the worker; its posted result, if any, finds no editor
    // Gives a message posted before the join the chance to be delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

//==============================================================================
namespace
{
// The sample editor fixture with a temporary folder to write into and with both dialogs replaced.
// The replacements answer at once, so handleChosenFile() has finished when it returns. Set answer
// before the call and read asked, errors and messages after it.
struct ExportFixture : SampleEditorFixture
{
    // Used only for its unique path; a folder is created there in place of a file.
    juce::TemporaryFile folderFile;
    juce::File folder;
    int asked = 0;
    bool answer = true;
    juce::StringArray errors, messages;

    ExportFixture()
    {
        folder = folderFile.getFile();
        folder.createDirectory();
        // Counts a question only when the file exists. For a new file it answers yes without
        // counting, so asked stays 0 for first-time writes.
        editor.confirmOverwrite = [this] (const juce::File& f, std::function<void (bool)> done)
        {
            if (f.exists())
            {
                ++asked;
                done (answer);
            }
            else
                done (true);
        };
        editor.showWriteError = [this] (const juce::String& title, const juce::String& message)
        {
            errors.add (title);
            messages.add (message);
        };
    }
    // Runs before the members are destroyed, so folder is still valid here.
    ~ExportFixture() { folder.deleteRecursively(); }

    // Returns the file's length in frames, or -1 if it is missing or cannot be read, which no
    // expected length can match.
    static int framesIn (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader != nullptr ? (int)reader->lengthInSamples : -1;
    }
    // The length in seconds, or -1 on failure. The rate check avoids a division by zero.
    static double secondsIn (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader != nullptr && reader->sampleRate > 0 ? (double)reader->lengthInSamples / reader->sampleRate : -1.0;
    }
};
} // namespace

// The four writable extensions are kept in the letter case typed. Any other extension is replaced,
// not extended: "a.aiff" becomes "a.wav" and not "a.aiff.wav". Just the path is computed, so the
// folder need not exist.
TEST (SampleEditorExport, NamesOutsideTheFourFormatsBecomeWav)
{
    const juce::File dir ("/tmp/x");
    for (const auto& [chosen, written] : std::vector<std::pair<const char*, const char*>>{
             {"a.wav", "a.wav"}, {"a.FLAC", "a.FLAC"}, {"a.ogg", "a.ogg"}, {"a.mp3", "a.mp3"},
             {"a.aiff", "a.wav"}, {"a", "a.wav"}, {"a.txt", "a.wav"}})
        EXPECT_EQ (SampleEditorContainer::exportFileWithExtension (dir.getChildFile (chosen)).getFileName(), written);
}

TEST (SampleEditorExport, EachFormatIsWrittenAndReadBack)
{
    ExportFixture f;
    using K = SampleEditorContainer::WriteKind;
    for (const auto* name : {"clip.wav", "clip.flac", "clip.ogg", "clip.mp3"})
    {
        const auto file = f.folder.getChildFile (name);
        // The range of 0 to 0 is not a selection here: the kinds that save a whole sample or clip
        // write it in full.
        f.editor.handleChosenFile (K::saveSample, file, 0.0, 0.0);
        // The decoder only estimates an MP3's length; the others keep every sample.
        if (file.hasFileExtension ("mp3"))
            EXPECT_GT (ExportFixture::secondsIn (file), 0.9) << name;
        else
            EXPECT_NEAR (ExportFixture::secondsIn (file), 1.0, 1.0e-9) << name;
    }
    EXPECT_TRUE (f.errors.isEmpty()) << f.errors.joinIntoString (",");

    const auto selection = f.folder.getChildFile ("sel.flac");
    f.editor.handleChosenFile (K::saveSelection, selection, 0.25, 0.5);
    // A quarter of a second at 8000 Hz is 2000 frames.
    EXPECT_EQ (ExportFixture::framesIn (selection), 2000);
    const auto exported = f.folder.getChildFile ("exp.wav");
    f.editor.handleChosenFile (K::exportSelection, exported, 0.5, 0.75);
    EXPECT_EQ (ExportFixture::framesIn (exported), 2000);
    // Has no extension, so the file has to turn up as "whole.wav".
    const auto whole = f.folder.getChildFile ("whole");
    f.editor.handleChosenFile (K::exportClip, whole, 0.0, 0.0);
    EXPECT_EQ (ExportFixture::framesIn (whole.withFileExtension (".wav")), fixtureLength);
}

TEST (SampleEditorExport, FadesArePlacedWithTheTempoAtTheClipsStart)
{
    // A one-beat fade-in: 0.25 s at the host's 240 BPM at the clip, 0.5 s at
    // the project's 120 without that answer.
    ExportFixture f;
    using K = SampleEditorContainer::WriteKind;
    f.clip.fadeInBeats = 1.0;
    // At 0.25 s a beat, four beats cover exactly the one second of audio; at 0.5 s they reach past
    // it. Either way the whole sample is exported.
    f.clip.lengthBeats = 4.0;
    f.editor.projectTempoProvider = [] { return 120.0; };
    // Returns the highest level within one period from the given time. A full period contains the
    // peak whatever the phase, so the result is the tone's level times the fade's gain there. A
    // failed read gives -1, which matches none of the expected levels.
    const auto peakAround = [] (const juce::File& file, double seconds)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> b (1, 80); // one period of the 100 Hz tone
        if (reader == nullptr || !reader->read (&b, 0, 80, (juce::int64)(seconds * reader->sampleRate), true, false))
            return -1.0f;
        return b.getMagnitude (0, 80);
    };
    // Collects the clip ids the editor asks the host about.
    std::vector<juce::int64> asked;
    struct Case
    {
        const char* what;
        double hostSecondsPerBeat; // 0: no provider
        // At 0.3 s the fade of 0.25 s is over, giving 1.0, while the fade of 0.5 s has reached 0.3
        // / 0.5 = 0.6.
        float gainAt0s3;           // after the short fade, inside the long one
    };
    for (const auto& c : std::vector<Case>{{"host", 0.25, 1.0f}, {"host gives nothing", -1.0, 0.6f}, {"no host", 0.0, 0.6f}})
    {
        SCOPED_TRACE (c.what);
        asked.clear();
        // Removes the provider of the previous case, so that the "no host" case really runs
        // without one.
        f.editor.secondsPerBeatProvider = nullptr;
        // The seconds per beat are captured by value. The provider stays on the editor after this
        // loop pass, where a reference to the case would no longer be valid.
        if (c.hostSecondsPerBeat != 0.0)
            f.editor.secondsPerBeatProvider = [&asked, spb = c.hostSecondsPerBeat] (juce::int64 id)
            {
                asked.push_back (id);
                return spb;
            };
        for (auto kind : {K::exportClip, K::exportSelection})
        {
            const auto file = f.folder.getChildFile (juce::String (c.what).replace (" ", "_") + (kind == K::exportClip ? "_clip.wav" : "_sel.wav"));
            // The selection begins at 0.2 s, inside the long fade. Its fade must go on from that
            // point and not start again at the file's beginning.
            f.editor.handleChosenFile (kind, file, kind == K::exportClip ? 0.0 : 0.2, kind == K::exportClip ? 0.0 : 0.5);
            const double at = kind == K::exportClip ? 0.3 : 0.1; // the same moment of the clip
            EXPECT_NEAR (peakAround (file, at), 0.25f * c.gainAt0s3, 0.02f) << (kind == K::exportClip ? "clip" : "selection");
        }
        if (c.hostSecondsPerBeat != 0.0)
        {
            // One question for each of the two exports, and both for this clip.
            EXPECT_EQ (asked, std::vector<juce::int64> (2, f.clip.uniqueId));
        }
    }
    EXPECT_TRUE (f.errors.isEmpty()) << f.errors.joinIntoString (",");
}

// 0.5 to 0.50001 s is less than a tenth of a sample at 8000 Hz, so it rounds to an empty range
// although its end lies behind its start.
TEST (SampleEditorExport, AnEmptyOrReversedSelectionWritesNothing)
{
    ExportFixture f;
    using K = SampleEditorContainer::WriteKind;
    for (auto kind : {K::exportSelection, K::saveSelection})
        for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {0.6, 0.2}, {0.5, 0.50001}})
        {
            const auto file = f.folder.getChildFile ("sel.wav");
            f.editor.handleChosenFile (kind, file, a, b);
            EXPECT_FALSE (file.exists()) << "the whole clip must not land in a selection's file";
        }
    // An empty range is refused before the overwrite question is reached.
    EXPECT_EQ (f.asked, 0);
}

// The start is offset x seconds per beat x rate, the end lies one clip length further, and both
// are limited to the audio. An offset of 0.5 beats gives 2000, and one beat more gives 6000. Three
// beats would start at 12000 and are limited to 8000, which leaves nothing. A negative offset is
// raised to 0 before the length is added, so one beat still gives 4000 samples and not 0.
TEST (SampleEditorExport, TheWholeClipIsItsPlayedRegion)
{
    // At 8000 Hz and 0.5 s a beat, one beat is 4000 samples of the 8000.
    struct Case
    {
        const char* what;
        double offsetBeats, lengthBeats, secondsPerBeat;
        int start, end;
    };
    for (const auto& c : std::vector<Case>{{"inside", 0.5, 1.0, 0.5, 2000, 6000},
                                           {"past the audio", 1.0, 4.0, 0.5, 4000, 8000},
                                           {"starting after it", 3.0, 1.0, 0.5, 8000, 8000},
                                           {"no length", 0.0, 0.0, 0.5, 0, 0},
                                           {"negative offset", -1.0, 1.0, 0.5, 0, 4000},
                                           {"no tempo", 0.0, 1.0, 0.0, 0, 0}})
    {
        Virodad::ClipExportParams params;
        params.sampleRate = fixtureRate;
        params.startOffsetBeats = c.offsetBeats;
        params.lengthBeats = c.lengthBeats;
        params.secondsPerBeat = c.secondsPerBeat;
        const auto range = Virodad::computeClipExportRange (params, fixtureLength);
        EXPECT_EQ (range.getStart(), c.start) << c.what;
        EXPECT_EQ (range.getEnd(), c.end) << c.what;
    }

    // Through the editor: a clip playing half a beat in, for one beat, exports
    // those 4000 samples; one with nothing left to play says so.
    ExportFixture f;
    using K = SampleEditorContainer::WriteKind;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.clip.contentStartOffset = 0.5;
    f.clip.lengthBeats = 1.0;
    const auto file = f.folder.getChildFile ("played.wav");
    f.editor.handleChosenFile (K::exportClip, file, 0.0, 0.0);
    EXPECT_EQ (ExportFixture::framesIn (file), 4000);
    // Two beats at 0.5 s are exactly the one second of audio, so no sample is left to play.
    f.clip.contentStartOffset = 2.0;
    const auto none = f.folder.getChildFile ("none.wav");
    f.editor.handleChosenFile (K::exportClip, none, 0.0, 0.0);
    EXPECT_FALSE (none.exists());
    ASSERT_EQ (f.errors.size(), 1);
    EXPECT_EQ (f.errors[0], "Export");
    EXPECT_EQ (f.messages[0], "There is no audio in the range to export.");
}

// Covers refusal, consent, and consent followed by a failed write. In the last case the old file
// must survive, so it may be replaced only once the new data is complete.
TEST (SampleEditorExport, OverwriteIsAskedAndAFailedWriteKeepsTheOldFile)
{
    ExportFixture f;
    using K = SampleEditorContainer::WriteKind;
    const auto file = f.folder.getChildFile ("take.wav");
    file.replaceWithText ("old");
    f.answer = false;
    f.editor.handleChosenFile (K::saveSample, file, 0.0, 0.0);
    EXPECT_EQ (f.asked, 1);
    EXPECT_EQ (file.loadFileAsString(), "old") << "a refusal leaves the file";
    f.answer = true;
    f.editor.handleChosenFile (K::saveSample, file, 0.0, 0.0);
    EXPECT_EQ (ExportFixture::framesIn (file), fixtureLength);

    // No encoder on the search path: the agreed write fails and the old file stays.
    const auto mp3 = f.folder.getChildFile ("take.mp3");
    mp3.replaceWithText ("old");
    // Copied into a String first, because setenv() may invalidate the pointer that getenv()
    // returned.
    const juce::String path (std::getenv ("PATH"));
    setenv ("PATH", "/nonexistent", 1);
    f.editor.handleChosenFile (K::saveSample, mp3, 0.0, 0.0);
    // Put back before the checks, since later tests in this process need the search path.
    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (f.errors, juce::StringArray ("MP3 Export Unavailable"));
    EXPECT_EQ (mp3.loadFileAsString(), "old");
    // The two files are take.wav and take.mp3; a third would be a leftover of the failed write.
    EXPECT_EQ (f.folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary is left behind";
}

// A path that runs through an ordinary file cannot be created on any account, so the write fails
// without changing permissions.
TEST (SampleEditorExport, AFailedSaveNamesTheFileItCouldNotWrite)
{
    ExportFixture f;
    const auto blocker = f.folder.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    const auto target = blocker.getChildFile ("take.wav");
    f.editor.handleChosenFile (SampleEditorContainer::WriteKind::saveSample, target, 0.0, 0.0);
    ASSERT_EQ (f.errors, juce::StringArray ("Save Error"));
    // The message ends with the full path on a line of its own, so the user sees which file was
    // meant.
    EXPECT_TRUE (f.messages[0].endsWith ("\n" + target.getFullPathName())) << f.messages[0];
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
}

TEST (SampleEditorExport, ClosingTheEditorBeforeTheAnswerWritesNothing)
{
    juce::TemporaryFile dir;
    dir.getFile().createDirectory();
    const auto file = dir.getFile().getChildFile ("late.wav");
    // Declared outside the block so that the answer outlives the editor that asked for it.
    std::function<void (bool)> pending;
    {
        SampleEditorFixture f;
        // Keeps the callback without calling it, like a dialog that is still open.
        f.editor.confirmOverwrite = [&] (const juce::File&, std::function<void (bool)> done) { pending = std::move (done); };
        f.editor.handleChosenFile (SampleEditorContainer::WriteKind::saveSample, file, 0.0, 0.0);
    }
    // Shows that the question did reach the handler. Without this check the test would also pass
    // if the editor had never tried to save.
    ASSERT_TRUE (pending != nullptr);
    pending (true); // "Overwrite" after the editor went
    EXPECT_FALSE (file.exists());
    dir.getFile().deleteRecursively();
}

//==============================================================================
TEST (SampleInfoRows, TextsFollowTheRecord)
{
    // The base record for this test. Its rows are format, sample rate, sample format, channels,
    // length, size and file name, in that order.
    Virodad::SampleInfo info;
    info.status = Virodad::SampleInfo::read;
    info.path = "/music/takes/vocal.wav";
    info.formatName = "WAV file";
    info.sampleRate = 44100.0;
    info.bitsPerSample = 32;
    info.isFloat = true;
    info.numChannels = 2;
    info.lengthSeconds = 61.5;
    // 1536 bytes are 1.5 KB, which is shown rounded as "2 KB".
    info.fileSizeBytes = 1536;
    const auto rows = Virodad::makeSampleInfoRows (info);
    ASSERT_EQ (rows.size(), 7u);
    const juce::StringArray expected{"WAV", "44.1 kHz", "32-bit float", "Stereo", "1:01.500", "2 KB", "vocal.wav"};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].second, expected[(int)i]) << rows[i].first;

    // One change to the base record, the row it affects and the text expected there.
    struct Case
    {
        std::function<void (Virodad::SampleInfo&)> change;
        int row;
        const char* text;
    };
    // The cases sit on the limits: 1023 bytes stay bytes while 1024 become 1 KB, a size of -1
    // means unknown, and 3725.25 s is one hour, two minutes and 5.25 seconds. A clip without a
    // file reads "Not saved to a file" if it has a sample rate and "-" if it has none.
    for (const auto& c : std::vector<Case>{
             {[] (auto& i) { i.formatName = "FLAC"; }, 0, "FLAC"},
             {[] (auto& i) { i.status = Virodad::SampleInfo::fileNotFound; }, 0, "File not found"},
             {[] (auto& i) { i.status = Virodad::SampleInfo::unreadable; }, 0, "Unreadable file"},
             {[] (auto& i) { i.sampleRate = 48000.0; }, 1, "48 kHz"},
             {[] (auto& i) { i.isLossy = true; }, 2, "Lossy"},
             {[] (auto& i) { i.isFloat = false; i.bitsPerSample = 24; }, 2, "24-bit"},
             {[] (auto& i) { i.numChannels = 6; }, 3, "6 channels"},
             {[] (auto& i) { i.numChannels = 1; }, 3, "Mono"},
             {[] (auto& i) { i.lengthSeconds = 3725.25; }, 4, "1:02:05.250"},
             {[] (auto& i) { i.fileSizeBytes = 1023; }, 5, "1023 B"},
             {[] (auto& i) { i.fileSizeBytes = 1024; }, 5, "1 KB"},
             {[] (auto& i) { i.fileSizeBytes = 1048576; }, 5, "1.00 MB"},
             {[] (auto& i) { i.fileSizeBytes = -1; }, 5, "-"},
             {[] (auto& i) { i.status = Virodad::SampleInfo::noFile; }, 6, "Not saved to a file"},
             {[] (auto& i) { i.status = Virodad::SampleInfo::noFile; i.sampleRate = 0; }, 6, "-"},
         })
    {
        // Works on a copy, so one case does not carry over into the next.
        auto changed = info;
        c.change (changed);
        EXPECT_EQ (Virodad::makeSampleInfoRows (changed)[(size_t)c.row].second, c.text);
    }
    EXPECT_EQ (Virodad::formatSampleLength (0.0), "-");
}

// readSampleInfo() takes the path and the clip's own rate, channel count and length. Those values
// stand in when the file cannot supply them.
TEST (SampleInfoRows, ReadsTheFileBehindTheClip)
{
    ExportFixture f;
    const auto flac = f.folder.getChildFile ("t.flac");
    f.editor.handleChosenFile (SampleEditorContainer::WriteKind::saveSample, flac, 0.0, 0.0);
    const auto info = Virodad::readSampleInfo (flac.getFullPathName(), 1.0, 1, 1.0);
    EXPECT_EQ (info.status, Virodad::SampleInfo::read);
    EXPECT_EQ (info.bitsPerSample, 24);
    EXPECT_DOUBLE_EQ (info.sampleRate, fixtureRate);
    EXPECT_NEAR (info.lengthSeconds, 1.0, 1e-9);
    EXPECT_EQ (Virodad::makeSampleInfoRows (info)[2].second, "24-bit");

    const auto missing = Virodad::readSampleInfo (f.folder.getChildFile ("gone.wav").getFullPathName(), 44100.0, 2, 3.0);
    EXPECT_EQ (missing.status, Virodad::SampleInfo::fileNotFound);
    EXPECT_EQ (missing.numChannels, 2) << "the clip's own values stay";
    const auto junk = f.folder.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");
    EXPECT_EQ (Virodad::readSampleInfo (junk.getFullPathName(), 44100.0, 2, 3.0).status, Virodad::SampleInfo::unreadable);
    // A path that is not absolute counts as no file at all, not as a missing one.
    EXPECT_EQ (Virodad::readSampleInfo ("relative.wav", 44100.0, 2, 3.0).status, Virodad::SampleInfo::noFile);

    // A cue chunk that declares more bytes than the file (and a cue count to match) is skipped,
    // never read into a cue table of that size: the format is read, and no audio follows it.
    const auto damaged = f.folder.getChildFile ("damaged.wav");
    // The file is built by hand because a regular writer would not produce it. writeInt() and
    // writeShort() write little-endian numbers, as RIFF requires.
    juce::MemoryOutputStream bytes;
    bytes.write ("RIFF", 4);
    bytes.writeInt (164);
    bytes.write ("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, 8000 Hz, 16000 bytes a second, 2 bytes
    // a frame and 16 bits a sample. The rate is checked at the end, which shows that this part was
    // read.
    bytes.writeInt (16);
    bytes.writeShort (1);
    bytes.writeShort (1);
    bytes.writeInt (8000);
    bytes.writeInt (16000);
    bytes.writeShort (2);
    bytes.writeShort (16);
    bytes.write ("cue ", 4);
    bytes.write ("data", 4); // the chunk's size: 1.6 GB
    bytes.writeInt (0x746d66ec); // its cue count
    bytes.writeRepeatedByte (0, 32);
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getDataSize()));
    const auto skipped = Virodad::readSampleInfo (damaged.getFullPathName(), 44100.0, 2, 3.0);
    EXPECT_EQ (skipped.status, Virodad::SampleInfo::read);
    EXPECT_DOUBLE_EQ (skipped.sampleRate, 8000.0);
    // No usable data chunk follows, so the length comes from the file as zero and not from the 3.0
    // s passed in.
    EXPECT_DOUBLE_EQ (skipped.lengthSeconds, 0.0);
}

TEST (SampleInfoRows, LongPathsWrapAfterSeparatorsFirst)
{
    const juce::Font font (13.0f);
    // Just wide enough for the folder part, so the only fitting break is the one after the second
    // separator.
    const auto width = (int)font.getStringWidthFloat ("/music/takes/") + 1;
    EXPECT_EQ (Virodad::wrapPathForWidth ("/music/takes/a.wav", font, width), "/music/takes/\na.wav");
    const auto longName = juce::String::repeatedString ("x", 80);
    const auto wrapped = Virodad::wrapPathForWidth ("/" + longName, font, width);
    EXPECT_GT (juce::StringArray::fromLines (wrapped).size(), 2) << "one long name is broken inside";
    // Wrapping may insert line breaks but must not drop or change a character of the path.
    EXPECT_EQ (wrapped.removeCharacters ("\n"), "/" + longName);
    // With no width to fit into, the text comes back as it is.
    EXPECT_EQ (Virodad::wrapPathForWidth ("abc", font, 0), "abc");

    Virodad::SampleInfoView view;
    Virodad::SampleInfo shortInfo;
    shortInfo.status = Virodad::SampleInfo::read;
    shortInfo.path = "/a.wav";
    view.setInfo (shortInfo);
    // The same width is used for both heights, so the difference comes from the wrapped path
    // alone.
    const int one = view.getPreferredHeight (200);
    auto longInfo = shortInfo;
    longInfo.path = "/" + longName + ".wav";
    view.setInfo (longInfo);
    EXPECT_GT (view.getPreferredHeight (200), one);
    EXPECT_TRUE (view.getShowButton().isEnabled());
    // Just the status changes, so the button depends on the file having been found and not on the
    // path being set.
    longInfo.status = Virodad::SampleInfo::fileNotFound;
    view.setInfo (longInfo);
    EXPECT_FALSE (view.getShowButton().isEnabled());
}

TEST (SampleEditorContainer, ThePointerIsReadOutWithoutASelection)
{
    SampleEditorFixture f;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.setSize (834, 300); // an 800-px view: 0.75 s falls on a whole pixel
    auto& view = f.editor.getWaveformView();
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.75), 10.0f}));
    // At 120 BPM 0.75 s is 1.5 beats, which lies in the second beat of the first bar, hence "1.2".
    // Sample 6000 is 0.75 x 8000.
    EXPECT_EQ (view.getHoverText(), "00:00:750 | 1.2 | #6000");
    EXPECT_EQ (f.editor.getInfoText(), "t = 0.750 s");
    f.editor.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    // The top of the spectrogram is half the sample rate, 4 kHz at 8000 Hz.
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.75), 0.0f}));
    EXPECT_TRUE (view.getHoverText().endsWith ("4.00 kHz")) << view.getHoverText();
    EXPECT_TRUE (f.editor.getInfoText().endsWith ("4.00 kHz")) << f.editor.getInfoText();
    view.mouseExit (mouseEventOn (view, {0.0f, 0.0f}));
    EXPECT_EQ (f.editor.getInfoText(), "");
}

// Removing the entry while its view is open must switch to the waveform, or the selector and the
// view would disagree.
TEST (SampleEditorContainer, TakingAwayThePitchViewLeavesIt)
{
    SampleEditorFixture f;
    auto& selector = f.editor.getViewSelector();
    selector.setSelectedId (3, juce::sendNotificationSync);
    f.editor.setPitchViewAllowed (false);
    EXPECT_EQ (selector.getNumItems(), 2);
    EXPECT_EQ (selector.getSelectedId(), 1);
    EXPECT_EQ (f.editor.getWaveformView().getViewMode(), SampleEditorContainer::WaveformComponent::waveformMode);
    EXPECT_TRUE (f.editor.getOpsTitle().isVisible()) << "the sidebar follows the mode";
    selector.setSelectedId (2, juce::sendNotificationSync);
    f.editor.setPitchViewAllowed (true);
    EXPECT_EQ (selector.getNumItems(), 3);
    EXPECT_EQ (selector.getSelectedId(), 2) << "another mode stays";
}

TEST (SampleEditorContainer, ShowingTheEditorAgainReadsTheClipboard)
{
    SampleEditorFixture f;
    // The clipboard is shared by the whole process, so an earlier test may have left audio on it.
    appClipboard().clearAll();
    f.editor.setVisible (true);
    EXPECT_FALSE (f.editor.getPasteButton().isEnabled());
    f.editor.setVisible (false);
    // Audio copied elsewhere while the editor was away.
    appClipboard().setAudio (sineWithClick(), fixtureRate);
    // Becoming visible is the moment when the editor looks at the clipboard again. No other notice
    // is sent here.
    f.editor.setVisible (true);
    EXPECT_TRUE (f.editor.getPasteButton().isEnabled());
    appClipboard().clearAll();
}

TEST (SampleEditorContainer, TheTogglesShowTheClipsFlagsAndRestWithoutAudio)
{
    SampleEditorFixture f;
    f.clip.sampleRemoveDc = true;
    f.clip.sampleNormalize = true;
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    // Writes two characters for each toggle: e or - for enabled or not, then 1 or 0 for on or off.
    // Toggles 1 and 3 belong to the DC and Normalize flags set above.
    const auto states = [&]
    {
        juce::String s;
        for (int i = 0; i < 4; ++i)
            s << (f.editor.getPlaybackToggle (i).isEnabled() ? "e" : "-")
              << (f.editor.getPlaybackToggle (i).getToggleState() ? "1" : "0");
        return s;
    };
    EXPECT_EQ (states(), "e0e1e0e1");
    // Without a clip the toggles have to go off as well as grey, so they do not show the last
    // clip's flags.
    f.editor.setContent (0);
    EXPECT_EQ (states(), "-0-0-0-0");
}

TEST (SampleEditorContainer, AGrowingRecordingIsFollowedAtItsEnd)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    // Imitates a recording that has reached the given number of frames: new source, new render,
    // then the notice for this clip.
    const auto grow = [&] (int frames)
    {
        f.clip.setSourceAudio (juce::AudioBuffer<float> (1, frames), fixtureRate);
        f.clip.rebuildProcessedAudio();
        f.editor.refreshGrowingClip (f.clip.uniqueId);
    };
    // Zoomed to show a quarter of a second, at the end of the clip.
    f.editor.setView (f.editor.getWaveViewport().getWidth() / 25.0, 0.75);
    grow (2 * fixtureLength);
    EXPECT_EQ (f.editor.getShownAudio(), f.clip.processedAudio);
    // The view shows 0.25 s and ended at the clip's end, so with two seconds of audio it has to
    // start at 2.0 - 0.25 = 1.75 s.
    EXPECT_NEAR (f.editor.getScrollSeconds(), 1.75, 1.0e-9) << "the view keeps to the end";
    EXPECT_DOUBLE_EQ (f.editor.getWaveViewport().getContentLength(), 2.0);

    // Scrolled back, the view stays where the user put it.
    f.editor.setView (f.editor.getZoom(), 0.5);
    // The view from 0.5 s does not touch the clip's end, so growth must leave it alone.
    grow (3 * fixtureLength);
    EXPECT_NEAR (f.editor.getScrollSeconds(), 0.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (f.editor.getWaveViewport().getContentLength(), 3.0);

    // Another clip's growth is not this one's.
    const auto shown = f.editor.getShownAudio();
    f.clip.setSourceAudio (juce::AudioBuffer<float> (1, 4 * fixtureLength), fixtureRate);
    f.clip.rebuildProcessedAudio();
    // The id belongs to another clip. This clip's audio has changed too, so a refresh that ignored
    // the id would swap the shown buffer.
    f.editor.refreshGrowingClip (f.clip.uniqueId + 1);
    EXPECT_EQ (f.editor.getShownAudio(), shown);
}

// A clip still being recorded is only watched: presses do nothing and it has
// no gain handle to grab; once the take ends the view works again.
TEST (SampleEditorContainer, AClipBeingRecordedTakesNoEdits)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    f.clip.isRecording = true;
    // The view takes over the recording flag when the content is loaded, not when the clip
    // changes.
    f.editor.reloadContent();
    ASSERT_TRUE (view.isClipRecording());
    const auto gain = view.handleBounds (Virodad::dragGain).getCentre();
    // handleAt() answers 0 for "no handle", even at the centre of where the gain handle would be.
    EXPECT_EQ (view.handleAt (gain), 0) << "a gain handle to grab";
    // Works out its positions on every call, because the scale differs between the recording and
    // the finished take.
    const auto drag = [&]
    {
        const float x0 = view.secondsToX (0.2), x1 = view.secondsToX (0.6);
        view.mouseDown (mouseEventOn (view, {x0, 60.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseDrag (dragEventOn (view, {x0, 60.0f}, {x1, 60.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseUp (dragEventOn (view, {x0, 60.0f}, {x1, 60.0f}));
    };
    drag();
    EXPECT_FALSE (f.editor.hasValidSelection()) << "a selection drawn over a take being written";

    f.clip.isRecording = false;
    f.editor.reloadContent();
    // The finished take is fitted on its own length now, not on 15 s.
    EXPECT_EQ (view.handleAt (view.handleBounds (Virodad::dragGain).getCentre()), Virodad::dragGain);
    drag();
    EXPECT_TRUE (f.editor.hasValidSelection());
}

// Painting notices that the clip's audio is no longer the one shown, but must not reload in the
// middle of drawing. It leaves the reload to the next turn of the message loop.
TEST (SampleEditorContainer, AudioChangedWithoutANoticeIsReloadedOnceAfterThePaint)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    const auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    };
    int changes = 0;
    f.editor.onShownAudioChanged = [&] (juce::int64) { ++changes; };
    // A first paint with unchanged audio gives the base line: no reload may be planned.
    paint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (changes, 0) << "nothing changed";

    f.clip.setSourceAudio (juce::AudioBuffer<float> (1, 2 * fixtureLength), fixtureRate);
    f.clip.rebuildProcessedAudio();
    EXPECT_TRUE (f.editor.needsContentRevalidation());
    // Painted twice before the loop runs: both notice the change, yet just one reload may follow.
    paint();
    paint();
    EXPECT_NE (f.editor.getShownAudio(), f.clip.processedAudio) << "a paint changes nothing itself";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.editor.getShownAudio(), f.clip.processedAudio);
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (f.editor.needsContentRevalidation());

    // While a pitch render is pending the shown audio stays.
    f.clip.setSourceAudio (juce::AudioBuffer<float> (1, fixtureLength), fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.clip.pitchRenderPending = true;
    // The audio differs again, but the render under way will replace it soon, so the editor does
    // not ask for a reload.
    EXPECT_FALSE (f.editor.needsContentRevalidation());
}

TEST (SampleEditorExport, ARangePastTheAudioIsReportedAndNothingWritten)
{
    ExportFixture f;
    const auto file = f.folder.getChildFile ("late.wav");
    // Goes to the range export directly, past the file chooser and the overwrite question.
    f.editor.exportRange (file, 2.0, 3.0); // the clip is one second long
    EXPECT_EQ (f.errors, juce::StringArray ("Export"));
    EXPECT_EQ (f.messages, juce::StringArray ("There is no audio in the range to export."));
    EXPECT_FALSE (file.exists());

    // The parameters carry a fade envelope only for a clip with fades.
    f.clip.sampleGain = 0.5f;
    auto params = f.editor.makeClipExportParams (f.clip);
    EXPECT_DOUBLE_EQ (params.sampleRate, fixtureRate);
    EXPECT_FLOAT_EQ (params.gain, 0.5f);
    EXPECT_FALSE (params.fadeEnvelope);
    // Without the host's tempo at the clip or a detected one the export counts 0.5 s a beat, whatever the project
    // tempo.
    f.editor.secondsPerBeatProvider = nullptr;
    // 60 BPM would give 1.0 s a beat, so a result of 0.5 shows that the project tempo was not
    // used.
    f.editor.projectTempoProvider = [] { return 60.0; };
    EXPECT_DOUBLE_EQ (f.editor.makeClipExportParams (f.clip).secondsPerBeat, 0.5);
    // A host answer that is not positive counts as no answer.
    f.editor.secondsPerBeatProvider = [] (juce::int64) { return -1.0; };
    EXPECT_DOUBLE_EQ (f.editor.makeClipExportParams (f.clip).secondsPerBeat, 0.5);
    // A sample whose tempo was detected counts its own beats.
    f.clip.detectedBpm = 100.0;
    // 60 / 100 BPM = 0.6 s a beat.
    EXPECT_DOUBLE_EQ (f.editor.makeClipExportParams (f.clip).secondsPerBeat, 0.6);
    f.clip.detectedBpm = 0.0;
    f.editor.secondsPerBeatProvider = [] (juce::int64) { return 0.75; };
    // A valid answer from the host gives the value used, here 0.75 s.
    EXPECT_DOUBLE_EQ (f.editor.makeClipExportParams (f.clip).secondsPerBeat, 0.75);
    f.clip.fadeOutBeats = 1.0;
    f.clip.lengthBeats = 2.0;
    params = f.editor.makeClipExportParams (f.clip);
    ASSERT_TRUE (params.fadeEnvelope);
    // The fade takes the second of the two beats, so 0.5 lies before it and 2.0 is where it ends
    // in silence.
    EXPECT_FLOAT_EQ (params.fadeEnvelope (0.5), 1.0f) << "before the fade";
    EXPECT_NEAR (params.fadeEnvelope (2.0), 0.0f, 1.0e-6f) << "the clip's end";
    f.editor.exportRange (file, 0.0, 0.0);
    // This differs from the selection kinds of handleChosenFile(), which refuse an empty range
    // instead of writing the whole clip.
    EXPECT_EQ (ExportFixture::framesIn (file), fixtureLength) << "equal ends: the whole clip";
}

TEST (SampleEditorContainer, AReloadWithNewAudioTellsTheOwnerAndAClipGoneShowsNothing)
{
    SampleEditorFixture f;
    std::vector<juce::int64> reloaded;
    f.editor.onShownAudioChanged = [&] (juce::int64 id) { reloaded.push_back (id); };

    // onShownAudioChanged is for a new buffer, so a reload that finds the same one stays silent.
    f.editor.reloadContent(); // the same audio: nothing to tell
    EXPECT_TRUE (reloaded.empty());

    // Two ways to learn about new audio that must behave alike: one notice, with this clip's id,
    // and the clip still shown.
    const struct
    {
        const char* door;
        std::function<void()> run;
    } cases[] = {{"reloadContent", [&] { f.editor.reloadContent(); }},
                 {"clipAudioReplaced", [&] { f.editor.clipAudioReplaced (f.clip.uniqueId); }}};
    for (const auto& c : cases)
    {
        reloaded.clear();
        f.clip.setSourceAudio (sineWithClick (2), fixtureRate);
        f.clip.rebuildProcessedAudio();
        c.run();
        ASSERT_EQ (reloaded.size(), 1u) << c.door;
        EXPECT_EQ (reloaded[0], f.clip.uniqueId) << c.door;
        EXPECT_EQ (f.editor.getContent(), f.clip.uniqueId) << c.door;
    }

    // The clip can no longer be found, so the reload has to fall back to showing nothing.
    f.editor.contentProvider = [] (juce::int64) -> TrackContent* { return nullptr; };
    f.editor.reloadContent();
    EXPECT_EQ (f.editor.getContent(), 0);
}

TEST (SampleEditorContainer, OneFileChooserAtATimeAndARemovedClipClosesIt)
{
    // Opening a file chooser needs a desktop; without one the test is skipped.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SampleEditorFixture f;
    EXPECT_EQ (f.editor.getOpenFileChooser(), nullptr);
    f.editor.saveSample();
    const auto* first = f.editor.getOpenFileChooser();
    ASSERT_NE (first, nullptr);
    // A second request while a chooser is open still leaves one open.
    f.editor.exportClip();
    EXPECT_NE (f.editor.getOpenFileChooser(), nullptr);
    // Removal notices come for other clips too and must not close a dialog that belongs to this
    // one.
    f.editor.contentRemoved (f.clip.uniqueId + 1); // another clip: the chooser stays
    EXPECT_NE (f.editor.getOpenFileChooser(), nullptr);
    f.editor.contentRemoved (f.clip.uniqueId);
    EXPECT_EQ (f.editor.getOpenFileChooser(), nullptr);
    EXPECT_EQ (f.editor.getContent(), 0);
    // Nothing of the closed dialogs may linger for the next test.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// The look-up behind every operation: a pitch render on its way keeps the
// audio shown, and a clip the look-up lost under a paint leaves the editor
// on the next turn, never inside the paint.
TEST (SampleEditorContainer, APendingRenderKeepsTheShownAudioAndALostClipLeavesAfterThePaint)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    const auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    };
    const auto shown = f.editor.getShownAudio();
    f.clip.setSourceAudio (juce::AudioBuffer<float> (1, 2 * fixtureLength), fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.clip.pitchRenderPending = true;
    // fitToView() serves as a simple operation that looks the clip up. Whether that look-up may
    // swap the shown audio depends on the pending flag.
    f.editor.fitToView();
    EXPECT_EQ (f.editor.getShownAudio(), shown) << "the render has not landed";
    f.clip.pitchRenderPending = false;
    f.editor.fitToView();
    EXPECT_EQ (f.editor.getShownAudio(), f.clip.processedAudio);

    f.editor.contentProvider = [] (juce::int64) -> TrackContent* { return nullptr; };
    // The paint's look-up finds no clip. Clearing the content right here would change the view
    // while it is being drawn.
    paint();
    EXPECT_EQ (f.editor.getContent(), f.clip.uniqueId) << "a paint changes nothing itself";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.editor.getContent(), 0);
    EXPECT_EQ (f.editor.getShownAudio(), nullptr);
}

// A click on the editor's own background (the meter lets clicks through)
// gives it the keyboard focus.
TEST (SampleEditorContainer, AClickOnTheBackgroundTakesTheKeyboardFocus)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SampleEditorFixture f;
    // Holds the focus first, so that the editor gaining it can be told from having had it all
    // along.
    juce::TextEditor other;
    other.setBounds (0, 0, 100, 24);
    f.editor.addAndMakeVisible (other);
    juce::DocumentWindow window ("sample", juce::Colours::black, 0);
    // Non-owned, because the editor belongs to the fixture and the window must not delete it.
    window.setContentNonOwned (&f.editor, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    other.grabKeyboardFocus();
    // Focus changes come through the window system and take time, so the test waits for them, for
    // up to three seconds.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return other.hasKeyboardFocus (false); }, 3000));
    ASSERT_FALSE (f.editor.hasKeyboardFocus (false));
    // A point in the 20-pixel strip at the right edge, below the top 70 pixels, which is where the
    // meter lies.
    const auto meter = f.editor.getLocalBounds().withTrimmedTop (70).removeFromRight (20).getCentre().toFloat();
    ASSERT_EQ (f.editor.getComponentAt (meter.toInt()), &f.editor) << "the meter lets the click through";
    f.editor.mouseDown (VirodadTest::mouseEventOn (f.editor, meter));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return f.editor.hasKeyboardFocus (false); }, 3000));
    // The editor outlives both the text field and the window, so it is detached from them before
    // they are destroyed.
    f.editor.removeChildComponent (&other);
    window.clearContentComponent();
}
