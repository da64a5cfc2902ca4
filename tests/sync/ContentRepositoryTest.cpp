#include "support/MessagePump.h"
#include "sync/ContentRepository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <chrono>
#include <thread>

using namespace VirodadStore;

namespace
{
// A mono WAV of 1000 samples at 0.5 (a ramp in the first 100 so reversal shows).
juce::File writeTestWav (const juce::String& name, int samples = 1000)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // A juce::FileOutputStream appends to a file that already exists, so an old one has to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream once it has been created. It finishes the file when it is
    // destroyed at the end of this function, so the file is complete by the time the caller gets
    // it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, samples);
    // Sample 0 is 0, sample 99 is 0.495 and the rest are 0.5. Played backwards, the first sample
    // is 0.5 and the last is 0, which is what the reversal checks look for.
    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, i < 100 ? (float)i / 200.0f : 0.5f);
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}

ContentState clip (juce::int64 id, int track, ContentState::Type type = ContentState::Type::Notes)
{
    ContentState c;
    c.id = id;
    c.trackIndex = track;
    c.type = type;
    c.name = "clip " + juce::String (id);
    return c;
}

// The signature ties the edits to one version of the clip's processed audio. Pass the clip's
// present processingSignature(), or the repository will not treat the edits as matching and no
// render stays pending.
juce::var pitchEditsFor (const juce::String& signature)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", true);
    o->setProperty ("renderSignature", signature);
    o->setProperty ("correctAll", true);
    o->setProperty ("strength", 1.0);
    return juce::var (o);
}

struct ContentFixture : ::testing::Test
{
    HostAudioProcessor engine;
    AppState state = makeDefaultAppState (4);
    // Atomic because the render function runs on another thread while the test reads and sets
    // them. They are declared before the repository and so outlive it, which matters as its
    // destructor waits for a running render.
    std::atomic<int> renders{0};
    std::atomic<int> renderDelayMs{0};
    // Held by pointer so that a test can destroy the repository while a render is still running.
    std::unique_ptr<ContentRepository> repo = std::make_unique<ContentRepository> (
        engine,
        [this] (const Virodad::PitchRenderJob& r)
        {
            // The wait comes before the count, so a render still being delayed has not yet been
            // counted.
            std::this_thread::sleep_for (std::chrono::milliseconds (renderDelayMs.load()));
            ++renders;
            // Works on a copy, as the job's audio is the clip's unpitched base and must stay as it
            // was for the later comparison.
            auto out = std::make_shared<juce::AudioBuffer<float>> (*r.audio);
            out->applyGain (0.5f);
            return std::shared_ptr<const juce::AudioBuffer<float>> (std::move (out));
        });
    int audioReloads = 0, pitchReloads = 0, pitchApplied = 0;
    std::vector<juce::int64> removed;
    // A name of its own: ctest runs the cases of this fixture in parallel
    // processes, and one's clean-up must not delete another's file.
    juce::File wav = writeTestWav ("virodad-content-test-" + juce::Uuid().toString() + ".wav");

    ContentFixture()
    {
        // The callbacks only count or record, so a test can tell how often work was done as well
        // as what came of it.
        repo->setAudioReloadCallback ([this] (juce::int64) { ++audioReloads; });
        repo->setPitchReloadCallback ([this] (juce::int64) { ++pitchReloads; });
        repo->setPitchRenderAppliedCallback ([this] (juce::int64) { ++pitchApplied; });
        repo->setContentRemovedCallback ([this] (TrackContent* c) { removed.push_back (c->uniqueId); });
    }
    ~ContentFixture() override { wav.deleteFile(); }

    void put (const ContentState& c) { state.contents[c.id] = c; }

    // Puts a clip of the shared WAV on track 1 and returns the entry in the state's table, so a
    // caller can change it further before the sync. The length is 1000 samples at 48000 per
    // second.
    ContentState& sampleClip (juce::int64 id)
    {
        auto c = clip (id, 1, ContentState::Type::Sample);
        c.sampleFilePath = wav.getFullPathName();
        c.sampleRate = 48000.0;
        c.sampleLengthSeconds = 1000.0 / 48000.0;
        put (c);
        return state.contents[id];
    }
};
} // namespace

