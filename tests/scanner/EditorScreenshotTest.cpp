#include "scanner/EditorScreenshot.h"

#include <gtest/gtest.h>

using namespace Zurozuvu;

namespace
{
class PaintedEditor final : public juce::AudioProcessorEditor
{
public:
    PaintedEditor (juce::AudioProcessor& p, int w, int h, juce::Colour c) : AudioProcessorEditor (p), colour (c)
    {
        setSize (w, h);
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }

private:
    juce::Colour colour;
};

class EditorPlugin final : public juce::AudioPluginInstance
{
public:
    EditorPlugin (int w, int h, juce::Colour c) : width (w), height (h), colour (c) {}

    int editorsCreated = 0;

    const juce::String getName() const override { return "Editor Plugin"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        ++editorsCreated;
        return new PaintedEditor (*this, width, height, colour);
    }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }

private:
    int width, height;
    juce::Colour colour;
};

class EditorScreenshotTest : public ::testing::Test
{
protected:
    juce::TemporaryFile home;
    juce::String savedHome;
    juce::TemporaryFile log{".log"};

    void SetUp() override
    {
        home.getFile().createDirectory();
        savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        if (savedHome.isEmpty())
            unsetenv ("HOME");
        else
            setenv ("HOME", savedHome.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }
};

TEST_F (EditorScreenshotTest, CoverIsAPng320WideAndReusedLater)
{
    EditorPlugin plugin (640, 480, juce::Colours::orange);
    const auto path = captureEditorScreenshot (plugin, "77_abc", log.getFile(), true);
    ASSERT_TRUE (path.isNotEmpty());
    EXPECT_TRUE (path.startsWith (home.getFile().getFullPathName()));
    EXPECT_TRUE (path.endsWith ("Virodad/plugin_covers/77_abc.png"));

    const auto image = juce::ImageFileFormat::loadFrom (juce::File (path));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 320);
    EXPECT_EQ (image.getHeight(), 240);
    EXPECT_EQ (plugin.getActiveEditor(), nullptr); // the editor is gone again
    EXPECT_TRUE (log.getFile().loadFileAsString().contains ("[INFO] Screenshot saved: " + path));

    EditorPlugin second (640, 480, juce::Colours::orange);
    EXPECT_EQ (captureEditorScreenshot (second, "77_abc", {}, false), path);
    EXPECT_EQ (second.editorsCreated, 0);
}

TEST_F (EditorScreenshotTest, EditorOfOnePixelWidthIsSkipped)
{
    EditorPlugin plugin (1, 400, juce::Colours::orange);
    EXPECT_TRUE (captureEditorScreenshot (plugin, "1_thin", log.getFile(), true).isEmpty());
    EXPECT_TRUE (log.getFile().loadFileAsString().contains ("[WARN] Editor size invalid, skipping screenshot"));
    EXPECT_FALSE (coverFolder().getChildFile ("1_thin.png").exists());
}

TEST_F (EditorScreenshotTest, CoverThatCannotBeWrittenIsNoCover)
{
    // A folder in the cover's place: the PNG cannot be written there.
    const auto blocked = coverFolder().getChildFile ("5_blocked.png");
    ASSERT_TRUE (blocked.createDirectory());

    EditorPlugin plugin (640, 480, juce::Colours::orange);
    EXPECT_TRUE (captureEditorScreenshot (plugin, "5_blocked", log.getFile(), true).isEmpty());
    EXPECT_FALSE (log.getFile().loadFileAsString().contains ("Screenshot saved"));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (plugin.getActiveEditor(), nullptr);

    // Once the place is free the next scan makes the cover.
    blocked.deleteRecursively();
    EditorPlugin again (640, 480, juce::Colours::orange);
    const auto path = captureEditorScreenshot (again, "5_blocked", log.getFile(), true);
    EXPECT_EQ (path, blocked.getFullPathName());
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (blocked).isValid());
    EXPECT_EQ (coverFolder().findChildFiles (juce::File::findFiles, false).size(), 1); // no leftovers
}

TEST (CoverImage, BlankTestAndSize)
{
    juce::Image black (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (black);
        g.fillAll (juce::Colours::black);
    }
    EXPECT_TRUE (isImageBlank (black));
    EXPECT_TRUE (isImageBlank ({}));

    // 32 of the 1024 samples drawn: below 5 %.
    juce::Image sparse (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (sparse);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 4, 32);
    }
    EXPECT_TRUE (isImageBlank (sparse));
    {
        juce::Graphics g (sparse);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 8, 64);
    }
    EXPECT_FALSE (isImageBlank (sparse));

    EXPECT_EQ (coverSizeFor (640, 480), juce::Rectangle<int> (0, 0, 320, 240));
    EXPECT_EQ (coverSizeFor (1000, 333), juce::Rectangle<int> (0, 0, 320, 106));
}
} // namespace
