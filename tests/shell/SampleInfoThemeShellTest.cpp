// The sample editor's audio file information in the running window, showing
// a clip's file, takes a changed theme's dialog text colours at once.

#include "editors/sample/SampleEditorContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemeFileWatcher.h"
#include "theme/ThemePalette.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
class SampleInfoTheme : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // The palette is shared by the whole process, so colours read from this test's theme file
        // would otherwise outlive it and reach later tests.
        ThemePalette::resetToDefaultsForTesting();
        ProjectWindowFixture::TearDown();
    }
};

// Looks at direct children only and takes the first label whose text matches exactly. A label
// nested deeper is not found; the result is then null, which the test asserts against.
juce::Label* labelWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return label;
    return nullptr;
}

TEST_F (SampleInfoTheme, AChosenThemeRecoloursTheInformationRows)
{
    // A second of silence in the one clip of an audio track; ids unlike the program's own.
    home.createDirectory();
    const auto sample = home.getChildFile ("quiet.wav");
    {
        // 44100 frames at 44100 Hz last one second, which at 120 BPM is the clip's two beats. The
        // end of this block destroys the writer and so finishes the file before the project that
        // names it is opened.
        juce::AudioBuffer<float> silence (1, 44100);
        silence.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (sample.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
    }
    // The path is spliced into JSON text, where a backslash starts an escape, so Windows
    // separators have to be doubled.
    const auto path = sample.getFullPathName().replace ("\\", "\\\\");
    ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Info", "global": {"bpm": 120.0},
      "nextTrackId": 90, "nextContentId": 700,
      "tracks": [{"trackId": 83, "index": 0, "type": 1, "name": "Vox", "contentIds": [641]}],
      "contents": [{"id": 641, "trackIndex": 0, "type": 1, "name": "Take", "startBeat": 0.0, "lengthBeats": 2.0,
                    "lengthIsManual": true, "sampleFilePath": ")" + path + R"(", "sampleRate": 44100.0}]})"));
    VirodadStore::SelectContentAction select;
    select.contentId = 641;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    shell->showContentTab();
    auto& info = shell->getSampleEditor().getInfoView();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getSampleEditor().isShowing() && info.getValueText (0) == "WAV"; }, 10000))
        << "the sample editor does not show the clip's file";
    // Both labels are found before the theme changes and the same objects are examined afterwards,
    // so they have to be recoloured in place.
    auto* title = labelWithText (info, "Audio file");
    auto* format = labelWithText (info, "Format");
    ASSERT_NE (title, nullptr);
    ASSERT_NE (format, nullptr);

    const auto themeFile = home.getChildFile ("info-theme.json");
    ASSERT_TRUE (themeFile.replaceWithText (
        R"({"colors": {"dialog": {"titleText": {"rgb": "#12ab34"}, "subduedText": {"rgb": "#a01080"}}}})"));
    // As the watcher does when the theme file changes on disk.
    ASSERT_TRUE (ThemePalette::loadThemeFile (themeFile));
    shell->getThemeWatcher().applyThemeToUi();
    // The palette is checked first, so that a failure below points to the labels and not to the
    // loading of the theme file.
    ASSERT_EQ (ThemePalette::instance().dialog.titleText, juce::Colour (0xff12ab34));
    EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colour (0xff12ab34)) << "the title kept the old colour";
    EXPECT_EQ (format->findColour (juce::Label::textColourId), juce::Colour (0xffa01080)) << "a row name kept the old colour";
}
} // namespace