TEST_F (ContentFixture, ClipsAreCreatedMovedAndRemovedWithTheirTable)
{
    put (clip (10, 0));
    // Track 130 has no place in the engine, so the clip stays in the state without an engine clip
    // until its track index becomes usable.
    put (clip (11, 130));
    repo->syncContents (state);
    auto* first = repo->findEngineContent (10);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (repo->findEngineContentWithTrack (10).first, 0);
    EXPECT_EQ (repo->findEngineContent (11), nullptr);

    state.contents[10].trackIndex = 2;
    state.contents[11].trackIndex = 3;
    repo->syncContents (state);
    // Keeping the object matters because anything holding the pointer would be left dangling if a
    // move deleted and remade the clip.
    EXPECT_EQ (repo->findEngineContent (10), first) << "a moved clip stays the same engine clip";
    EXPECT_EQ (repo->findEngineContentWithTrack (10).first, 2);
    EXPECT_EQ (engine.getTrack (0)->contents.size(), 0);
    EXPECT_EQ (repo->findEngineContentWithTrack (11).first, 3);
    EXPECT_EQ (repo->contentIndex().size(), 2u);

    state.contents.erase (10);
    repo->syncContents (state);
    EXPECT_EQ (repo->findEngineContent (10), nullptr);
    // Holding just 10 also shows that the earlier moves did not report a removal.
    EXPECT_EQ (removed, (std::vector<juce::int64>{10}));
}

TEST_F (ContentFixture, EachTracksPlaybackNotesFollowTheSync)
{
    const auto notesClip = [this] (juce::int64 id, int track, const char* notes)
    {
        auto c = clip (id, track);
        c.lengthBeats = 4.0;
        c.notesData = juce::JSON::parse (notes);
        put (c);
    };
    // Collects the note numbers from the track's merged playback list in list order, so the
    // comparisons check the order of the notes as well as which ones are there.
    const auto noteOns = [this] (int track)
    {
        std::vector<int> numbers;
        const auto& notes = engine.getTrack (track)->notesCopy;
        for (int i = 0; i < notes.getNumEvents(); ++i)
            if (const auto& m = notes.getEventPointer (i)->message; m.isNoteOn())
                numbers.push_back (m.getNoteNumber());
        return numbers;
    };
    notesClip (20, 0, R"([{"note":60,"start":0,"duration":1},{"note":62,"start":1,"duration":1}])");
    notesClip (21, 0, R"([{"note":64,"start":2,"duration":1}])");
    notesClip (22, 1, R"([{"note":67,"start":0,"duration":1}])");
    repo->syncContents (state);
    EXPECT_EQ (noteOns (0), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ (noteOns (1), (std::vector<int>{67}));

    // A move has to rebuild both tracks: the one the clip left must drop note 64, and the one it
    // joined must gain it.
    state.contents[21].trackIndex = 1;
    repo->syncContents (state);
    EXPECT_EQ (noteOns (0), (std::vector<int>{60, 62}));
    // Note 67 starts at beat 0 and 64 at beat 2, so the moved clip's note follows by time.
    EXPECT_EQ (noteOns (1), (std::vector<int>{67, 64}));

    state.contents.erase (20);
    state.contents[22].notesData = juce::JSON::parse (R"([{"note":69,"start":0,"duration":1}])");
    repo->syncContents (state);
    // Clip 20 was the last one on track 0. Its notes must go even though no clip is left there to
    // start a rebuild.
    EXPECT_TRUE (noteOns (0).empty());
    EXPECT_EQ (noteOns (1), (std::vector<int>{69, 64}));
}

TEST_F (ContentFixture, MidiNotesAreParsedOnlyForANewNotesValue)
{
    auto c = clip (20, 1);
    c.notesData = juce::JSON::parse (R"([{"note":60,"velocity":100,"start":0,"duration":1},
                                         {"note":64,"velocity":90,"start":1,"duration":0.5}])");
    put (c);
    repo->syncContents (state);
    auto* engineClip = repo->findEngineContent (20);
    ASSERT_NE (engineClip, nullptr);
    // Two notes make four events, a note-on and a note-off each. Sorted by time they are on 60 at
    // 0, off 60 at 1, on 64 at 1 and off 64 at 1.5, which explains the indices used below.
    ASSERT_EQ (engineClip->notes.getNumEvents(), 4);
    EXPECT_EQ (engineClip->notes.getEventPointer (2)->message.getNoteNumber(), 64);
    EXPECT_DOUBLE_EQ (engineClip->notes.getEventPointer (3)->message.getTimeStamp(), 1.5);

    // The engine's own edit of the list survives a sync with the same value...
    engineClip->notes.getEventPointer (0)->message.setVelocity (0.1f);
    repo->syncContents (state);
    // A velocity of 0.1 is stored as 13, since 0.1 * 127 = 12.7 is rounded. Parsing the notes
    // again would have brought back 100.
    EXPECT_EQ (engineClip->notes.getEventPointer (0)->message.getVelocity(), 13);
    // ... but not one with a new value.
    state.contents[20].notesData = juce::JSON::parse (R"([{"note":67,"start":2,"duration":1}])");
    repo->syncContents (state);
    ASSERT_EQ (engineClip->notes.getNumEvents(), 2);
    EXPECT_EQ (engineClip->notes.getEventPointer (0)->message.getNoteNumber(), 67);
}

