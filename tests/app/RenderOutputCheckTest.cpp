#include "app/headless/RenderOutputCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A project whose clips name a few files many times over, as a song of loops
// does: each output is refused or allowed as if every name were checked.
class RenderOutputCheckFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("inputs").withFileExtension ("");
        ASSERT_TRUE (folder.createDirectory());
        project = folder.getChildFile ("song.kelv");
        ASSERT_TRUE (project.replaceWithText ("{}"));
        for (const auto* name : {"a.wav", "b.wav", "c.wav"})
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("RIFF"));
        ASSERT_TRUE (folder.getChildFile ("c.wav").createSymbolicLink (folder.getChildFile ("link.wav"), true));
        ASSERT_EQ (::link (folder.getChildFile ("b.wav").getFullPathName().toRawUTF8(),
                           folder.getChildFile ("hard.wav").getFullPathName().toRawUTF8()),
                   0);
        ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, project;
};

TEST_F (RenderOutputCheckFolder, EachOutputIsRefusedOrAllowedWhateverHowOftenTheInputsAreNamed)
{
    // 700 clips on a.wav, then one each on the rest; "missing.wav" does not exist yet.
    std::vector<juce::File> named (700, folder.getChildFile ("a.wav"));
    for (const auto* name : {"b.wav", "link.wav", "missing.wav", "a.wav"})
        named.push_back (folder.getChildFile (name));
    const Virodad::HeadlessRender::RenderOutputCheck check (project, named);

    const juce::String uses = "The output is a file the project uses: ";
    struct Case
    {
        juce::String output;
        juce::String refusal; // empty: may be written
    };
    const Case cases[] = {
        {"a.wav", uses},
        {"b.wav", uses},
        {"hard.wav", uses}, // another name of b.wav
        {"c.wav", uses},    // what link.wav points to
        {"link.wav", uses},
        {"missing.wav", uses}, // the same path as an input not there yet
        {"out/../a.wav", uses},
        {"song.kelv", "The output is the project file itself: "},
        {"out", "The output is a folder: "},
        {"mix.wav", {}},
        {"out/a.wav", {}},
    };
    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile (c.output);
        const auto expected = c.refusal.isEmpty() ? juce::String() : c.refusal + output.getFullPathName();
        EXPECT_EQ (check.refused (output), expected) << c.output;
    }
}
} // namespace
