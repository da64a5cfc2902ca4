// A song whose time signature counts in halves, eighths or sixteenths, opened
// in the running window and played with the click on: the engine keeps the
// song's own signature, and the click falls on every one of its beats, with
// the accent once a bar.

#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr double bpm = 120.0;

struct Signature
{
    int numerator, denominator;
};

juce::String projectIn (const Signature& s)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Clicks",
  "global": {"bpm": 120.0, "beatsPerBar": NUM, "beatUnit": DEN, "metronomeEnabled": true, "metronomeVolume": 1.0,
             "songEndBeat": 64.0},
  "nextContentId": 900, "nextTrackId": 40, "tracks": [], "contents": []
})")
        .replace ("NUM", juce::String (s.numerator))
        .replace ("DEN", juce::String (s.denominator));
}

struct Click
{
    juce::int64 at;
    float peak;
};

// Where each click starts (after a stretch of silence) and how loud it gets.
std::vector<Click> clicksIn (const std::vector<float>& left)
{
    constexpr juce::int64 notQuiet = std::numeric_limits<juce::int64>::min();
    std::vector<Click> clicks;
    juce::int64 quietSince = -1000; // silence before the start
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float v = std::abs (left[i]);
        if (v <= 1.0e-5f)
        {
            if (quietSince == notQuiet)
                quietSince = (juce::int64) i;
            continue;
        }
        if (quietSince != notQuiet && (juce::int64) i - quietSince > 200)
            clicks.push_back ({(juce::int64) i, 0.0f});
        quietSince = notQuiet;
        if (!clicks.empty())
            clicks.back().peak = std::max (clicks.back().peak, v);
    }
    return clicks;
}

class MetronomeNoteValue : public VirodadTest::ProjectWindowFixture, public testing::WithParamInterface<Signature>
{
};

TEST_P (MetronomeNoteValue, TheEngineKeepsTheSongsSignatureAndClicksOnItsBeats)
{
    const auto sig = GetParam();
    ASSERT_TRUE (openWindow (projectIn (sig)));
    engine.prepareToPlay (rate, block);
    pumpMessages (10);

    const auto meter = engine.getMeterMap().meterAtBar (0);
    EXPECT_EQ (meter.numerator, sig.numerator);
    EXPECT_EQ (meter.denominator, sig.denominator);
    EXPECT_DOUBLE_EQ (engine.getMeterMap().barToBeat (1), sig.numerator * 4.0 / sig.denominator);

    // One beat of the signature: its note value at 120 quarters a minute.
    const double spacing = rate * 60.0 / bpm * 4.0 / sig.denominator;

    // Two bars and a beat more, played block by block as the device takes them.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil ((2 * sig.numerator + 1.5) * spacing / block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            left.push_back (buffer.getSample (0, i));
        if (b % 10 == 0)
            pumpMessages (1);
    }

    const auto clicks = clicksIn (left);
    ASSERT_GE (clicks.size(), (size_t) (sig.numerator + 2)) << "fewer clicks than two bars' worth";
    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR ((double) (clicks[i].at - clicks[i - 1].at), spacing, 2.0) << "click " << i;

    // The loudest clicks come once a bar, on the same beat of each bar.
    float loudest = 0.0f;
    for (const auto& c : clicks)
        loudest = std::max (loudest, c.peak);
    std::vector<size_t> accented;
    for (size_t i = 0; i < clicks.size(); ++i)
        if (clicks[i].peak > loudest * 0.85f)
            accented.push_back (i);
    ASSERT_GE (accented.size(), 2u);
    for (size_t i = 1; i < accented.size(); ++i)
        EXPECT_EQ (accented[i] - accented[i - 1], (size_t) sig.numerator) << "accent " << i;
}

INSTANTIATE_TEST_SUITE_P (Signatures, MetronomeNoteValue,
                          testing::Values (Signature{7, 16}, Signature{3, 2}, Signature{6, 8}, Signature{5, 4}),
                          [] (const testing::TestParamInfo<Signature>& info)
                          {
                              return "In" + std::to_string (info.param.numerator) + "_"
                                     + std::to_string (info.param.denominator);
                          });
} // namespace