TEST_F (ContentFixture, BeatsGridsAreClampedToTheEngineGrid)
{
    // Step counts are held between 4 and 64: 3 is raised to 4, and 100 is cut to 64.
    struct Case
    {
        int storedSteps, engineSteps;
    } cases[] = {{2, 4}, {3, 4}, {16, 16}, {64, 64}, {100, 64}};
    for (const auto& k : cases)
    {
        ContentState c = clip (1, 0, ContentState::Type::Beats);
        c.beatsNumSteps = k.storedSteps;
        TrackContent::BeatsStepData grid;
        beatsGridFromContentState (c, grid);
        EXPECT_EQ (grid.numSteps, k.engineSteps) << k.storedSteps;
    }

    auto c = clip (30, 2, ContentState::Type::Beats);
    juce::StringArray rows;
    // Rows are joined by a bar, and each digit of a row is one step, so row 23 with "1001"
    // switches on steps 0 and 3.
    for (int r = 0; r < 30; ++r)
        rows.add (r == 23 ? "1001" : r == 25 ? "1111" : "0");
    c.beatsGridData = rows.joinIntoString ("|");
    // Commas part the steps of a row. Velocities are limited to 0 to 1, so 2 becomes 1 and -1
    // becomes 0.
    c.beatsVelocityData = "0.5,2,-1";
    // The leading bar leaves row 0 empty, so these values belong to row 1; the -3 is limited to
    // -1.
    c.beatsPanData = "|-3,0.25";
    put (c);
    repo->syncContents (state);
    const auto& grid = *repo->findEngineContent (30)->beatsStepData;
    EXPECT_TRUE (grid.steps[23][0]);
    EXPECT_FALSE (grid.steps[23][1]);
    EXPECT_TRUE (grid.steps[23][3]);
    EXPECT_FLOAT_EQ (grid.velocity[0][0], 0.5f);
    EXPECT_FLOAT_EQ (grid.velocity[0][1], 1.0f);
    EXPECT_FLOAT_EQ (grid.velocity[0][2], 0.0f);
    EXPECT_FLOAT_EQ (grid.pan[1][0], -1.0f);
    EXPECT_FLOAT_EQ (grid.pan[1][1], 0.25f);
}

// Compares the processed buffer's pointer before and after each edit. A sync that does no sample
// work leaves the same buffer in place and does not call the reload callback.
TEST_F (ContentFixture, SampleWorkHappensOnlyWhenItsInputsChange)
{
    sampleClip (40);
    repo->syncContents (state);
    auto* engineClip = repo->findEngineContent (40);
    ASSERT_NE (engineClip, nullptr);
    ASSERT_TRUE (engineClip->sampleLoaded);
    EXPECT_EQ (engineClip->processedAudio->getNumSamples(), 1000);
    EXPECT_EQ (audioReloads, 1);

    // The edits add up on one clip, so their order is part of the test: gain matters to the
    // processed audio only after the "normalise on" entry has been applied.
    struct Edit
    {
        const char* what;
        std::function<void (ContentState&)> apply;
        bool reworks;
    } edits[] = {
        {"name", [] (ContentState& c) { c.name = "renamed"; }, false},
        {"gain without normalise", [] (ContentState& c) { c.sampleGain = 0.5f; }, false},
        {"normalise on", [] (ContentState& c) { c.sampleNormalize = true; }, true},
        {"gain with normalise", [] (ContentState& c) { c.sampleGain = 0.25f; }, true},
        {"start beat", [] (ContentState& c) { c.startBeat = 8.0; }, false},
        {"another track", [] (ContentState& c) { c.trackIndex = 2; }, false},
        {"reverse", [] (ContentState& c) { c.sampleReverse = true; }, true},
    };
    for (const auto& e : edits)
    {
        const auto before = engineClip->processedAudio;
        const int reloads = audioReloads;
        e.apply (state.contents[40]);
        repo->syncContents (state);
        // Counts the callbacks of this edit alone, so a needless reload is pinned to the entry
        // that caused it.
        EXPECT_EQ (audioReloads - reloads, e.reworks ? 1 : 0) << e.what;
        EXPECT_EQ (engineClip->processedAudio != before, e.reworks) << e.what;
    }
    EXPECT_DOUBLE_EQ (engineClip->startBeat, 8.0);
    EXPECT_EQ (repo->findEngineContentWithTrack (40), (ContentRepository::IndexEntry{2, engineClip}));
    // The ramp's first sample was 0, and neither normalising nor gain can move a zero, so it must
    // now be the last one.
    EXPECT_NEAR (engineClip->processedAudio->getSample (0, 999), 0.0f, 1.0e-3f) << "reversed";
}

