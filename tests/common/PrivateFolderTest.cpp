/*
 * Two requests with the same name must give two different folders, and the folder's permissions
 * must be exactly read, write and enter for its owner.
 */
#include "Common/PrivateFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Virodad;

TEST (PrivateFolder, FreshAndOwnerOnly)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto a = makeFreshPrivateFolder (temporary, "bootstrap");
    const auto b = makeFreshPrivateFolder (temporary, "bootstrap");
    ASSERT_TRUE (a.isDirectory());
    EXPECT_NE (a, b);
    struct stat info{};
    ASSERT_EQ (::stat (a.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    a.deleteRecursively();
    b.deleteRecursively();
}
