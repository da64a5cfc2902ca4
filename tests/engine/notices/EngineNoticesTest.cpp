/*
 * Checks what the user is told when audio goes wrong, and the cached engine status the display
 * reads. The limiter turns rising counters of invalid audio into at most one notice per burst, and
 * the text functions word those notices and the ones about a device that is not open. The
 * EngineStatusView tests put values into a real engine, call refresh with a row count and compare
 * the copy with the engine's own getters.
 */
#include "engine/notices/EngineNotices.h"
#include "engine/HostAudioProcessor.h"

#include <gtest/gtest.h>

using namespace Virodad;

TEST (NonFiniteNoticeLimiter, OneNoticePerBurstUntilFiveQuietSeconds)
{
    // Each update takes the rows' counters, how many there are, the master's counter and the time
    // in seconds. It answers with the rows to report, so time here is just the last argument and
    // nothing waits.
    NonFiniteNoticeLimiter limiter;
    std::array<int32_t, 3> counts{};

    EXPECT_TRUE (limiter.update (counts.data(), 3, 0, 0.0).empty());

    // Rising every block: one notice.
    std::vector<int> reported;
    for (int i = 1; i <= 10; ++i)
    {
        // The counter rises at 0.1, 0.2 and so on up to 1.0 s; the row is reported at the first
        // rise and the other nine stay silent.
        counts[1] = i;
        for (int row : limiter.update (counts.data(), 3, 0, i * 0.1))
            reported.push_back (row);
    }
    EXPECT_EQ (reported, std::vector<int> ({1}));

    // Quiet for less than 5 s, then rising: nothing.
    EXPECT_TRUE (limiter.update (counts.data(), 3, 0, 4.0).empty());
    counts[1] = 11;
    // This rise comes 3.5 s after the one at 1.0 s, so it still belongs to the same burst.
    EXPECT_TRUE (limiter.update (counts.data(), 3, 0, 4.5).empty());

    // Quiet for 5 s re-arms the row.
    EXPECT_TRUE (limiter.update (counts.data(), 3, 0, 9.5).empty());
    // The last rise was at 4.5 s, so the update at 9.5 s saw exactly five quiet seconds. The
    // boundary counts as quiet, and this rise is reported.
    counts[1] = 12;
    EXPECT_EQ (limiter.update (counts.data(), 3, 0, 9.6), std::vector<int> ({1}));

    // A counter the engine reset is no notice; the master is row -1, last.
    counts[1] = 0;
    counts[0] = 1;
    // Row 1 falls from 12 to 0 and is left out, while row 0 goes from 0 to 1 and the master from 0
    // to 4.
    EXPECT_EQ (limiter.update (counts.data(), 3, 4, 20.0), std::vector<int> ({0, -1}));
}

TEST (NonFiniteNoticeText, KindsAndTheEmptySlotName)
{
    // The number picks the sentence: 0 blames the input, 1 the named effect, and 7, which is
    // neither, gives a general text that leaves the effect name out.
    EXPECT_EQ (nonFiniteNoticeText ("Bass", 0, "Delay"),
               "Bass: invalid audio (NaN/Inf) arrived at its input and was silenced");
    EXPECT_EQ (nonFiniteNoticeText ("Bass", 1, "Delay"),
               "Bass: Delay produced invalid audio (NaN/Inf) and was silenced");
    EXPECT_EQ (nonFiniteNoticeText ("Bass", 1, ""),
               "Bass: an effect produced invalid audio (NaN/Inf) and was silenced");
    EXPECT_EQ (nonFiniteNoticeText ("Master", 7, "x"), "Master: invalid audio (NaN/Inf) was silenced");
    // A row name with the slot placeholder in it stays as it is.
    EXPECT_EQ (nonFiniteNoticeText ("%SLOT%", 1, "Gate"),
               "%SLOT%: Gate produced invalid audio (NaN/Inf) and was silenced");
}

TEST (AudioDeviceNotice, WhenAndWhatIsShown)
{
    struct Case
    {
        AudioDeviceStartupStatus status;
        bool notify;
    };
    // With the first flag set nothing is shown, even with an error text. Without it, either the
    // second flag or an error text with more than white space in it is enough.
    const Case cases[] = {{{true, true, "broken"}, false},
                          {{false, true, ""}, true},
                          {{false, false, ""}, false},
                          {{false, false, "  \n"}, false},
                          {{false, false, "Device busy"}, true}};
    for (const auto& c : cases)
        EXPECT_EQ (shouldNotifyNoAudioDevice (c.status), c.notify) << c.status.errorText;

    const AudioDeviceStartupStatus safe{false, true, "Device busy"};
    EXPECT_EQ (noAudioDeviceTitle (safe), "Audio is switched off after a crash");
    // After a crash the text explains the switched-off audio and leaves the device error out, even
    // when there is one.
    EXPECT_FALSE (noAudioDeviceText (safe).contains ("Device busy"));
    EXPECT_TRUE (noAudioDeviceText (safe).startsWith ("The previous session stopped responding"));

    const AudioDeviceStartupStatus failed{false, false, " Device busy "};
    EXPECT_EQ (noAudioDeviceTitle (failed), "The audio device could not be opened");
    // The spaces around the error are trimmed, and it stands as a paragraph of its own between the
    // fixed sentences.
    EXPECT_EQ (noAudioDeviceText (failed),
               "No audio device could be opened. There is no sound and nothing can be recorded.\n\nDevice busy\n\n"
               "Choose a different device, sample rate or buffer size in Audio Settings.");
}