// Clips of one file play one buffer until their processing differs; a
// reprocessed clip leaves the others' buffer as it was.
TEST_F (ContentFixture, ClipsOfOneFileShareTheirProcessedAudio)
{
    // Clips 43 and 44 are left plain, while 45 and 46 are reversed, which gives two pairs with
    // equal processing.
    for (const juce::int64 id : {43, 44, 45, 46})
        sampleClip (id).sampleReverse = id >= 45;
    repo->syncContents (state);
    std::map<juce::int64, TrackContent*> clips;
    for (const juce::int64 id : {43, 44, 45, 46})
    {
        clips[id] = repo->findEngineContent (id);
        ASSERT_NE (clips[id], nullptr);
        ASSERT_TRUE (clips[id]->sampleLoaded) << id;
    }
    EXPECT_EQ (clips[43]->processedAudio, clips[43]->sourceAudio) << "nothing to do: the decode itself";
    EXPECT_EQ (clips[44]->processedAudio, clips[43]->processedAudio);
    EXPECT_NE (clips[45]->processedAudio, clips[43]->processedAudio);
    EXPECT_EQ (clips[46]->processedAudio, clips[45]->processedAudio);

    const auto reversed = clips[45]->processedAudio;
    // Only clip 46 changes, so it has to part from the buffer it shared. Writing into that buffer
    // would flip clip 45 as well.
    state.contents[46].sampleReversePolarity = true;
    repo->syncContents (state);
    EXPECT_NE (clips[46]->processedAudio, reversed);
    EXPECT_EQ (clips[45]->processedAudio, reversed);
    EXPECT_NEAR (reversed->getSample (0, 999), 0.0f, 1.0e-3f);
    EXPECT_NEAR (clips[46]->processedAudio->getSample (0, 999), 0.0f, 1.0e-3f);
    // The reversed audio starts at 0.5, so inverting its polarity gives -0.5; the zero at the end
    // stays zero.
    EXPECT_NEAR (clips[46]->processedAudio->getSample (0, 0), -0.5f, 1.0e-3f);
}

TEST_F (ContentFixture, AMissingSampleLeavesTheClipUnloadedWithoutAHook)
{
    sampleClip (41).sampleFilePath = wav.getSiblingFile ("virodad-no-such-file.wav").getFullPathName();
    // The state claims that the sample is loaded, but the engine clip's flag has to follow what
    // was really read.
    state.contents[41].sampleLoaded = true;
    repo->syncContents (state);
    auto* engineClip = repo->findEngineContent (41);
    ASSERT_NE (engineClip, nullptr);
    EXPECT_FALSE (engineClip->sampleLoaded);
    EXPECT_EQ (audioReloads, 0);
}

TEST_F (ContentFixture, AStashedDecodeIsUsedInsteadOfTheFile)
{
    // Made to differ from the file in length and channels: 300 stereo samples against 1000 mono
    // ones. The 0.75 in the second channel marks the stashed audio.
    juce::AudioBuffer<float> decoded (2, 300);
    decoded.clear();
    decoded.setSample (1, 7, 0.75f);
    // The stash is found by file path and has to be there before the sync that loads the clip.
    repo->stashDecodedSample (wav.getFullPathName(), decoded, 48000.0);
    sampleClip (42);
    repo->syncContents (state);
    auto* engineClip = repo->findEngineContent (42);
    ASSERT_EQ (engineClip->processedAudio->getNumSamples(), 300);
    EXPECT_FLOAT_EQ (engineClip->processedAudio->getSample (1, 7), 0.75f);
}

