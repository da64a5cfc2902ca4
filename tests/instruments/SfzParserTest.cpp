/*
 * Tests the SFZ parser from single values up to whole files with includes. The value readers and
 * splitOpcodes are called on plain text; the other tests write files and read the regions, the
 * sample table and the error back from SfzParser::parseFile. A missing include or a limit reached
 * is logged rather than failing the file, which needs at least one region whose sample exists.
 */
#include "SfzTestFiles.h"
#include "support/CapturingLogger.h"

#include "instruments/SfzParser.h"

#include <gtest/gtest.h>

using VirodadTest::SfzFolder;

namespace
{
struct ParserFixture : ::testing::Test
{
    SfzFolder folder;

    // The content is no audio, which is enough here because the parser looks for the files and
    // doesn't decode them.
    void touch (const juce::String& name) { folder.writeText (name, "x"); }

    // Writes the text and parses it, with no second folder to search for samples. A later call
    // with the same name replaces the file, so a test can parse several texts in turn.
    SfzParser::Result parse (const juce::String& text, const juce::String& name = "inst.sfz")
    {
        return SfzParser::parseFile (folder.writeText (name, text), {});
    }

    juce::String path (const juce::String& relative) { return folder.file (relative).getFullPathName(); }
};
} // namespace

TEST (SfzValueReaders, Notes)
{
    // c4 is 60, so a key is (octave + 1) x 12 plus the step: db3 gives 4 x 12 + 1 = 49, and a c
    // without an octave counts as octave 0 and gives 12. Results are held to 0 to 127, even for
    // octaves too large for an int, and unreadable text gives 0.
    const std::pair<const char*, int> cases[] = {
        {"c4", 60},  {"C4", 60},  {"c-1", 0},  {"a4", 69},  {"db4", 61},   {"c#4", 61}, {"Eb3", 51},
        {"g9", 127}, {"db3", 49}, {"c#3", 49}, {"130", 127}, {"-4", 0},    {"60.5", 60}, {"", 0},
        {"x12", 0},  {"c", 12},   {"b99999999999999", 127}, {"c-99999999999", 0}};
    for (auto& [text, key] : cases)
        EXPECT_EQ (SfzParser::readNote (text), key) << text;
}

TEST (SfzValueReaders, NumbersSaturateAndNeverGoNonFinite)
{
    EXPECT_EQ (SfzParser::readInt ("  -12abc"), -12);
    EXPECT_EQ (SfzParser::readInt ("abc"), 0);
    // Whole numbers out of range stop at the limits of int, while the floats below become 0 when
    // they overflow or spell inf or nan.
    EXPECT_EQ (SfzParser::readInt ("99999999999999999999999"), INT_MAX);
    EXPECT_EQ (SfzParser::readInt ("-99999999999999999999999"), INT_MIN);
    EXPECT_FLOAT_EQ (SfzParser::readFloat ("-6.5dB"), -6.5f);
    EXPECT_FLOAT_EQ (SfzParser::readFloat ("1e2"), 100.0f);
    EXPECT_FLOAT_EQ (SfzParser::readFloat (".5"), 0.5f);
    EXPECT_EQ (SfzParser::readFloat ("1e999"), 0.0f);
    EXPECT_EQ (SfzParser::readFloat ("inf"), 0.0f);
    EXPECT_EQ (SfzParser::readFloat ("nan"), 0.0f);
    EXPECT_EQ (SfzParser::readFloat ("0x10"), 0.0f);
}

TEST (SfzValueReaders, OpcodeSplitting)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A value runs on to the next name with an equals sign, so blanks inside a file name survive.
    EXPECT_EQ (SfzParser::splitOpcodes ("sample=Grand Piano C4.wav lokey=60"),
               (Pairs {{"sample", "Grand Piano C4.wav"}, {"lokey", "60"}}));
    EXPECT_EQ (SfzParser::splitOpcodes ("lokey = 60"), Pairs {});
    EXPECT_EQ (SfzParser::splitOpcodes ("lokey= hikey=64"), (Pairs {{"lokey", ""}, {"hikey", "64"}}));
    // The first equals sign splits; a later one belongs to the value.
    EXPECT_EQ (SfzParser::splitOpcodes ("a=x=y  b=2"), (Pairs {{"a", "x=y"}, {"b", "2"}}));
    EXPECT_EQ (SfzParser::splitOpcodes ("junk <region> tune=5"), (Pairs {{"tune", "5"}}));
}