TEST (AudioDeviceNotice, PlayWithoutAnOutputNamesWhatIsMissing)
{
    const struct
    {
        // The three strings are the device's name, its type and the error. An empty type drops the
        // brackets, an empty error drops its paragraph, and an empty name switches to the wording
        // for no device at all.
        MissingOutputStatus status;
        const char* text;
    } cases[] = {
        {{"", "", ""},
         "Playback cannot start: no audio output device is open. Nothing would be heard and the playhead would not "
         "move.\n\nChoose an output device in Audio Settings."},
        {{" USB Headset ", "ALSA", " Device busy "},
         "Playback cannot start: the audio output \"USB Headset (ALSA)\" is not open. Nothing would be heard and the "
         "playhead would not move.\n\nDevice busy\n\nChoose an output device in Audio Settings."},
        {{"Speakers", "", ""},
         "Playback cannot start: the audio output \"Speakers\" is not open. Nothing would be heard and the playhead "
         "would not move.\n\nChoose an output device in Audio Settings."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (noPlaybackOutputText (c.status), c.text);
    EXPECT_EQ (noPlaybackOutputTitle(), "No audio output");
}

TEST (EngineStatusView, CopiesCountersAndResetsUnusedRows)
{
    HostAudioProcessor engine;
    // Row 3 lies beyond the two rows asked for below, yet its counter must still arrive: the row
    // count does not limit the invalid audio counters.
    engine.trackNonFiniteCount[3].store (2);
    engine.masterNonFiniteCount.store (5);
    engine.getTrack (1)->automatedVolume = 0.5f;

    EngineStatusView view (&engine);
    // A new view is dirty until its first refresh, so a reader can tell that it holds no copy yet.
    EXPECT_TRUE (view.isDirty());
    const auto& status = view.refresh (2);
    EXPECT_FALSE (view.isDirty());
    EXPECT_EQ (status.rowCount, 2);
    EXPECT_EQ (status.nonFiniteCounts[3], 2);
    EXPECT_EQ (status.masterNonFiniteCount, 5);
    EXPECT_FLOAT_EQ (status.automatedVolume[1], 0.5f);
    // Unused rows get -1 for volume and -2 for pan, so the two need separate checks.
    EXPECT_FLOAT_EQ (status.automatedVolume[5], -1.0f);
    EXPECT_FLOAT_EQ (status.automatedPan[5], -2.0f);
}

// The cached status carries the meters and the CPU load the clock tasks show,
// so they read one copy per frame instead of the engine's live banks.
TEST (EngineStatusView, CopiesMeterLevelsAndTheCpuLoad)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> loud (2, 256);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 0.5f, 256);
    juce::FloatVectorOperations::fill (loud.getWritePointer (1), 0.25f, 256);
    // Meters one block by hand, in the order begin, track, master, publish. The master's samples
    // go into masterBus first, since meterAndTapMaster is given just a sample count.
    engine.meterBank.beginMeterBlock (48000.0, 256);
    engine.meterBank.meterTrackOutput (1, loud, 256, 1.0f, 1.0f, false);
    engine.masterBus.makeCopyOf (loud);
    engine.meterAndTapMaster (256);
    engine.meterBank.publishMeterBlock();

    EngineStatusView view (&engine);
    view.setCpuLoadSource ([] { return 0.375; });
    const auto& status = view.refresh (2);
    EXPECT_EQ (status.cpuLoad, 0.375);
    EXPECT_EQ (status.trackPeak[1], engine.getTrackMeterLevels (1));
    EXPECT_EQ (status.trackRmsSlow[1], engine.getTrackRmsLevels (1));
    EXPECT_EQ (status.trackRmsFast[1], engine.getTrackVuLevels (1));
    // The comparisons above would also hold if both sides were silent; this shows that a level of
    // 0.5 really got through.
    EXPECT_GT (status.trackPeak[1].first, 0.4f);
    EXPECT_EQ (status.masterPeak, engine.getMasterMeterLevels());
    EXPECT_EQ (status.masterRmsSlow, engine.getMasterRmsLevels());
    EXPECT_EQ (status.masterRmsFast, engine.getMasterVuLevels());
    EXPECT_GT (status.masterPeak.first, 0.4f);

    // Rows beyond the track count are reset, whatever the engine holds there.
    const auto& fewer = view.refresh (1);
    // The engine still holds the loud block for row 1, so the zero pair can come only from the
    // smaller row count.
    EXPECT_EQ (fewer.trackPeak[1], EngineStatusView::LevelPair{});
    EXPECT_EQ (fewer.trackRmsSlow[1], EngineStatusView::LevelPair{});
}