// A decode that holds no audio is not kept: the clip loads from its file.
TEST_F (ContentFixture, AnEmptyStashedDecodeLeavesTheFileToLoad)
{
    // Each entry lacks one thing that playable audio needs: samples, channels or a sample rate.
    // The last has a proper size, so checking the buffer alone would not be enough.
    const struct
    {
        const char* what;
        int channels, samples;
        double sampleRate;
    } stashes[] = {{"no samples", 2, 0, 48000.0}, {"no channels", 0, 300, 48000.0}, {"no rate", 2, 300, 0.0}};
    juce::int64 id = 60;
    for (const auto& s : stashes)
    {
        juce::AudioBuffer<float> decoded (s.channels, s.samples);
        decoded.clear();
        repo->stashDecodedSample (wav.getFullPathName(), decoded, s.sampleRate);
        sampleClip (id);
        repo->syncContents (state);
        auto* engineClip = repo->findEngineContent (id);
        ASSERT_NE (engineClip, nullptr) << s.what;
        EXPECT_TRUE (engineClip->processedAudio != nullptr && engineClip->processedAudio->getNumSamples() == 1000)
            << s.what << ": the file's 1000 samples";
        // The clip is taken out and synced away before the next stash, and the next pass uses a
        // new id, so each load starts with a new engine clip.
        state.contents.erase (id);
        repo->syncContents (state);
        ++id;
    }
}

TEST_F (ContentFixture, PitchRendersAreAdoptedOnlyWhileCurrent)
{
    sampleClip (50);
    repo->syncContents (state);
    auto* engineClip = repo->findEngineContent (50);
    const auto signature = engineClip->processingSignature();

    // The first render is overtaken by a trim: its result is refused, the second adopted.
    renderDelayMs = 100;
    // With the render held up for 100 ms, the change below arrives while the first result is still
    // on its way.
    state.contents[50].pitchEditsData = pitchEditsFor (signature);
    repo->syncContents (state);
    EXPECT_EQ (pitchReloads, 1);
    EXPECT_TRUE (engineClip->pitchRenderPending);
    // While the render is pending the clip still has its unpitched audio, so this is the base that
    // the first render works from.
    const auto firstBase = engineClip->processedAudio;

    state.contents[50].sampleNormalize = true; // reprocesses: new base, new signature
    repo->syncContents (state);
    EXPECT_FALSE (engineClip->pitchRenderPending) << "the edits no longer match the audio";
    // The edits are stamped again with the new signature, which is what makes the second render
    // valid.
    state.contents[50].pitchEditsData = pitchEditsFor (engineClip->processingSignature());
    repo->syncContents (state);
    const auto secondBase = engineClip->processedAudio;
    ASSERT_NE (firstBase, secondBase);

    // Both conditions are needed: the count alone could be reached while the other render was
    // still running.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return pitchApplied == 1 && repo->pitchRendersInFlight() == 0; }));
    // The extra time lets a late posted call come in. If the overtaken result were adopted after
    // all, the count would become 2.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (pitchApplied, 1);
    EXPECT_EQ (engineClip->unpitchedProcessedAudio, secondBase);
    // Half of the second base shows which render was adopted, and that the gain was applied once
    // to the unpitched audio.
    EXPECT_NEAR (engineClip->processedAudio->getSample (0, 500), secondBase->getSample (0, 500) * 0.5f, 1.0e-6f);
    EXPECT_FALSE (engineClip->pitchRenderPending);
}

// A gesture takes up finished renders at once; the posted call then finds none.
TEST_F (ContentFixture, FinishedRendersCanBeTakenUpBeforeTheirPostedCall)
{
    sampleClip (55);
    repo->syncContents (state);
    // With no pitch edits there is nothing to take up, and the call simply returns 0.
    EXPECT_EQ (repo->applyFinishedPitchRenders(), 0);
    state.contents[55].pitchEditsData = pitchEditsFor (repo->findEngineContent (55)->processingSignature());
    repo->syncContents (state);
    int taken = 0;
    // Gives up after 500 waits of 5 ms, about 2.5 seconds, so a render that never finishes fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && taken == 0; ++i) // no message loop: only the direct take can adopt it
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        taken = repo->applyFinishedPitchRenders();
    }
    EXPECT_EQ (taken, 1);
    EXPECT_EQ (pitchApplied, 1);
    EXPECT_FALSE (repo->findEngineContent (55)->pitchRenderPending);
    // Now the posted call gets its turn. It must find the result already gone and leave the count
    // at 1.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (pitchApplied, 1) << "the posted call adopts nothing twice";
}

