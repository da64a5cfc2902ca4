#include "support/realtime/RealtimeChecker.h"

#include "effects/dsp/AdsrEchoEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// The echo rings hold only as far back as the echoes can reach, yet sound
// like rings of the full ten seconds: the same samples for any delay time of
// the range, and after an envelope that reaches further has grown them.
namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

struct Settings
{
    float timeL = 500.0f, timeR = 500.0f, attack = 0.0f, decay = 200.0f, sustain = 0.5f, release = 1000.0f;
    float darkness = 0.0f, drift = 0.0f;
};

void apply (AdsrEchoEngine& e, const Settings& s)
{
    e.timeLeftMs = s.timeL;
    e.timeRightMs = s.timeR;
    e.attackMs = s.attack;
    e.decayMs = s.decay;
    e.sustain = s.sustain;
    e.releaseMs = s.release;
    e.echoVolumeTarget.store (0.7f);
    e.dryWetTarget.store (0.5f);
    e.darknessTarget.store (s.darkness);
    e.driftTarget.store (s.drift);
    e.rebuildRequested = true;
}

// Block `b` of a seeded noise burst over blocks [from, to), silence around it.
void fill (juce::AudioBuffer<float>& buffer, int b, int to, int from = 0)
{
    juce::Random random (1000 + b);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            buffer.setSample (ch, i, b >= from && b < to ? random.nextFloat() - 0.5f : 0.0f);
}

// Blocks through an engine; `change` may set new settings before a block.
std::vector<float> run (AdsrEchoEngine& e, int blocks, int noiseBlocks,
                        const std::function<void (AdsrEchoEngine&, int)>& change, int noiseFrom = 0)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        change (e, b);
        fill (buffer, b, noiseBlocks, noiseFrom);
        e.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
    }
    return out;
}

bool same (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (EchoRingReach, ShortRingsSoundLikeFullOnesForEveryTimeOfTheRange)
{
    struct Case
    {
        const char* name;
        Settings settings;
        std::vector<std::pair<int, float>> timeMoves; // block, new left time (the right follows at 1.37x)
    };
    const std::vector<Case> cases = {
        {"short echoes", {250.0f, 250.0f, 0.0f, 200.0f, 0.3f, 1000.0f}, {}},
        {"longest time", {2000.0f, 2000.0f, 0.0f, 200.0f, 0.5f, 1000.0f}, {}},
        {"long envelope", {700.0f, 1300.0f, 300.0f, 900.0f, 0.8f, 2500.0f}, {}},
        {"shortest time, 64 echoes", {10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 5000.0f}, {}},
        {"coloured", {333.0f, 456.0f, 0.0f, 200.0f, 0.6f, 1500.0f, 0.6f, 0.7f}, {}},
        {"time swept over the range", {120.0f, 160.0f, 0.0f, 300.0f, 0.6f, 1200.0f},
         {{40, 2000.0f}, {120, 10.0f}, {160, 1460.0f}, {240, 2000.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double reach = AdsrEchoEngine::echoReachSeconds (c.settings.attack, c.settings.decay, c.settings.release, false);
        AdsrEchoEngine sized, full;
        apply (sized, c.settings);
        apply (full, c.settings);
        sized.prepare (rate, reach);
        full.prepare (rate);
        EXPECT_LT (sized.ringSamples(), full.ringSamples());
        auto change = [&c] (AdsrEchoEngine& e, int b)
        {
            for (const auto& [at, ms] : c.timeMoves)
                if (at == b)
                {
                    e.timeLeftMs = ms;
                    e.timeRightMs = std::min (2000.0f, ms * 1.37f);
                    e.rebuildRequested = true;
                }
        };
        // Noise for the first ten seconds, then the tails: 14 s in all.
        const int blocks = (int)(14.0 * rate / block), noise = (int)(10.0 * rate / block);
        EXPECT_TRUE (same (run (sized, blocks, noise, change), run (full, blocks, noise, change)));
    }
}

// An envelope that reaches further, set while playing (backed first by the
// setting thread or, as automation moves it, not), lengthens the rings in
// place: the history they held stays where the echoes read it, also once the
// short rings have wrapped. (Sound older than the short rings' reach at the
// change is gone: the noise here starts within it.)
TEST (EchoRingReach, AFurtherEnvelopeLengthensTheRingsWithTheirHistory)
{
    Settings shortTail{400.0f, 550.0f, 0.0f, 100.0f, 0.5f, 200.0f};
    const double before = AdsrEchoEngine::echoReachSeconds (shortTail.attack, shortTail.decay, shortTail.release, false);
    const double after = AdsrEchoEngine::echoReachSeconds (0.0f, 1000.0f, 5000.0f, false);
    ASSERT_LT (before, 2.5);
    ASSERT_GT (after, 7.0);
    ASSERT_DOUBLE_EQ (AdsrEchoEngine::echoReachSeconds (0.0f, 0.0f, 0.0f, true), AdsrEchoEngine::fullReachSeconds);

    // Noise for long enough that the short rings wrap before the change.
    for (const bool offered : {true, false})
        for (const double growAtSeconds : {1.0, 4.1, 5.3})
        {
            SCOPED_TRACE (juce::String (offered ? "backed first, " : "moved, ") + juce::String (growAtSeconds));
            AdsrEchoEngine sized, full;
            apply (sized, shortTail);
            apply (full, shortTail);
            sized.prepare (rate, before);
            full.prepare (rate);
            const int shortRing = sized.ringSamples();
            const int growAt = (int)(growAtSeconds * rate / block);
            auto change = [&] (AdsrEchoEngine& e, int b)
            {
                if (b != growAt)
                    return;
                if (offered && &e == &sized)
                    e.offerReach (after);
                e.decayMs = 1000.0f;
                e.releaseMs = 5000.0f;
                e.sustain = 0.9f;
                e.rebuildRequested = true;
            };
            const int blocks = (int)(14.0 * rate / block), noise = (int)(8.0 * rate / block);
            const int noiseFrom = std::max (0, growAt - (int)(1.9 * rate / block));
            const auto reference = run (full, blocks, noise, change, noiseFrom);
            std::vector<float> grown;
            VirodadTest::RealtimeCounts counts;
            juce::AudioBuffer<float> buffer (2, block);
            for (int b = 0; b < blocks; ++b)
            {
                change (sized, b);
                fill (buffer, b, noise, noiseFrom);
                {
                    VirodadTest::RealtimeChecker armed;
                    sized.process (buffer);
                    counts.allocations += armed.counts().allocations;
                    counts.frees += armed.counts().frees;
                }
                for (int ch = 0; ch < 2; ++ch)
                    grown.insert (grown.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
            }
            EXPECT_GT (sized.ringSamples(), shortRing);
            EXPECT_TRUE (same (grown, reference));
            EXPECT_EQ (counts.allocations, 0);
            EXPECT_EQ (counts.frees, 0);
        }
}
