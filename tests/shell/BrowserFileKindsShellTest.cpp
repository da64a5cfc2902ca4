// The sample and drum-beat folders of the browser list what the program's
// import formats take as samples or as MIDI files, and nothing else: a
// format added to the program shows up in the folders with no browser change.

#include "ops/OpsShellFixture.h"

#include "browser/BrowserPanel.h"
#include "shell/ops/ImportExportFormatRegistry.h"

#include <gtest/gtest.h>

namespace
{
class ExtraSampleFormat final : public Virodad::ImportFormatHandler
{
public:
    const Virodad::FormatDescriptor& descriptor() const override { return format; }
    int kind() const override { return Virodad::ImportExportFormatRegistry::importAudioSample; }
    bool canHandle (const juce::File& file) const override { return file.hasFileExtension ("w64"); }
    juce::Result preview (const juce::File&) const override { return juce::Result::ok(); }
    juce::Result importFile (const juce::File&) override { return juce::Result::ok(); }

private:
    // Kept as a member because descriptor() returns a reference to it.
    Virodad::FormatDescriptor format{"audio.w64", "Sony Wave64", {".w64"}, ".w64"};
};

// Collects the unique names of the direct children only; deeper levels are not visited.
juce::StringArray childNames (juce::TreeViewItem& item)
{
    juce::StringArray names;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        names.add (item.getSubItem (i)->getUniqueName());
    return names;
}

// Returns the first direct child with exactly this unique name, or null, which callers must check.
juce::TreeViewItem* childNamed (juce::TreeViewItem& item, const juce::String& uniqueName)
{
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (item.getSubItem (i)->getUniqueName() == uniqueName)
            return item.getSubItem (i);
    return nullptr;
}

class BrowserFileKinds : public VirodadTest::OpsShellFixture
{
};

TEST_F (BrowserFileKinds, TheSampleFolderListsWhatTheImportFormatsTakeAsSamples)
{
    // Registered before the folder is set below, so the format is known by the time the browser
    // lists the files.
    ASSERT_TRUE (Virodad::ImportExportFormatRegistry::instance().registerImportHandler (std::make_unique<ExtraSampleFormat>()));
    // TemporaryFile only supplies an unused path here; createDirectory makes a folder of it
    // together with Samples inside.
    juce::TemporaryFile folder;
    const auto samples = folder.getFile().getChildFile ("Samples");
    ASSERT_TRUE (samples.createDirectory());
    // Each file holds just "x", so no row can depend on real audio or MIDI content.
    for (const auto* name : {"Kick.wav", "Room.w64", "Groove.mid", "notes.txt", "Take.kelvclip"})
        ASSERT_TRUE (samples.getChildFile (name).replaceWithText ("x"));

    auto& browser = shell->getBrowserPanel();
    browser.setUserSamplesFolder (samples);
    VirodadTest::pumpMessages (5);
    auto* root = browser.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    auto* samplesRoot = childNamed (*root, "samples-root");
    ASSERT_NE (samplesRoot, nullptr);
    // The rows are read only after the folder is opened and messages have been pumped, which gives
    // the listing time to fill.
    samplesRoot->setOpen (true);
    VirodadTest::pumpMessages (5);
    const auto names = childNames (*samplesRoot);
    // Builds a row's unique name, "sample-" followed by the file's full path, so a file of the
    // same name elsewhere cannot match.
    const auto row = [&samples] (const char* name) { return "sample-" + samples.getChildFile (name).getFullPathName(); };
    EXPECT_TRUE (names.contains (row ("Kick.wav"))) << names.joinIntoString (",");
    EXPECT_TRUE (names.contains (row ("Room.w64"))) << "a sample format of the program is not listed: " << names.joinIntoString (",");
    for (const auto* absent : {"Groove.mid", "notes.txt", "Take.kelvclip"})
        EXPECT_FALSE (names.contains (row (absent))) << absent;
}
} // namespace
