#include "Common/StaleTemporaries.h"

#include <gtest/gtest.h>

namespace
{
// A folder like a user's Downloads: the target's leftovers among many other
// files, some of which look like leftovers of other targets or are not files.
class StaleTemporariesFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("stale").withFileExtension ("");
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File make (const juce::String& name, bool old) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("partial"));
        if (old)
        {
            EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (3)));
        }
        return file;
    }

    juce::File folder;
};

TEST_F (StaleTemporariesFolder, OnlyOlderLeftoversOfTheTargetGoAmongManyFiles)
{
    // Glob and case traps in the target's own name: matching is by the exact name.
    const auto target = folder.getChildFile ("Mix [take*?].wav");
    ASSERT_TRUE (target.replaceWithText ("the last good render"));

    struct Case
    {
        juce::String name;
        bool old;
        bool goes;
    };
    const Case cases[] = {
        {"Mix [take*?]_temp1a2b3c4d.wav", true, true},
        {"Mix [take*?]_temp0.wav", true, true},
        {".Mix [take*?].wav.00ff.tmp", true, false}, // a save's leftover: not the render's to remove
        {"Mix [take*?]_temp1a2b3c4d.wav.partial", true, false},
        {"mix [take*?]_temp1a2b3c4d.wav", true, false},
        {"Mix [takeX]_temp1a2b3c4d.wav", true, false},
        {"Mix [take*?]_tempnotes.wav", true, false},
        {"Mix [take*?]_temp1a2b3c4d5.wav", true, false},
        {"Mix [take*?]_temp77.wav", false, false}, // another running render's file
    };
    for (const auto& c : cases)
        make (c.name, c.old);
    for (int i = 0; i < 2000; ++i)
        make ("download " + juce::String (i) + ".wav", i % 2 == 0);

    // Names that match but are not plain files: a folder and a link to a file that is not the target's.
    ASSERT_TRUE (folder.getChildFile ("Mix [take*?]_temp2.wav").createDirectory());
    const auto elsewhere = make ("keep me.wav", true);
    const auto link = folder.getChildFile ("Mix [take*?]_temp3.wav");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    EXPECT_EQ (Virodad::removeStaleTemporaries (target, Virodad::isRenderTemporaryOf), 2);
    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), !c.goes) << c.name;
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Mix [take*?]_temp2.wav").isDirectory());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "download*"),
               2000);

    // The save's own removal takes its leftover and nothing of the render's.
    EXPECT_EQ (Virodad::removeStaleTemporaries (target, Virodad::isSaveTemporaryOf), 1);
    EXPECT_FALSE (folder.getChildFile (".Mix [take*?].wav.00ff.tmp").exists());
    EXPECT_TRUE (folder.getChildFile ("Mix [take*?]_temp77.wav").exists());
}

TEST_F (StaleTemporariesFolder, AMissingFolderRemovesNothing)
{
    EXPECT_EQ (Virodad::removeStaleTemporaries (folder.getChildFile ("gone").getChildFile ("x.wav"),
                                                Virodad::isRenderTemporaryOf),
               0);
}
} // namespace
