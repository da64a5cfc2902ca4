/*
 * Builds throwaway voice banks on disk and checks which folder findSingerVoiceRoot() picks, what
 * probeSingerVoice() reports about a folder, and which vocoder name is read from YAML text. The
 * fixture gives each of its tests a fresh tree with an app/Resources folder, which the tests fill
 * with one-letter placeholder files and, where needed, a real YAML text. Search and probe are
 * separate steps: the search returns a path even when nothing exists there, and the probe turns
 * that path into a verdict. The environment variable and the working folder belong to the whole
 * process, so they are reset around the tests that change them.
 */
#include "ml/singer/SingerVoiceBank.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// A resources folder inside a fresh temporary tree, with banks made to order.
struct VoiceTree : ::testing::Test
{
    // Supplies a unique path only; SetUp() turns that path into a folder by creating the Resources
    // folder below it.
    juce::TemporaryFile tree{"", juce::TemporaryFile::useHiddenFile};
    juce::File base, resources;

    // A value inherited from the caller's shell would win over the tree, so the variable is
    // cleared before the test as well as after it.
    void SetUp() override
    {
        ::unsetenv ("VIRODAD_TIGER_VOICE_ROOT");
        base = tree.getFile();
        resources = base.getChildFile ("app").getChildFile ("Resources");
        ASSERT_TRUE (resources.createDirectory());
    }
    // Members are destroyed after TearDown(), and TemporaryFile cannot delete a folder that still
    // has content, so the tree has to go first.
    void TearDown() override
    {
        ::unsetenv ("VIRODAD_TIGER_VOICE_ROOT");
        base.deleteRecursively();
    }

    static void touch (const juce::File& root, const juce::String& relative, const juce::String& content = "x")
    {
        auto f = root.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (content);
    }

    // Entries in skip must equal one of the listed paths exactly; a misspelt one leaves the file
    // in place. The duration model gets a .txt phoneme list and the pitch model a .json one, so a
    // complete bank covers both accepted endings.
    static void completeBank (const juce::File& root, juce::StringArray skip = {})
    {
        for (const auto* p : {"dsdur/files/linguistic.onnx", "dsdur/files/dur.onnx", "dspitch/files/linguistic.onnx",
                              "dspitch/files/pitch.onnx", "dsacoustic/acoustic.onnx", "dsdur/files/phonemes.txt",
                              "dspitch/files/phonemes.json", "dsvocoder/tgm_hifigan.onnx", "dsacoustic/tiger_glam.emb",
                              "dsacoustic/tiger_disco.emb"})
            if (! skip.contains (p))
                touch (root, p);
    }
};
} // namespace

TEST_F (VoiceTree, EnvironmentRootWinsAndIsResolvedAgainstTheWorkingFolder)
{
    // The checks below are EXPECT, not ASSERT, so a failure still reaches the line that restores
    // the folder before TearDown() deletes the tree.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    base.setAsCurrentWorkingDirectory();
    ::setenv ("VIRODAD_TIGER_VOICE_ROOT", "banks/mine", 1);
    EXPECT_EQ (findSingerVoiceRoot (resources), base.getChildFile ("banks/mine"));
    ::setenv ("VIRODAD_TIGER_VOICE_ROOT", "/abs/voice", 1);
    EXPECT_EQ (findSingerVoiceRoot (resources), juce::File ("/abs/voice"));
    ::setenv ("VIRODAD_TIGER_VOICE_ROOT", "   ", 1);
    // A value of blanks counts as unset, and the search falls back to its first candidate.
    EXPECT_EQ (findSingerVoiceRoot (resources), resources.getChildFile ("ai_singer/TIGER_DS_v110"));
    previous.setAsCurrentWorkingDirectory();
}

// The empty TIGER_DS_v110 folder ranks earlier but has no acoustic model, so the later TIGER_voice
// folder wins. A single pass that accepted the first existing folder would pick the wrong one.
TEST_F (VoiceTree, AcousticModelPassRunsOverAllCandidatesBeforeTheFolderPass)
{
    resources.getChildFile ("ai_singer/TIGER_DS_v110").createDirectory();
    touch (resources.getChildFile ("ai_singer/english/TIGER_voice"), "dsacoustic/acoustic.onnx");
    EXPECT_EQ (findSingerVoiceRoot (resources), resources.getChildFile ("ai_singer/english/TIGER_voice"));

    // Siblings of the resources folder are candidates too; with no acoustic model, the first folder wins.
    resources.getChildFile ("ai_singer/english/TIGER_voice").deleteRecursively();
    resources.getChildFile ("ai_singer/TIGER_DS_v110").deleteRecursively();
    // Both siblings are empty folders, so candidate order alone decides between them.
    resources.getSiblingFile ("TIGER_voice_v106").createDirectory();
    resources.getSiblingFile ("ai_singer/TIGER_DS_v110").createDirectory();
    EXPECT_EQ (findSingerVoiceRoot (resources), resources.getSiblingFile ("TIGER_voice_v106"));
}

// The returned path does not exist, yet the probe still carries it in voiceRoot. The list of
// missing files stays empty because the verdict is about the folder, not its contents.
TEST_F (VoiceTree, NoCandidateGivesTheFirstAndFolderNotFound)
{
    const auto root = findSingerVoiceRoot (resources);
    EXPECT_EQ (root, resources.getChildFile ("ai_singer").getChildFile ("TIGER_DS_v110"));
    const auto probe = probeSingerVoice (root);
    EXPECT_FALSE (probe.available);
    EXPECT_EQ (probe.status, "Singer unavailable: TG voice folder not found.");
    EXPECT_EQ (probe.voiceRoot, root.getFullPathName());
    EXPECT_TRUE (probe.missingFiles.isEmpty());
}