TEST_F (ContentFixture, ALoadDropsArrivingResultsAndTheSettleRendersThem)
{
    bool loading = true;
    // The query captures the flag by reference, so changing it later takes effect without setting
    // the query again.
    repo->setProjectLoadingQuery ([&] { return loading; });
    sampleClip (60);
    repo->syncContents (state);
    state.contents[60].pitchEditsData = pitchEditsFor (repo->findEngineContent (60)->processingSignature());
    repo->syncContents (state);
    // The render really has finished here, so the zero below means that its result was turned away
    // and not that it was late.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return repo->pitchRendersInFlight() == 0 && renders == 1; }));
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (pitchApplied, 0);
    // The clip stays marked as pending; that mark is how the settle call below knows what still
    // needs rendering.
    EXPECT_TRUE (repo->findEngineContent (60)->pitchRenderPending);

    loading = false;
    // No messages are pumped before the next check, so the settle has to render and adopt before
    // it returns. A second call finds nothing pending and returns 0.
    EXPECT_EQ (repo->settlePendingPitchRenders(), 1);
    EXPECT_EQ (pitchApplied, 1);
    EXPECT_EQ (repo->settlePendingPitchRenders(), 0);
}

TEST_F (ContentFixture, DestroyingTheRepositoryDuringARenderDropsItsResult)
{
    renderDelayMs = 150;
    sampleClip (70);
    repo->syncContents (state);
    state.contents[70].pitchEditsData = pitchEditsFor (repo->findEngineContent (70)->processingSignature());
    repo->syncContents (state);
    // 30 ms into a delay of 150 ms, the render should have started but not ended when the
    // repository is destroyed.
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    repo.reset(); // waits for the running render; its posted result finds nobody
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (pitchApplied, 0);
    // The count goes up only after the delay, so a 1 shows that the render ran to its end.
    EXPECT_EQ (renders, 1);
}

// A state the store installed shares its clip table with the next one when an
// action left the clips alone: the sync then walks none of them, unless the
// engine's clips changed meanwhile or a sample still waits for its file.
TEST_F (ContentFixture, AnUnchangedClipTableIsNotWalkedAgain)
{
    // The notes clip has nothing left to load, while the sample clip names a file that does not
    // exist yet. One table thus holds both a settled clip and a waiting one.
    put (clip (10, 0));
    const auto late = wav.getSiblingFile ("virodad-late-" + juce::Uuid().toString() + ".wav");
    sampleClip (41).sampleFilePath = late.getFullPathName();
    state.releaseEdits();
    repo->syncContents (state);
    auto* notes = repo->findEngineContent (10);
    auto* sample = repo->findEngineContent (41);
    ASSERT_NE (notes, nullptr);
    ASSERT_NE (sample, nullptr);
    EXPECT_FALSE (sample->sampleLoaded);

    // The file appears: the next sync of the very same table still loads it.
    ASSERT_TRUE (wav.copyFileTo (late));
    // The copy has the same clip table as the state already synced, so only the waiting sample
    // gives the sync a reason to look at it again.
    auto next = state;
    repo->syncContents (next);
    EXPECT_TRUE (sample->sampleLoaded);

    // The published clip snapshot serves as a witness: if the next sync republished the track's
    // clips, a different one would be read afterwards.
    const auto published = engine.getTrack (0)->clipSnapshot.readForMessageThread();
    // Changes the track but none of the clips, as an ordinary mixer edit would.
    next.tracks[0].volume = 0.5f;
    next.releaseEdits();
    repo->syncContents (next);
    EXPECT_EQ (engine.getTrack (0)->clipSnapshot.readForMessageThread(), published) << "nothing republished";

    // An engine clip changed behind the table's back takes the state's values again.
    {
        // The change is made under the track's guard, and the inner braces end the guard before
        // the next sync.
        const Track::ContentsModifyGuard guard (engine.getTrack (0));
        notes->name = "changed in the engine";
    }
    // The state is the same as in the last sync, so skipping on the table alone would leave the
    // engine's name in place.
    repo->syncContents (next);
    EXPECT_EQ (notes->name, "clip 10");

    // A changed clip reaches the engine, also in a table shared until then.
    next.contents[10].startBeat = 4.0;
    // The edit to clip 10 has to set this state's table apart from the one already synced, or the
    // sync would take it for unchanged and miss the new start beat.
    next.releaseEdits();
    repo->syncContents (next);
    EXPECT_DOUBLE_EQ (notes->startBeat, 4.0);
    // The fixture's destructor deletes only its own WAV, so this copy has to be removed here.
    late.deleteFile();
}
