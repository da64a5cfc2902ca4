#include "app/ManualScreenshots.h"

#include <gtest/gtest.h>

namespace
{
TEST (ManualScreenshots, OutsideARepositoryNothingIsWritten)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.getChildFile ("a/b").createDirectory();
    EXPECT_EQ (Virodad::findRepositoryRoot (folder.getChildFile ("a/b")), juce::File());

    // The documented layout is found from a file two folders below it.
    folder.getChildFile ("Documentation/embedded/DAW_USER_MANUAL.md").create();
    folder.getChildFile ("Source/Virodad/CMakeLists.txt").create();
    folder.getChildFile ("a/b/x.txt").create();
    EXPECT_EQ (Virodad::findRepositoryRoot (folder.getChildFile ("a/b/x.txt")), folder);

    const auto result = Virodad::exportManualScreenshots (folder);
    EXPECT_EQ (result.repositoryRoot, folder);
    EXPECT_EQ (result.saved + result.failed, 13 + 30 + 9);
    EXPECT_TRUE (folder.getChildFile ("Documentation/images/virodad/effects").isDirectory());
    // No panel class is part of this build yet: each entry is one failure with its key.
    EXPECT_EQ (result.failed, 52);
    EXPECT_EQ (result.errors[0], "instrument/piano: component creation failed");
    EXPECT_TRUE (result.errors.contains ("midi-effect/midi_scale_chord: component creation failed"));
    folder.deleteRecursively();

    EXPECT_FALSE (Virodad::writePngFile ({}, folder.getChildFile ("x.png")));
}
} // namespace