TEST_F (ParserFixture, RegionsDefaultsAndKeys)
{
    touch ("a.wav");
    // The second group header does not reset what the first one set, so volume -6 still reaches
    // region 1. Its lokey of 40 is replaced by key=db3, which sets the low key, the high key and
    // the key centre to 49 at once.
    auto r = parse ("<group> volume=-6 lokey=40 group_label=Kick tune=30\n"
                    "<region> sample=a.wav\n"
                    "<group>\n"
                    "<region> sample=a.wav key=db3 group_label=Snare\n"
                    "<region> lovel=10 hivel=20\n" // no sample: dropped
                    "<region> sample=a.wav hikey=130 lokey=-4 trigger=release rt_decay=3 loop_mode=one_shot\n");
    ASSERT_TRUE (r.ok()) << r.error;
    ASSERT_EQ (r.regions.size(), 3u);
    EXPECT_EQ (r.regions[0].volume, -6.0f);
    EXPECT_EQ (r.regions[0].lokey, 40);
    EXPECT_EQ (r.regions[0].group_label, "Kick");
    EXPECT_EQ (r.regions[0].tune, 0.0f); // tune in a group is ignored
    EXPECT_EQ (r.regions[0].ampeg_release, 0.2f);
    EXPECT_EQ (r.regions[1].volume, -6.0f); // carried by the defaults record
    EXPECT_EQ (r.regions[1].lokey, 49);
    EXPECT_EQ (r.regions[1].hikey, 49);
    EXPECT_EQ (r.regions[1].pitch_keycenter, 49);
    EXPECT_EQ (r.regions[1].group_label, ""); // ignored after <region>
    EXPECT_EQ (r.regions[2].lokey, 0);
    EXPECT_EQ (r.regions[2].hikey, 127);
    EXPECT_EQ (r.regions[2].trigger, "release");
    EXPECT_EQ (r.regions[2].rt_decay, 3.0f);
    EXPECT_EQ (r.regions[2].loop_mode, "one_shot");
    EXPECT_EQ (r.samplePaths.size(), 1);
    for (auto& reg : r.regions)
        EXPECT_EQ (reg.sampleIndex, 0);
}

TEST_F (ParserFixture, TwoHeadersOnOneLineAndComments)
{
    touch ("a.wav");
    touch ("b.wav");
    // Two headers on one line make a single region, and the later sample wins. On the next line
    // the comment is cut together with the blank before it, or both would end up in the file name.
    auto r = parse ("<region> sample=a.wav <region> sample=b.wav\n"
                    "<region> sample=a.wav // the first one\n");
    ASSERT_TRUE (r.ok()) << r.error;
    ASSERT_EQ (r.regions.size(), 2u);
    EXPECT_EQ (r.regions[0].sample, path ("b.wav"));
    EXPECT_EQ (r.regions[1].sample, path ("a.wav"));
}

TEST_F (ParserFixture, DefinesAndDefaultPath)
{
    touch ("Strings/long.wav");
    touch ("sub/deep/x.wav");
    // $DIR\long.wav becomes Strings/long.wav, with the backslash turned. The default path counts
    // from its own line on, so the third region becomes sub/ + deep/x.wav. The last one is found
    // nowhere and keeps its path without sub/ in front.
    auto r = parse ("#define $DIR Strings\n"
                    "#define $A deep\n"
                    "<region> sample=$DIR\\long.wav\n"
                    "<region> sample=$NOPE.wav\n"
                    "<control> default_path=sub\\\n"
                    "<region> sample=$A/x.wav\n"
                    "<region> sample=$AB/x.wav\n");
    ASSERT_TRUE (r.ok()) << r.error;
    ASSERT_EQ (r.regions.size(), 4u);
    EXPECT_EQ (r.regions[0].sample, path ("Strings/long.wav"));
    EXPECT_EQ (r.regions[1].sample, path ("$NOPE.wav"));
    EXPECT_EQ (r.regions[2].sample, path ("sub/deep/x.wav"));
    EXPECT_EQ (r.regions[3].sample, path ("$AB/x.wav")); // longest run: $AB is not $A
}

TEST_F (ParserFixture, SamePathSharesOneTableEntry)
{
    touch ("a.wav");
    // Both spellings come down to one full path, so they share an entry.
    auto r = parse ("<region> sample=a.wav\n<region> sample=.\\a.wav\n");
    ASSERT_TRUE (r.ok());
    EXPECT_EQ (r.samplePaths.size(), 1);
}

