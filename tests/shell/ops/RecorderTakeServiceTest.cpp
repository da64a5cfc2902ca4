/*
 * Checks how the take service turns a recorder's in-memory take into a file in the samples folder
 * and reports the new state. A pass is given a visitor that names each recorder with its track and
 * slot; the service saves an unsaved take, then pushes the state through one callback or a failure
 * text through another. The tests collect both in local lists and compare them after one or more
 * passes.
 */
#include "shell/ops/RecorderTakeService.h"

#include <gtest/gtest.h>

namespace
{
// One call of the state callback: where the recorder sits and the state it should now have.
struct Pushed
{
    int track, slot;
    juce::var state;
};

// A recorder holding a 2-block take of a ramp, captured as the audio thread would.
void record (RecorderEffectProcessor& recorder, float level = 0.5f)
{
    // Two blocks of 64 frames give 128 frames, rising from 0 to level * 127 / 128, about 0.496 at
    // the default level.
    recorder.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (recorder.startRecording());
    juce::AudioBuffer<float> block (2, 64);
    for (int b = 0; b < 2; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                block.setSample (c, i, level * (float) (b * 64 + i) / 128.0f);
        recorder.processBlock (block);
    }
    recorder.stopRecording();
}
} // namespace

TEST (RecorderTakeService, AnUnsavedTakeIsWrittenIntoTheSamplesFolder)
{
    juce::TemporaryFile folder;
    std::vector<Pushed> pushed;
    int told = 0;
    Virodad::RecorderTakeService service ({[&] { return folder.getFile(); }, [] { return 24; },
                                           [&] (int t, int s, const juce::var& v) { pushed.push_back ({t, s, v}); },
                                           [&] (const juce::String&) { ++told; }});
    RecorderEffectProcessor recorder;
    record (recorder);
    ASSERT_TRUE (recorder.isTakeUnsaved());
    // Stands in for the shell's periodic pass, with a single recorder on track 3, slot 1.
    const auto pass = [&] { service.service ([&] (const Virodad::RecorderVisitor& visit) { visit (recorder, 3, 1); }); };
    pass();
    ASSERT_EQ (pushed.size(), 1u);
    EXPECT_EQ (pushed[0].track, 3);
    EXPECT_EQ (pushed[0].slot, 1);
    const juce::File written (pushed[0].state["sampleFilePath"].toString());
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.isAChildOf (folder.getFile()));
    // "<name>_r<n>.wav", n from the counter all of the project's written files share.
    EXPECT_TRUE (written.getFileName().startsWith ("Take_r")) << written.getFileName();
    // Reads the counter from a file name: "Take_r7.wav" gives 7. The last "_r" is used, so a name
    // that contains one itself still works.
    const auto numberOf = [] (const juce::File& f) { return f.getFileNameWithoutExtension().fromLastOccurrenceOf ("_r", false, false).getLargeIntValue(); };
    EXPECT_GT (numberOf (written), 0);
    EXPECT_FALSE (recorder.isTakeUnsaved());
    // A saved take must not be written or pushed again, as the pass runs over and over.
    pass();
    EXPECT_EQ (pushed.size(), 1u) << "nothing left to do";
    EXPECT_EQ (told, 0);
    // The slash would act as a path separator, so it is dropped from the name. The number comes
    // from the same counter as the written take.
    const auto stream = service.makeTakeStreamTarget ("a/b").file;
    EXPECT_TRUE (stream.getFileName().startsWith ("ab_r")) << "a legal file name";
    EXPECT_GT (numberOf (stream), numberOf (written)) << "the counter grows";
    folder.getFile().deleteRecursively();
}

TEST (RecorderTakeService, ATakeThatCannotBeWrittenStaysInMemoryAndTheUserIsToldOnce)
{
    std::vector<Pushed> pushed;
    juce::StringArray told;
    // On Linux no folder can be made under /proc, so the write fails on every attempt.
    Virodad::RecorderTakeService service ({[] { return juce::File ("/proc/virodad-cannot-exist"); }, [] { return 24; },
                                           [&] (int t, int s, const juce::var& v) { pushed.push_back ({t, s, v}); },
                                           [&] (const juce::String& m) { told.add (m); }});
    RecorderEffectProcessor recorder;
    record (recorder);
    // Three passes over the same failed take must give one message, not three.
    for (int i = 0; i < 3; ++i)
        service.service ([&] (const Virodad::RecorderVisitor& visit) { visit (recorder, -1, 0); });
    EXPECT_EQ (told.size(), 1);
    EXPECT_NE (recorder.getTake(), nullptr) << "the take lives on in memory";
    // The failed take no longer counts as unsaved, which keeps later passes from trying and
    // reporting it again.
    EXPECT_FALSE (recorder.isTakeUnsaved());
    ASSERT_FALSE (pushed.empty());
    EXPECT_EQ (pushed.back().state["sampleFilePath"].toString(), "");

    // The next take that fails is told about again.
    record (recorder, 0.25f);
    // A new recording makes the take unsaved again, so its failure is reported anew, here through
    // a direct save instead of a pass.
    service.persistTake (recorder, -1, 0);
    EXPECT_EQ (told.size(), 2);
}

TEST (RecorderTakeService, AnIntactStreamFileIsKept)
{
    juce::TemporaryFile folder;
    Virodad::RecorderTakeService service ({[&] { return folder.getFile(); }, [] { return 24; }, {}, {}});
    // Installed before recording starts, so the take is streamed to a file from this service while
    // it is captured.
    Virodad::setTakeStreamTargetProvider ([&] (const juce::String& name) { return service.makeTakeStreamTarget (name); });
    RecorderEffectProcessor recorder;
    record (recorder);
    const auto streamed = recorder.getStreamFile();
    ASSERT_TRUE (streamed.existsAsFile());
    EXPECT_TRUE (service.persistTake (recorder, 0, 0));
    // The take's path is the stream file itself: saving adopts it and does not write a second
    // copy.
    EXPECT_EQ (recorder.copyState().sampleFilePath, streamed.getFullPathName());
    // The provider is global and refers to the local service, so it has to be cleared before this
    // test returns.
    Virodad::setTakeStreamTargetProvider ({});
    folder.getFile().deleteRecursively();
}