TEST_F (VoiceTree, ProbeVerdicts)
{
    // One bank layout and the full verdict expected for it. Both missing and subbanks are compared
    // in order, so a changed order fails too.
    struct Case
    {
        const char* name;
        juce::StringArray skip;
        juce::String vocoderYaml; // empty: none written
        juce::StringArray extraFiles;
        bool available;
        const char* status;
        juce::StringArray missing, subbanks;
    };
    // A status names the first missing file and adds ", ..." when there are more. In the first
    // YAML case the comment and the blank model entry are passed over, the indented custom.onnx is
    // trimmed and taken, and other.onnx comes too late. The name from the YAML replaces the
    // default, so the tgm_hifigan.onnx that is present does not help.
    const Case cases[] = {
        {"complete", {}, {}, {}, true, "Singer available", {}, {"tiger_disco", "tiger_glam"}},
        {"duration model and two more",
         {"dsdur/files/dur.onnx", "dsdur/files/phonemes.txt", "dsvocoder/tgm_hifigan.onnx"},
         {},
         {},
         false,
         "Singer unavailable: missing voice files (dsdur/files/dur.onnx, ...).",
         {"dsdur/files/dur.onnx", "dsdur/files/phonemes.(txt|json)", "dsvocoder/tgm_hifigan.onnx"},
         {}},
        {"one missing", {"dspitch/files/phonemes.json"}, {}, {}, false,
         "Singer unavailable: missing voice files (dspitch/files/phonemes.(txt|json)).",
         {"dspitch/files/phonemes.(txt|json)"}, {}},
        {"yaml names a missing vocoder", {}, "# vocoder\nmodel:   \n  model: custom.onnx  \nmodel: other.onnx\n", {}, false,
         "Singer unavailable: missing voice files (dsvocoder/custom.onnx).", {"dsvocoder/custom.onnx"}, {}},
        {"yaml names a present vocoder", {"dsvocoder/tgm_hifigan.onnx"}, "model: custom.onnx\n", {"dsvocoder/custom.onnx"},
         true, "Singer available", {}, {"tiger_disco", "tiger_glam"}},
        {"second vocoder name", {"dsvocoder/tgm_hifigan.onnx"}, {}, {"dsvocoder/tgm_hifigan_v110.onnx"}, true,
         "Singer available", {}, {"tiger_disco", "tiger_glam"}},
        {"no known embeddings", {"dsacoustic/tiger_glam.emb", "dsacoustic/tiger_disco.emb"}, {},
         {"dsacoustic/tiger_other.emb", "dsacoustic/TIGER_FRESH.emb"}, false,
         "Singer unavailable: no TG subbank embeddings found.", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases share this folder, so it is wiped each time; otherwise a vocoder.yaml from one
        // case would steer the next.
        const auto root = resources.getChildFile ("ai_singer/TIGER_DS_v110");
        root.deleteRecursively();
        completeBank (root, c.skip);
        if (c.vocoderYaml.isNotEmpty())
            touch (root, "dsvocoder/vocoder.yaml", c.vocoderYaml);
        for (const auto& f : c.extraFiles)
            touch (root, f);
        const auto probe = probeSingerVoice (root);
        EXPECT_EQ (probe.available, c.available);
        EXPECT_EQ (probe.status, c.status);
        EXPECT_EQ (probe.missingFiles, c.missing);
        // Expected empty whenever files are missing, even though the embeddings are on disk in
        // those cases.
        EXPECT_EQ (probe.subbanks, c.subbanks);
        EXPECT_TRUE (probe.resourcesDirectory.isEmpty());
    }
}

TEST (SingerVocoder, YamlLines)
{
    EXPECT_EQ (vocoderModelFromYaml ("name: x\nmodel: a.onnx\nmodel: b.onnx"), juce::String ("a.onnx"));
    // Windows line ends must not stick to the value, and a folder in the name is kept.
    EXPECT_EQ (vocoderModelFromYaml ("model:\r\nmodel: sub/c.onnx\r\n"), juce::String ("sub/c.onnx"));
    // The key has to be exactly "model", and a commented line does not count.
    EXPECT_FALSE (vocoderModelFromYaml ("models: a\n# model: b").has_value());
    // Overlong forms in the name: each malformed byte is a replacement character, nothing overruns.
    const char overlong[] = "n:\xc0\x8bgm\n  model: \xc0\x8bnal\xc0\x8b\n";
    // When editing the bytes, mind that a hex escape swallows every hex digit after it; the
    // letters g and n that follow here end it.
    const auto named = vocoderModelFromYaml (juce::String (juce::CharPointer_UTF8 (overlong)));
    ASSERT_TRUE (named.has_value());
    EXPECT_TRUE (named->containsChar (0xfffd));
    EXPECT_EQ (named->trim(), *named);
    // A bank that does not exist still yields the default name.
    EXPECT_EQ (findSingerVocoderModel (juce::File ("/nonexistent/bank")), "dsvocoder/tgm_hifigan.onnx");
    EXPECT_EQ (singerSubbanks().size(), 7u);
    EXPECT_STREQ (singerSubbanks()[6].displayName, "Royal");
}
