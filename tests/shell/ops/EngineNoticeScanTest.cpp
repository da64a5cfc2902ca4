/*
 * Drives the engine's notice scans with crash flags and counters set by hand, so no audio has to
 * run. The crash scan turns a track's flag into one report. The non-finite scan compares the
 * counts in a refreshed status view with what a limiter remembers, so the same view and limiter
 * must serve a whole sequence of scans. Times are passed in as plain seconds, which lets five
 * seconds pass without waiting.
 */
#include "shell/ops/EngineNoticeScan.h"

#include <gtest/gtest.h>

TEST (EngineNoticeScan, ACrashedInstrumentIsToldOnceWithTheTrackNumberForAnUnnamedTrack)
{
    HostAudioProcessor engine;
    auto state = VirodadStore::makeDefaultAppState (4);
    // An empty name at index 3 forces the fallback to the number counted from one, "Track 4". The
    // report text carries both forms, while the log line gives only the index 3.
    state.tracks[3].name = {};
    auto* track = engine.getTrack (3);
    track->instrumentName = {};
    track->instrumentCrashed = true;

    const auto notices = Virodad::scanCrashedInstruments (engine, state, 48000.0, 256);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Plugin Crashed: (unknown)");
    EXPECT_TRUE (notices[0].text.startsWith ("The VST instrument on Track 4 crashed")) << notices[0].text;
    EXPECT_TRUE (notices[0].text.contains ("Path:   (internal/unknown)"));
    EXPECT_TRUE (notices[0].text.contains ("Track:  3 (Track 4)"));
    EXPECT_TRUE (notices[0].text.contains ("Sample rate: 48000 Hz\n  Block size:  256 samples"));
    EXPECT_EQ (notices[0].logLine, "[HostAudioProcessor] VST instrument processBlock crashed track=3 name='(unknown)' "
                                   "path='' sampleRate=48000 blockSize=256 - plugin disabled for the remainder of this session");
    // The flag is reported by the first scan alone: a second one with the same arguments comes
    // back empty, so a caller that drops the first result loses the report.
    EXPECT_TRUE (Virodad::scanCrashedInstruments (engine, state, 48000.0, 256).empty());
}

TEST (EngineNoticeScan, NonFiniteAudioIsToldAtTheFirstRiseThenAfterFiveQuietSeconds)
{
    HostAudioProcessor engine;
    const auto state = VirodadStore::makeDefaultAppState (4);
    Virodad::EngineStatusView view (&engine);
    Virodad::NonFiniteNoticeLimiter limiter;

    // Refreshes the view on each call, so counts written to the engine since the last scan are the
    // ones compared.
    auto scanAt = [&] (double seconds)
    { return Virodad::scanNonFiniteAudio (limiter, view.refresh (4), engine, state, seconds); };

    EXPECT_TRUE (scanAt (0.0).empty());
    engine.trackNonFiniteCount[1] = 3;
    engine.masterNonFiniteCount = 1;
    auto first = scanAt (0.25);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].row, 1) << "tracks before the master";
    EXPECT_EQ (first[0].message, state.tracks[1].name + ": invalid audio (NaN/Inf) was silenced");
    EXPECT_EQ (first[0].logLine, "[NonFiniteAudio] " + first[0].message + " (row 1, slot -1)");
    EXPECT_EQ (first[1].row, -1);
    EXPECT_TRUE (first[1].message.startsWith ("Master: "));

    // The count rises at each quarter second up to 4.75, and each rise is held back but restarts
    // the wait. That is why re-arming is due at 4.75 + 5 = 9.75 and not five seconds after the
    // first notice.
    for (double t = 0.5; t < 5.0; t += 0.25)
    {
        engine.trackNonFiniteCount[1] += 1;
        EXPECT_TRUE (scanAt (t).empty()) << t;
    }
    EXPECT_TRUE (scanAt (9.5).empty()) << "unchanged since 4.75 s, not yet re-armed";
    EXPECT_TRUE (scanAt (9.75).empty()) << "five quiet seconds: re-armed";
    engine.trackNonFiniteCount[1] += 1;
    EXPECT_EQ (scanAt (10.0).size(), 1u);

    engine.trackNonFiniteCount[1] = 0; // a fall is no notice and no restart of the wait
    EXPECT_TRUE (scanAt (10.25).empty());
}

TEST (EngineNoticeScan, RowNamesFallBackToTrackNumbers)
{
    const auto state = VirodadStore::makeDefaultAppState (2);
    EXPECT_EQ (Virodad::noticeRowName (state, -1), "Master");
    EXPECT_EQ (Virodad::noticeRowName (state, 0), state.tracks[0].name);
    // Index 130 lies far beyond the two tracks, so the name is made from the index plus one.
    EXPECT_EQ (Virodad::noticeRowName (state, 130), "Track 131");
}

// The slot is named from the state's chain wherever the index finds it there, even
// with an empty name ("an effect"); only an index beyond that chain takes the engine's name.
TEST (EngineNoticeScan, TheSlotNameComesFromTheStatesChainWhereverItsIndexIsValid)
{
    struct Case
    {
        const char* storedName;
        // Length of the chain in the state; the engine's chain has two slots in each case. With 1
        // stored slot, index 1 is past its end and the engine's name is used.
        int storedSlots;
        const char* expected;
    } cases[] = {
        {"Stored Crusher", 2, "Master: Stored Crusher produced invalid audio (NaN/Inf) and was silenced"},
        {"", 2, "Master: an effect produced invalid audio (NaN/Inf) and was silenced"},
        {"", 1, "Master: Engine Crusher produced invalid audio (NaN/Inf) and was silenced"},
    };
    for (const auto& c : cases)
    {
        HostAudioProcessor engine;
        // The serials differ from the positions 0 and 1, so a source serial mistaken for an index
        // would not find the slot.
        for (int64_t serial : {71, 72})
        {
            auto* slot = new EffectSlot();
            slot->serial = serial;
            slot->name = serial == 72 ? "Engine Crusher" : "First";
            engine.masterEffectSlots.add (slot);
        }
        engine.publishMasterEffectChain();
        engine.masterNonFiniteSource = 72; // the second slot produced it
        engine.masterNonFiniteCount = 1;

        auto state = VirodadStore::makeDefaultAppState (1);
        state.project.masterEffects.resize ((size_t)c.storedSlots);
        state.project.masterEffects.back().name = c.storedName;

        Virodad::EngineStatusView view (&engine);
        Virodad::NonFiniteNoticeLimiter limiter;
        // The limiter is new for each case, and its first scan already sees a count of 1: that
        // alone is a rise and gives a notice.
        const auto notices = Virodad::scanNonFiniteAudio (limiter, view.refresh (1), engine, state, 1.0);
        ASSERT_EQ (notices.size(), 1u) << c.expected;
        EXPECT_EQ (notices[0].message, c.expected);
    }
}
