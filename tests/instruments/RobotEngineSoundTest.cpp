// What the robot voice sounds like: pitch after note, parameter, modulation,
// bend and phrase transposition; vibrato; the feedback comb; the channel
// layouts; and the waveform the panel shows.

#include "instruments/RobotEngine.h"

#include "StateObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 441;

// A robot whose phrase 0 is one long vowel, so a held key sounds one steady
// pitch (the vowel clip lasts 640 ms at speed 0.25).
juce::var vowelVoice (std::initializer_list<std::pair<const char*, juce::var>> extra)
{
    auto state = stateWith ({{"phrase0", "{AA1}"}, {"reverb", 0.0}, {"delay", 0.0}, {"speed", 0.25}});
    for (const auto& [key, value] : extra)
        state.getDynamicObject()->setProperty (key, value);
    return state;
}

// One engine; every note starts from a reset, so runs of the same rig play
// the same clip (each rebuild renders fresh breath noise).
struct Rig
{
    explicit Rig (const juce::var& state)
    {
        engine.setState (state);
        engine.prepare (rate, block);
    }

    // Starts the note after a reset, with these MIDI events before it.
    void strike (int note, std::initializer_list<juce::MidiMessage> before = {})
    {
        engine.reset();
        for (const auto& m : before)
            midi.addEvent (m, 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    }

    // Renders `blocks` blocks into a buffer of `channels` channels, each
    // starting as `fill`; returns every channel. `pitchOverride` > 0 stands in
    // for a modulation route writing the live pitch after the per-block sync.
    std::vector<std::vector<float>> play (int blocks, int channels = 2, float pitchOverride = 0.0f, float fill = 0.0f)
    {
        juce::AudioBuffer<float> out (channels, block);
        std::vector<std::vector<float>> kept (static_cast<std::size_t> (channels));
        for (int b = 0; b < blocks; ++b)
        {
            engine.syncParameters();
            if (pitchOverride > 0.0f)
                *engine.getModulationTargets()[0].value = pitchOverride;
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (out.getWritePointer (ch), fill, block);
            engine.render (out, midi);
            midi.clear();
            for (int ch = 0; ch < channels; ++ch)
                kept[static_cast<std::size_t> (ch)].insert (kept[static_cast<std::size_t> (ch)].end(),
                                                            out.getReadPointer (ch), out.getReadPointer (ch) + block);
        }
        return kept;
    }

    RobotEngine engine;
    juce::MidiBuffer midi;
};

// Fundamental by normalised autocorrelation over [from, from + length), the
// lag searched only within a fifth of the expected period either way so an
// octave slip cannot pass for a result; parabolic interpolation between lags.
double pitchNear (const std::vector<float>& s, std::size_t from, std::size_t length, double expectedHz)
{
    const auto lo = static_cast<int> (rate / (expectedHz * 1.5)), hi = static_cast<int> (rate / (expectedHz / 1.5));
    std::vector<double> score (static_cast<std::size_t> (hi + 2), 0.0);
    for (int lag = lo - 1; lag <= hi + 1; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = from; i < from + length; ++i)
        {
            const double x = s[i], y = s[i + static_cast<std::size_t> (lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        score[static_cast<std::size_t> (lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
    }
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (score[static_cast<std::size_t> (lag)] > score[static_cast<std::size_t> (best)])
            best = lag;
    const double a = score[static_cast<std::size_t> (best - 1)], b = score[static_cast<std::size_t> (best)],
                 c = score[static_cast<std::size_t> (best + 1)];
    const double denominator = a - 2.0 * b + c;
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / (best + offset);
}

double rms (const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += static_cast<double> (s[i]) * s[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}
} // namespace

TEST (RobotEngineSound, HeldVowelSoundsAtTheExpectedPitch)
{
    const struct
    {
        const char* what;
        float pitch;
        int note;
        float modulatedPitch;
        int bend;
        double phrasePitch;
        double expectedHz;
    } cases[] = {
        {"note 60 at the voice's pitch", 150.0f, 60, 0.0f, 8192, 0.0, 150.0},
        {"an octave up", 150.0f, 72, 0.0f, 8192, 0.0, 300.0},
        {"an octave down", 150.0f, 48, 0.0f, 8192, 0.0, 75.0},
        {"low voice", 80.0f, 60, 0.0f, 8192, 0.0, 80.0},
        {"live pitch doubled, clip not rebuilt", 80.0f, 60, 160.0f, 8192, 0.0, 160.0},
        {"bend at its top", 150.0f, 60, 0.0f, 16383, 0.0, 168.3669},
        {"bend at its bottom", 150.0f, 60, 0.0f, 0, 0.0, 133.6348},
        {"phrase a fifth up", 150.0f, 60, 0.0f, 8192, 7.0, 224.7461},
        {"phrase an octave down", 150.0f, 60, 0.0f, 8192, -12.0, 75.0},
    };
    for (const auto& c : cases)
    {
        Rig rig (vowelVoice ({{"pitch", c.pitch}, {"phrasePitch0", c.phrasePitch}}));
        rig.strike (c.note, {juce::MidiMessage::pitchWheel (1, c.bend)});
        const auto s = rig.play (40, 1, c.modulatedPitch)[0];
        EXPECT_NEAR (pitchNear (s, 4410, 8192, c.expectedHz), c.expectedHz, c.expectedHz * 0.01) << c.what;
    }
}

TEST (RobotEngineSound, ModWheelAndPressureGiveAFiveHertzVibratoOfFivePercent)
{
    // Vibrato phase starts at 0 with the first sample, so the rate peaks at
    // 50 ms and 250 ms and dips at 150 ms. A 20 ms window averages the sine
    // to 0.985 of its peak: 300 Hz x (1 +- 0.05 x 0.985).
    const struct
    {
        const char* what;
        int controller;
        bool pressure;
        double peakHz, dipHz;
    } cases[] = {
        {"no vibrato", -1, false, 300.0, 300.0},
        {"mod wheel at the top", 1, false, 314.75, 285.25},
        {"channel pressure at the top", -1, true, 314.75, 285.25},
    };
    for (const auto& c : cases)
    {
        Rig rig (vowelVoice ({{"pitch", 300.0}}));
        if (c.controller > 0)
            rig.strike (60, {juce::MidiMessage::controllerEvent (1, c.controller, 127)});
        else if (c.pressure)
            rig.strike (60, {juce::MidiMessage::channelPressureChange (1, 127)});
        else
            rig.strike (60);
        const auto s = rig.play (30, 1)[0];
        const std::size_t window = 882;
        for (const double at : {0.05, 0.25})
            EXPECT_NEAR (pitchNear (s, static_cast<std::size_t> (at * rate) - window / 2, window, c.peakHz), c.peakHz,
                         1.5)
                << c.what << " at " << at;
        EXPECT_NEAR (pitchNear (s, static_cast<std::size_t> (0.15 * rate) - window / 2, window, c.dipHz), c.dipHz, 1.5)
            << c.what;
        EXPECT_NEAR (pitchNear (s, static_cast<std::size_t> (0.1 * rate) - window / 2, window, 300.0), 300.0, 2.0)
            << c.what << " crossing";
    }
}

TEST (RobotEngineSound, DelayAddsATwentyMillisecondCombAndLimitsTheSum)
{
    // The same clip twice: the delay changes nothing that would rebuild it.
    Rig rig (vowelVoice ({{"volumeDb", 6.0}}));
    rig.strike (60);
    const auto x = rig.play (20, 1)[0];
    rig.engine.setState (vowelVoice ({{"volumeDb", 6.0}, {"delay", 0.5}}));
    rig.strike (60);
    const auto y = rig.play (20, 1)[0];

    // +6 dB, +3 dB and full velocity drive the dry voice past full scale: it is not limited.
    float dryPeak = 0.0f, combPeak = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        dryPeak = std::max (dryPeak, std::abs (x[i]));
        combPeak = std::max (combPeak, std::abs (y[i]));
    }
    EXPECT_GT (dryPeak, 1.5f);
    EXPECT_LE (combPeak, 1.0f);

    // Below full scale the comb is y[n] = x[n] + 0.5 c[n - 882], with c[n] = x[n] + 0.425 c[n - 882].
    std::vector<double> line (x.size(), 0.0);
    int compared = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double delayed = n >= 882 ? line[n - 882] : 0.0;
        line[n] = x[n] + 0.425 * delayed;
        const double expected = x[n] + 0.5 * delayed;
        if (std::abs (expected) < 0.99)
        {
            ASSERT_NEAR (y[n], expected, 1e-4) << n;
            ++compared;
        }
        else
            ASSERT_NEAR (std::abs (y[n]), 1.0f, 0.011f) << n;
    }
    EXPECT_GT (compared, 4000);
}

TEST (RobotEngineSound, ChannelLayouts)
{
    // Pan 0.5: left sqrt(2) cos(3 pi / 8), right sqrt(2) sin(3 pi / 8), mono their mean.
    Rig rig (vowelVoice ({{"phrasePan0", 0.5}}));
    rig.strike (60);
    const auto stereo = rig.play (10, 2);
    rig.strike (60);
    const auto mono = rig.play (10, 1);
    rig.strike (60);
    const auto four = rig.play (10, 4, 0.0f, 0.25f); // channels 2 and 3 keep what they held
    rig.strike (60);
    rig.play (10, 0); // nothing to write to, nothing breaks

    const auto l = rms (stereo[0], 0, stereo[0].size());
    ASSERT_GT (l, 0.01);
    const double unpanned = l / 0.5411961;
    EXPECT_NEAR (rms (stereo[1], 0, stereo[1].size()) / unpanned, 1.3065630, 1e-4);
    EXPECT_NEAR (rms (mono[0], 0, mono[0].size()) / unpanned, 0.9238795, 1e-4);
    for (std::size_t i = 0; i < stereo[0].size(); ++i)
    {
        ASSERT_FLOAT_EQ (mono[0][i], (stereo[0][i] + stereo[1][i]) * 0.5f) << i;
        ASSERT_NEAR (four[0][i] - 0.25f, stereo[0][i], 1e-6f) << i;
        ASSERT_NEAR (four[1][i] - 0.25f, stereo[1][i], 1e-6f) << i;
        ASSERT_EQ (four[2][i], 0.25f) << i;
        ASSERT_EQ (four[3][i], 0.25f) << i;
    }
}

TEST (RobotEngineSound, WaveformSnapshotHoldsTheLastOutputInRingOrder)
{
    Rig rig (vowelVoice ({{"phrasePan0", -0.3}}));
    WaveformDisplayRing::Samples shown{};
    int position = -1;
    ASSERT_TRUE (rig.engine.readWaveform (shown, position));
    EXPECT_EQ (position, 0);

    rig.strike (60);
    std::vector<float> mono;
    const auto out = rig.play (3); // 1323 samples: the next one goes to 1323 mod 512 = 299
    for (std::size_t i = 0; i < out[0].size(); ++i)
        mono.push_back ((out[0][i] + out[1][i]) * 0.5f);
    ASSERT_TRUE (rig.engine.readWaveform (shown, position));
    EXPECT_EQ (position, 299);
    for (int j = 0; j < 512; ++j)
        ASSERT_FLOAT_EQ (shown[static_cast<std::size_t> ((299 + j) % 512)],
                         mono[mono.size() - 512 + static_cast<std::size_t> (j)])
            << j;
    const float level = rig.engine.getOutputLevel();
    EXPECT_GT (level, 0.01f);

    // An empty block changes neither the level nor the picture.
    juce::AudioBuffer<float> empty (2, 0);
    rig.engine.render (empty, rig.midi);
    WaveformDisplayRing::Samples again{};
    ASSERT_TRUE (rig.engine.readWaveform (again, position));
    EXPECT_EQ (position, 299);
    EXPECT_EQ (again, shown);
    EXPECT_EQ (rig.engine.getOutputLevel(), level);

    rig.engine.reset();
    ASSERT_TRUE (rig.engine.readWaveform (again, position));
    EXPECT_EQ (position, 0);
    EXPECT_EQ (again, WaveformDisplayRing::Samples{});
}

TEST (WaveformDisplayRing, PanelReadsWholeSnapshotsWhileTheAudioThreadWrites)
{
    // Each block is a constant level of its own, so a snapshot mixing two
    // copies would show a level out of place for its position.
    WaveformDisplayRing ring;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread panel (
        [&]
        {
            WaveformDisplayRing::Samples s{};
            int position = 0;
            while (!done.load())
            {
                if (!ring.read (s, position))
                    continue;
                ++reads;
                // Block b writes 64 samples of value b; the snapshot's newest
                // sample sits just before `position` and the values fall by one
                // every 64 samples going back.
                const float newest = s[static_cast<std::size_t> ((position + 511) % 512)];
                for (int back = 0; back < 512; ++back)
                {
                    const float expected = std::max (0.0f, newest - static_cast<float> (back / 64));
                    if (newest >= 8.0f && s[static_cast<std::size_t> ((position + 511 - back) % 512)] != expected)
                    {
                        ++torn;
                        break;
                    }
                }
            }
        });
    // Keep writing until the panel has read a fair number of snapshots: on a
    // loaded machine its thread may not run at all during a fixed count.
    // Block values stay below 2^24 so every one is exact as a float.
    for (int b = 0; b < 20000 || (reads.load() < 200 && b < 4000000); ++b)
    {
        for (int i = 0; i < 64; ++i)
            ring.push (static_cast<float> (b));
        ring.publish();
    }
    done = true;
    panel.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (reads.load(), 0);
}