TEST_F (ParserFixture, Failures)
{
    EXPECT_EQ (SfzParser::parseFile (folder.file ("none.sfz"), {}).error, "SFZ file not found.");
    EXPECT_EQ (SfzParser::parseFile (folder.root, {}).error, "SFZ file not found.");
    EXPECT_EQ (parse ("<group> volume=3\n").error, "No <region> entries found in SFZ.");
    // With no sample found at all, the regions are dropped and the error names the first missing
    // path. One existing sample is enough for success, and the missing one keeps its place in the
    // table.
    auto missing = parse ("<region> sample=gone1.wav\n<region> sample=gone2.wav\n");
    EXPECT_TRUE (missing.error.startsWith ("All SFZ samples are missing. First missing: " + path ("gone1.wav")));
    EXPECT_TRUE (missing.regions.empty());
    touch ("here.wav");
    auto some = parse ("<region> sample=gone1.wav\n<region> sample=here.wav\n");
    EXPECT_TRUE (some.ok());
    EXPECT_EQ (some.samplePaths.size(), 2);
}

TEST_F (ParserFixture, NonAsciiBytesBecomeBlanks)
{
    touch ("caf  .wav");
    // The accented letter is two bytes in UTF-8 and each becomes a blank, hence the two blanks in
    // the file name.
    auto r = parse (juce::String::fromUTF8 ("<region> sample=caf\xc3\xa9.wav\n"));
    ASSERT_TRUE (r.ok()) << r.error;
    EXPECT_EQ (r.regions[0].sample, path ("caf  .wav"));
}

TEST_F (ParserFixture, SurvivesHostileBytes)
{
    touch ("a.wav");
    std::string junk = "<region sample=a.wav\n<<<>>>\n<region>\xff\xfe\x80 sample=a.wav lokey=999999999999999999999 "
                       "volume=1e400 tune=-1e999\n#define\n#define $X\n#include\n\r\r\n<region> sample=\n";
    // The zero byte is appended by itself, since one inside the literal would end the string
    // there.
    junk.push_back ('\0');
    junk += "<region> sample=a.wav hikey=c#";
    // A blank at each seventh place breaks the bytes into words. 7 and 256 share no factor, so the
    // run still covers all 256 byte values.
    for (int i = 0; i < 200000; ++i)
        junk.push_back (i % 7 == 0 ? ' ' : (char)(i & 0xff));
    folder.writeBytes ("hostile.sfz", junk.data(), junk.size());
    auto r = SfzParser::parseFile (folder.file ("hostile.sfz"), {});
    ASSERT_TRUE (r.ok()) << r.error;
    ASSERT_GE (r.regions.size(), 1u);
    // The overlong key saturates first and is then held at 127; 1e400 and -1e999 overflow to 0.
    EXPECT_EQ (r.regions[0].lokey, 127);
    EXPECT_EQ (r.regions[0].volume, 0.0f);
    EXPECT_EQ (r.regions[0].tune, 0.0f);
}

TEST_F (ParserFixture, ExponentialDefinesAreCut)
{
    touch ("a.wav");
    juce::String text = "#define $A xx\n";
    // Each line doubles the value, so 40 of them would turn 2 characters into 2 to the power 41,
    // about two million million. The region with a.wav keeps the parse successful.
    for (int i = 0; i < 40; ++i)
        text << "#define $A $A$A\n";
    text << "<region> sample=a.wav\n<region> sample=$A\n";
    VirodadTest::CapturingLogger log;
    auto r = parse (text);
    ASSERT_TRUE (r.ok());
    EXPECT_FALSE (log.linesContaining ("variable expansion cut").isEmpty());
}

