#include "OpsShellFixture.h"

#include <gtest/gtest.h>

// A plug-in file the user browsed to: what is not there or holds no plug-in
// is said on the status line and changes nothing; a plug-in file replaces
// the track's instrument as one step.
namespace
{
class PluginFileLoad : public VirodadTest::OpsShellFixture
{
protected:
    juce::TemporaryFile folder;

    juce::File make (const juce::String& name)
    {
        folder.getFile().createDirectory();
        auto f = folder.getFile().getChildFile (name);
        f.replaceWithText ("not a plug-in");
        return f;
    }
};

TEST_F (PluginFileLoad, MissingAndForeignFilesAreRefusedAndAPluginFileReplacesTheInstrument)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    const auto steps = store.getUndoLabels().size();

    struct Case
    {
        juce::String path, status;
    };
    const auto text = make ("notes.txt").getFullPathName();
    const auto missing = folder.getFile().getChildFile ("Gone.vst3").getFullPathName();
    for (const auto& c : {Case{missing, "Plugin not found: " + missing}, Case{{}, "Plugin not found: "},
                          Case{text, "No plugin found in: " + text}})
    {
        shell->loadPluginFromFile (c.path, true, 0, track, 0);
        EXPECT_EQ (shell->getStatusLabel().getText(), c.status);
        EXPECT_EQ (store.getUndoLabels().size(), steps) << c.path;
    }

    const auto plugin = make ("Fake.vst3").getFullPathName();
    shell->loadPluginFromFile (plugin, true, 0, track, 0);
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace instrument");
    EXPECT_EQ (store.getState().tracks[(size_t) track].instrumentPluginPath, plugin);
}
} // namespace
