#include "scanner/ArchitectureCheck.h"
#include "scanner/BinaryFixtures.h"

#include <gtest/gtest.h>

using namespace Zurozuvu;

namespace
{
class ArchitectureCheckTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File root() const { return folder.getFile(); }
    void SetUp() override { root().createDirectory(); }
    void TearDown() override { root().deleteRecursively(); }
};

TEST_F (ArchitectureCheckTest, PeMachineNamesAndBrokenHeaders)
{
    const struct
    {
        std::uint16_t machine;
        const char* name;
    } cases[] = {{0x014c, "x86"}, {0x01c4, "ARM"}, {0x8664, "x64"}, {0xaa64, "ARM64"}, {0x0200, "Unknown"}};
    for (const auto& c : cases)
    {
        const auto file = root().getChildFile ("p.dll");
        VirodadTest::writePeFile (file, c.machine);
        EXPECT_EQ (readPeMachine (file), c.name);
    }

    const auto text = root().getChildFile ("t.vst3");
    text.replaceWithText ("MZ but nothing after");
    EXPECT_EQ (readPeMachine (text), "Not PE");
    EXPECT_EQ (readPeMachine (root().getChildFile ("missing.dll")), "");
}

TEST_F (ArchitectureCheckTest, ElfMachineNames)
{
    const auto file = root().getChildFile ("a.so");
    VirodadTest::writeElfFile (file, 0xb7);
    EXPECT_EQ (readElfMachine (file), "ARM64");
    VirodadTest::writeElfFile (file, 0x3e);
    EXPECT_EQ (readElfMachine (file), "x64");
    VirodadTest::writeElfFile (file, 0x03, false);
    EXPECT_EQ (readElfMachine (file), "x86");
    file.replaceWithText ("plain text");
    EXPECT_EQ (readElfMachine (file), "Not ELF");
}

TEST_F (ArchitectureCheckTest, VerdictsOfFilesAndBundles)
{
    using Kind = ArchitectureVerdict::Kind;
    const auto arm = root().getChildFile ("arm.clap");
    VirodadTest::writeElfFile (arm, 0xb7);
    auto v = checkArchitectureCompatibility (arm, "x64");
    EXPECT_EQ (v.kind, Kind::incompatible);
    EXPECT_EQ (v.reason, "built for ARM64, this app is x64");

    const auto win32 = root().getChildFile ("old.vst3");
    VirodadTest::writePeFile (win32, 0x014c);
    v = checkArchitectureCompatibility (win32, "x64");
    EXPECT_EQ (v.kind, Kind::incompatible);
    EXPECT_EQ (v.reason, "built for Windows x86, this app is x64");

    // A bundle with a binary for this processor among others is compatible.
    const auto multi = root().getChildFile ("Multi.vst3");
    VirodadTest::writeElfFile (multi.getChildFile ("Contents/aarch64-linux/Multi.so"), 0xb7);
    VirodadTest::writeElfFile (multi.getChildFile ("Contents/x86_64-linux/Multi.so"), 0x3e);
    EXPECT_EQ (checkArchitectureCompatibility (multi, "x64").kind, Kind::compatible);

    const auto mac = root().getChildFile ("Mac.vst3");
    mac.getChildFile ("Contents/MacOS").createDirectory();
    v = checkArchitectureCompatibility (mac, "x64");
    EXPECT_EQ (v.kind, Kind::incompatible);
    EXPECT_EQ (v.reason, "built for macOS only");

    // A Linux folder beside the macOS one: the bundle may serve this platform, so it is tried.
    const auto both = root().getChildFile ("Both.vst3");
    both.getChildFile ("Contents/MacOS").createDirectory();
    both.getChildFile ("Contents/x86_64-linux").createDirectory();
    EXPECT_EQ (checkArchitectureCompatibility (both, "x64").kind, Kind::undecided);

    const auto text = root().getChildFile ("text.vst3");
    text.replaceWithText ("not a plug-in");
    EXPECT_EQ (checkArchitectureCompatibility (text, "x64").kind, Kind::undecided);
}

TEST_F (ArchitectureCheckTest, TrialLoadOfATextFileIsABadFormat)
{
    const auto text = root().getChildFile ("text.vst3");
    text.replaceWithText ("not a plug-in at all, just some words that fill more than an ELF header would");
    const auto trial = preloadVst3Binary (text);
    EXPECT_TRUE (trial.badExecutableFormat);
    EXPECT_TRUE (trial.loadError.startsWith ("it is not a Linux binary for this CPU (")) << trial.loadError;
}

TEST (LoadErrorText, LoaderMessagesBecomeSentences)
{
    const struct
    {
        const char* loader;
        const char* expected;
        bool badFormat;
    } cases[] = {
        {"libfoo.so.3: cannot open shared object file: No such file or directory",
         "a library it depends on is missing - reinstalling the plugin usually fixes this (libfoo.so.3: cannot open "
         "shared object file: No such file or directory)",
         false},
        {"/p/x.so: undefined symbol: foo_v2",
         "a library it depends on is the wrong version - reinstalling or updating the plugin usually fixes this "
         "(/p/x.so: undefined symbol: foo_v2)",
         false},
        {"/p/x.so: wrong ELF class: ELFCLASS32", "it is not a Linux binary for this CPU (/p/x.so: wrong ELF class: ELFCLASS32)",
         true},
        {"/p/x.so: failed to map segment from shared object",
         "the system could not load it (/p/x.so: failed to map segment from shared object)", false},
    };
    for (const auto& c : cases)
    {
        bool badFormat = !c.badFormat;
        EXPECT_EQ (describeLoadError (c.loader, badFormat), c.expected);
        EXPECT_EQ (badFormat, c.badFormat) << c.loader;
    }
}

TEST (LoadErrorText, ArchitectureErrorsAreRecognisedInAnyCase)
{
    EXPECT_TRUE (isArchitectureError ("Error 0xC000007B while loading"));
    EXPECT_TRUE (isArchitectureError ("Wrong Arch"));
    EXPECT_TRUE (isArchitectureError ("x.so: wrong ELF class: ELFCLASS32"));
    EXPECT_FALSE (isArchitectureError ("Failed to instantiate plugin"));
}
} // namespace