TEST_F (ParserFixture, IncludesNestAndRecursionIsCut)
{
    touch ("a.wav");
    touch ("b.wav");
    folder.writeText ("parts/keys.sfz", "<region> sample=b.wav lokey=10\n");
    VirodadTest::CapturingLogger log;
    // $P is replaced inside the include's path too, and the file that isn't there is logged and
    // passed over.
    auto r = parse ("#define $P parts\n<region> sample=a.wav\n#include \"$P/keys.sfz\"\n#include \"missing.sfz\"\n");
    ASSERT_TRUE (r.ok()) << r.error;
    ASSERT_EQ (r.regions.size(), 2u);
    EXPECT_EQ (r.regions[1].lokey, 10);
    EXPECT_EQ (r.regions[1].sample, path ("b.wav")); // sample paths stay relative to the main file
    EXPECT_FALSE (log.linesContaining ("#include file not readable").isEmpty());

    // A chain of distinct files, each including the next, stops at the depth limit.
    for (int i = 0; i < SfzParser::maxIncludeDepth + 4; ++i)
        folder.writeText ("deep" + juce::String (i) + ".sfz",
                          "#include \"deep" + juce::String (i + 1) + ".sfz\"\n<region> sample=a.wav\n");
    auto deep = SfzParser::parseFile (folder.file ("deep0.sfz"), {});
    ASSERT_TRUE (deep.ok());
    // deep0 is level 0, so its region is added to those of the maxIncludeDepth levels below it.
    EXPECT_EQ (deep.regions.size(), (size_t)SfzParser::maxIncludeDepth + 1);
    EXPECT_EQ (log.linesContaining ("nesting deeper than").size(), 1);

    // Four includes of the next file per file would be 4^8 files by the depth limit alone.
    for (int i = 0; i <= SfzParser::maxIncludeDepth; ++i)
    {
        const auto next = "#include \"fan" + juce::String (i + 1) + ".sfz\"\n";
        folder.writeText ("fan" + juce::String (i) + ".sfz", "<region> sample=a.wav\n" + next + next + next + next);
    }
    auto fan = SfzParser::parseFile (folder.file ("fan0.sfz"), {});
    ASSERT_TRUE (fan.ok());
    // The main file isn't counted among the included ones, hence the + 1. Reaching the limit is
    // logged once, however many includes are then skipped.
    EXPECT_EQ (fan.regions.size(), (size_t)SfzParser::maxIncludedFiles + 1);
    EXPECT_EQ (log.linesContaining ("included files").size(), 1);
}

// A file that includes itself, directly or through another, has no end: the
// include that would read it again is skipped, so its regions are there once
// rather than once per nesting level (stacked voices on every note), and a
// file including itself a few times over is read once, not hundreds of times.
TEST_F (ParserFixture, IncludeCyclesAreSkipped)
{
    touch ("a.wav");
    touch ("b.wav");
    folder.writeText ("loop.sfz", "#include \"loop.sfz\"\n<region> sample=a.wav\n");
    folder.writeText ("ping.sfz", "<region> sample=a.wav\n#include \"pong.sfz\"\n");
    folder.writeText ("pong.sfz", "<region> sample=b.wav\n#include \"ping.sfz\"\n");
    folder.writeText ("fan.sfz", "<region> sample=a.wav\n#include \"fan.sfz\"\n#include \"fan.sfz\"\n"
                                 "#include \"fan.sfz\"\n#include \"fan.sfz\"\n");
    folder.writeText ("leaf.sfz", "<region> sample=b.wav\n");
    folder.writeText ("twice.sfz", "#include \"leaf.sfz\"\n#include \"leaf.sfz\"\n");
    VirodadTest::CapturingLogger log;

    const std::pair<const char*, size_t> cases[] = {{"loop.sfz", 1}, {"ping.sfz", 2}, {"fan.sfz", 1},
                                                    // the same file twice, not inside itself, is no cycle
                                                    {"twice.sfz", 2}};
    for (const auto& [name, regions] : cases)
    {
        auto r = SfzParser::parseFile (folder.file (name), {});
        ASSERT_TRUE (r.ok()) << name;
        EXPECT_EQ (r.regions.size(), regions) << name;
    }
    // One skipped include for loop, one for ping, when pong asks for it again, four for fan and
    // none for twice.
    EXPECT_EQ (log.linesContaining ("includes itself").size(), 1 + 1 + 4);
    // The cycle check has to act by itself, before the depth or the file limit would end the loop.
    EXPECT_TRUE (log.linesContaining ("nesting deeper than").isEmpty());
    EXPECT_TRUE (log.linesContaining ("included files").isEmpty());
}

TEST_F (ParserFixture, SamplesRootIsSearched)
{
    SfzFolder other;
    other.writeText ("lib/x.wav", "x");
    // There is no lib/x.wav beside this file, so the default path is tried below the second folder
    // as well: other.root + lib/ + x.wav.
    folder.writeText ("inst.sfz", "<control> default_path=lib/\n<region> sample=x.wav\n");
    auto r = SfzParser::parseFile (folder.file ("inst.sfz"), other.root);
    ASSERT_TRUE (r.ok()) << r.error;
    EXPECT_EQ (r.regions[0].sample, other.file ("lib/x.wav").getFullPathName());
}
