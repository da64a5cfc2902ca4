/*
 * Tests the terrain instrument in two layers. The static functions (height formulas, orbit cycles,
 * band-limited levels, cubic read) are held against values worked out independently. The engine
 * tests then follow the path setState, prepare, table build on the worker thread, render, and read
 * back the sound, the state or the build count. Tables are built apart from the audio thread and
 * taken over while rendering, so a test that judges tuning or table contents must first wait for a
 * build and then render. The thread tests cover the same hand-over with knobs moving, allocation
 * being watched or the engine being destroyed.
 */
#include "../EngineRenderHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace VirodadTest;

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

// Polls the build counter once a millisecond until it reaches the wanted number. A timeout returns
// false instead of failing here, so callers wrap the call in ASSERT_TRUE or EXPECT_TRUE.
bool waitForTables (TerrainInstrumentEngine& e, int builds, int timeoutMs = 5000)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (juce::Time::getMillisecondCounter() < until)
    {
        // The comparison is at least, not equal: the worker may finish more than one build between
        // two polls.
        if (e.getBuildCount() >= builds)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}
} // namespace

// Points are chosen where a formula collapses to a number that can be checked by hand; the plane's
// centre is (50, 50).
TEST (TerrainHeight, FormulasAtChosenPoints)
{
    using T = TerrainInstrumentEngine;
    // The numbers 0, 21 and -1 must land on the same centre height as algorithm 9, so a number
    // just outside 1 to 20 still gives a usable terrain.
    for (int a : {0, 9, 21, -1})
        EXPECT_FLOAT_EQ (T::terrainHeight (50, 50, a), 2.0f) << a;
    // At the centre rho and th are both 0, so algorithm 5 leaves (0.5 * cos 0 + 0 + 0) * (1 - 0) =
    // 0.5. The same formula is written out in the table below.
    EXPECT_FLOAT_EQ (T::terrainHeight (50, 50, 5), 0.5f);
    EXPECT_FLOAT_EQ (T::terrainHeight (50, 50, 15), 0.85f);
    // Algorithm 3 must step up by 0.75 to 1.25 as x crosses 32, which pins the place of the edge
    // without fixing the heights on either side.
    EXPECT_NEAR (T::terrainHeight (32.5f, 10, 3) - T::terrainHeight (31.5f, 10, 3), 1.0f, 0.25f);
    EXPECT_FLOAT_EQ (T::terrainHeight (53, 38, 16), -1.0f);
    // Hand-worked values of the others at (20, 70): x = -30, y = 20.
    struct Case
    {
        int algorithm;
        float expected;
    };
    // Coordinates are taken from the centre: 20 - 50 = -30 and 70 - 50 = 20, so r is sqrt(900 +
    // 400), about 36.06. Dividing by 50 gives rho about 0.72, which reaches 1 at 50 units from the
    // centre.
    const float x = -30.0f, y = 20.0f, r = std::sqrt (1300.0f), th = std::atan2 (y, x), rho = r / 50.0f;
    // The expected values repeat the formulas with the point's numbers put in, not a call to the
    // engine. In algorithm 19, t is about -1.529 and its floor is -2, so the fraction is 0.471 and
    // the sawtooth -0.059; truncating toward zero instead would give a negative fraction and a
    // wrong height.
    const std::vector<Case> cases = {
        {1, 0.5f * std::sin (0.4f) + 0.3f * std::sin (1.0f) + 0.2f * std::sin (2.0f) + 0.21f},
        {7, std::sin (0.05f * -50.0f) + std::sin (0.05f * 90.0f) + 0.5f * std::sin (2.0f)},
        {12, 0.72f * std::sin (0.22f * r + 3 * th) + (900.0f - 400.0f) / 2500.0f + 0.35f * std::cos (0.35f * r - 2 * th)
                 - 0.22f * std::exp (-1300.0f / 900.0f)},
        {18, [] { const float X = -30.0f / 35, Y = 20.0f / 35, p = std::abs (0.55f * Y + X + 0.2f), q = std::abs (Y - 0.4f * X - 0.15f);
                  // With p about 0.343 and q about 0.764 this comes to about 0.472. The term
                  // inside abs is negative here, so losing the abs would show.
                  return 1.3f * std::abs (p - 0.85f * q - 0.3f) - 0.65f * p - 0.45f * q + 0.25f; }()},
        {19, [] { const float t = 400.0f / 1700 - 30.0f / 17; return (0.2f * std::cos (1.8f) + 0.8f) * (2 * (t - std::floor (t)) - 1); }()},
        {5, (0.5f * std::cos (8 * rho + 5 * th) + std::sin (10 * rho + 3 * th) + 0.3f * std::sin (2 * th + 12 * rho)) * (1 - rho)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (T::terrainHeight (20, 70, c.algorithm), c.expected, 1e-5f) << c.algorithm;
    // Every formula gives a finite height everywhere, off the plane too.
    for (int a = 1; a <= 20; ++a)
        for (float px = -20; px < 120; px += 7.3f)
            for (float py = -20; py < 120; py += 6.1f)
                ASSERT_TRUE (std::isfinite (T::terrainHeight (px, py, a))) << a << " " << px << " " << py;
}

TEST (TerrainWavetables, LevelFifteenIsAPureSineAndAFlatTerrainIsSilent)
{
    // The sixteen levels lie end to end in one array, so level n starts at n * 2048.
    std::vector<float> cycle (2048), levels (2048 * 16);
    for (int i = 0; i < 2048; ++i)
        cycle[(size_t)i] = i < 1024 ? 1.0f : -1.0f;
    TerrainInstrumentEngine::buildBandLimitedLevels (cycle.data(), levels.data());
    const float* top = levels.data() + 15 * 2048;
    // The sine is scaled by the table's own peak, so this checks the shape of the top level and
    // leaves its loudness open.
    float peak = 0.0f;
    for (int i = 0; i < 2048; ++i)
        peak = std::max (peak, std::abs (top[i]));
    // The half-sample shift follows from the square's centre: at 511.5 the phase is 512 / 2048, a
    // quarter turn, where the sine peaks. Without it the comparison would be off by about 0.003 of
    // a radian.
    for (int i = 0; i < 2048; i += 64)
        EXPECT_NEAR (top[i], peak * std::sin (2.0 * juce::MathConstants<double>::pi * (i + 0.5) / 2048.0), 1e-4) << i; // the square is centred on 511.5
    // A flat terrain: zeros everywhere (the Checkered Grid's plateau, well inside one square).
    std::vector<float> flat (2048);
    // Both algorithms are 13 and the radius is 0. Only the cycle is checked, and for exact zero
    // rather than a small residue; levels is reused here just as room for the second output.
    TerrainInstrumentEngine::buildOrbitCycle (16, 16, 0.0f, 0.5f, 13, 13, 0.0f, flat.data(), levels.data());
    for (int i = 0; i < 2048; i += 31)
        EXPECT_EQ (flat[(size_t)i], 0.0f);
}

// Each level against its definition summed in double precision: the cycle's
// harmonics below the level's limit, the top fifth of them faded out with a
// raised cosine, the mean taken off and the peak brought near the cycle's.
TEST (TerrainWavetables, EveryLevelMatchesItsHarmonicSumToFloatRounding)
{
    constexpr int N = TerrainInstrumentEngine::cycleLength;
    const double pi = juce::MathConstants<double>::pi;
    // One orbit to build: its centre and radius on the plane, the two algorithm numbers and the
    // morph between them. The three orbits used differ in each of these.
    struct Orbit
    {
        float x, y, radius;
        int a, b;
        float morph;
    };
    // The products k * t are looked up modulo N, because a whole turn changes nothing. This
    // replaces millions of sine and cosine calls by table reads; the largest product, 1023 * 2047,
    // fits an int.
    std::vector<std::complex<double>> turn (N); // e^(2 pi i m / N)
    for (int m = 0; m < N; ++m)
        turn[(size_t)m] = std::polar (1.0, 2.0 * pi * m / N);
    for (const auto& o : {Orbit {35, 50, 20, 4, 9, 0.4f}, Orbit {60, 42, 14, 14, 3, 0.0f}, Orbit {50, 50, 30, 17, 20, 0.7f}})
    {
        std::vector<float> cycle (N), levels ((size_t)N * 16);
        TerrainInstrumentEngine::buildOrbitCycle (o.x, o.y, o.radius, 0.5f, o.a, o.b, o.morph, cycle.data(), levels.data());
        // A plain discrete Fourier sum, slow but independent of whatever transform the engine
        // uses. The conjugate makes it the forward direction, and the unconjugated table brings it
        // back below.
        std::vector<std::complex<double>> spectrum (N / 2);
        for (int k = 0; k < N / 2; ++k)
            for (int t = 0; t < N; ++t)
                spectrum[(size_t)k] += (double)cycle[(size_t)t] * std::conj (turn[(size_t)(k * t % N)]);
        // The floor of 1e-6 here and on the level's peak keeps the ratio below finite when a cycle
        // or level is silent.
        const double sourcePeak = std::max (1e-6, (double)peakOf (cycle.data(), N));
        for (int n = 0; n < 16; ++n)
        {
            const int H = TerrainInstrumentEngine::harmonicLimits[(size_t)n];
            // H is exclusive and k0 is the last harmonic at full gain. For H = 64, 0.78 * 64 =
            // 49.92 gives k0 = 49; harmonic 50 then gets about 0.989 and harmonic 63 about 0.011.
            // The lower bound of 1 keeps the fundamental whole at small limits.
            const int k0 = std::max ((int)std::floor (0.78 * H), 1);
            std::vector<double> level (N, 0.0);
            for (int k = 1; k < H; ++k)
            {
                // H - k0 cannot be zero where it is used: the fade branch is reached only for k
                // above k0 and below H.
                const double gain = k <= k0 ? 1.0 : 0.5 * (1.0 + std::cos (pi * (k - k0) / (H - k0)));
                // Starting at k = 1 leaves out the mean. The factor 2 / N stands for each harmonic
                // together with its mirror image above N / 2, which a real signal has and the
                // spectrum here does not store.
                for (int t = 0; t < N; ++t)
                    level[(size_t)t] += 2.0 / N * gain * (spectrum[(size_t)k] * turn[(size_t)(k * t % N)]).real();
            }
            double peak = 1e-6;
            for (double v : level)
                peak = std::max (peak, std::abs (v));
            // Peak matching is limited to between half and double. With a source peak of 0.8, a
            // level peaking at 0.5 is raised by 1.6, but one peaking at 0.2 would need 4 and gets
            // 2.
            const double gain = std::clamp (sourcePeak / peak, 0.5, 2.0);
            const float* built = levels.data() + (size_t)n * N;
            double worst = 0.0;
            // The reference is clipped to the range -1 to 1 after the gain, so a level pushed past
            // full scale is expected clipped, not scaled down.
            for (int t = 0; t < N; ++t)
                worst = std::max (worst, std::abs (built[t] - std::clamp (level[(size_t)t] * gain, -1.0, 1.0)));
            EXPECT_LT (worst, 2e-5) << "algorithm " << o.a << " level " << n;
        }
    }
}

TEST (TerrainInstrumentState, DefaultsClampsAndOlderKeysAsATable)
{
    struct Case
    {
        const char* state;
        std::function<void (const TerrainInstrumentEngine&)> check;
    };
    // Algorithm A turns 0 into its default 9, while B keeps 0 as its lowest value and clamps -3 to
    // it. The key volume is a linear gain turned into decibels: 20 * log10(0.5) is -6.02, and 0,
    // which has no logarithm, becomes -100. The azimuth passes unclamped, the elevation stops at
    // 1.2.
    const std::vector<Case> cases = {
        {"{}", [] (const TerrainInstrumentEngine& e) { EXPECT_EQ (e.algorithmA, 9); EXPECT_EQ (e.algorithmB, 5); }},
        {R"({"algorithm":0,"algorithmB":-3})", [] (const TerrainInstrumentEngine& e) { EXPECT_EQ (e.algorithmA, 9); EXPECT_EQ (e.algorithmB, 0); }},
        {R"({"algorithm":25})", [] (const TerrainInstrumentEngine& e) { EXPECT_EQ (e.algorithmA, 20); }},
        {R"({"volume":0.5})", [] (const TerrainInstrumentEngine& e) { EXPECT_NEAR (e.base.volumeDb, -6.02f, 0.01f); }},
        {R"({"volume":0})", [] (const TerrainInstrumentEngine& e) { EXPECT_FLOAT_EQ (e.base.volumeDb, -100.0f); }},
        {R"({"attackMs":50})", [] (const TerrainInstrumentEngine& e) { EXPECT_FLOAT_EQ (e.base.ampAttack, 50.0f); }},
        {R"({"unisonVoices":0,"unisonDetune":-5})", [] (const TerrainInstrumentEngine& e) { EXPECT_EQ (e.unisonVoices, 1); EXPECT_FLOAT_EQ (e.base.unisonDetune, 0.0f); }},
        {R"({"unisonVoices":12})", [] (const TerrainInstrumentEngine& e) { EXPECT_EQ (e.unisonVoices, 8); }},
        {R"({"camAzimuth":7,"camElevation":3})", [] (const TerrainInstrumentEngine& e) { EXPECT_FLOAT_EQ (e.cameraAzimuth, 7.0f); EXPECT_FLOAT_EQ (e.cameraElevation, 1.2f); }},
    };
    for (const auto& c : cases)
    {
        // Each row gets a fresh engine, so a key missing from its state shows the default and not
        // a value left by the row before.
        TerrainInstrumentEngine e;
        e.setState (json (c.state));
        SCOPED_TRACE (c.state);
        c.check (e);
    }
    TerrainInstrumentEngine e;
    EXPECT_EQ (e.getName(), "Terrain");
    EXPECT_EQ (e.getModulationTargets().size(), 20u);
    // The bypass key is absent from a default state and appears once the bypass is on. Setting one
    // bypass must not bring the other key along.
    EXPECT_FALSE (e.getState().hasProperty ("filterBypass"));
    e.setState (json (R"({"filterBypass":true})"));
    const auto s = e.getState();
    EXPECT_TRUE ((bool)s["filterBypass"]);
    EXPECT_FALSE (s.hasProperty ("ampEnvBypass"));

    // Round trips, the factory presets among them.
    for (const auto& [name, preset] : TerrainInstrumentEngine::factoryPresets())
    {
        // The second state is compared with the first engine's state, not with the preset, because
        // setState may fill in defaults, clamp or translate older keys.
        TerrainInstrumentEngine a, b;
        a.setState (preset);
        b.setState (a.getState());
        EXPECT_EQ (juce::JSON::toString (b.getState()), juce::JSON::toString (a.getState())) << name;
    }
    EXPECT_EQ (TerrainInstrumentEngine::factoryPresets().size(), 5);
}

TEST (TerrainInstrument, PlaysInTuneFromTheWorkersTablesWithoutAllocating)
{
    TerrainInstrumentEngine e;
    // Motion off and no stereo separation keep the orbit still, so the tables stay the same during
    // the pitch measurement and no later build is called for.
    e.setState (json (R"({"autoMotionEnabled":false,"stereoSeparation":0,"ampSustain":1,"ampAttackMs":1,"volumeDb":0,"algorithm":9})"));
    e.prepare (48000.0, 128);
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    // Room for the MIDI events and for the 100 * 128 collected samples is taken before the checker
    // starts, so that the test's own work in the loop does not allocate.
    midi.ensureSize (256);
    ASSERT_TRUE (waitForTables (e, 1));
    std::vector<float> left;
    left.reserve (100 * 128);
    {
        RealtimeChecker checker;
        for (int b = 0; b < 200; ++b)
        {
            midi.clear();
            if (b == 0)
                midi.addEvent (noteOnAt (57, 127), 0);
            e.syncParameters();
            e.render (block, midi);
            // The first 100 blocks, about 0.27 seconds, are left out so that the attack and the
            // table hand-over are past before level and pitch are measured.
            if (b >= 100)
                for (int i = 0; i < 128; ++i)
                    left.push_back (block.getSample (0, i));
        }
        EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    }
    EXPECT_GT (rms (left.data(), (int)left.size()), 0.05);
    // Note 57 is 220 Hz, a period of about 218.18 samples at 48 kHz. One cent is then only about
    // 0.13 of a sample.
    const double period = measuredPeriod (left.data(), (int)left.size(), 48000.0 / 220.0, 4);
    EXPECT_LT (std::abs (1200.0 * std::log2 ((48000.0 / 220.0) / period)), 1.0);
    // No motion, nothing changing: after the builds of prepare and the first block, no further one is asked for.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    renderEngine (e, 128, {});
    // The count is read after a pause and one more block, so builds still under way have landed.
    // One second of rendering must then leave it unchanged, and the pause after that gives an
    // unwanted build time to be counted.
    const int builds = e.getBuildCount();
    EXPECT_LE (builds, 2);
    renderEngine (e, 48000, {});
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (e.getBuildCount(), builds);
}

TEST (TerrainInstrument, StereoOrbitCentresAndRadiusBoundsUnderMotion)
{
    TerrainInstrumentEngine e;
    e.setState (json (R"({"autoMotionEnabled":false,"stereoSeparation":0.5,"circleRadius":20})"));
    e.prepare (48000.0, 128);
    ASSERT_TRUE (waitForTables (e, 1));
    // The finished build is not yet what the voices read; rendering takes it over, which the
    // comparisons of currentLevel depend on.
    renderEngine (e, 256, {});
    EXPECT_TRUE (e.rightTablesDiffer());
    // Left orbit centred at x 41, right at 59: build both by hand and compare with the worker's.
    std::vector<float> cycle (2048), levels (2048 * 16);
    // Algorithms 9 and 5 and morph 0 are the engine's defaults, as the state above does not set
    // them. A change of those defaults has to be made here too.
    TerrainInstrumentEngine::buildOrbitCycle (41, 50, 20, 0.5f, 9, 5, 0.0f, cycle.data(), levels.data());
    for (int i = 0; i < 2048; i += 97)
        EXPECT_NEAR (e.currentLevel (0, 0)[i], levels[(size_t)i], 1e-6f);
    TerrainInstrumentEngine::buildOrbitCycle (59, 50, 20, 0.5f, 9, 5, 0.0f, cycle.data(), levels.data());
    for (int i = 0; i < 2048; i += 97)
        EXPECT_NEAR (e.currentLevel (1, 0)[i], levels[(size_t)i], 1e-6f);

    TerrainInstrumentEngine moving;
    // With a radius of 45 the centre must stay within 45 to 54 on both axes: 45 - 45 = 0 and 54 +
    // 45 = 99, so the orbit stays on the plane. The loop looks every 25 ms over five seconds of
    // sound.
    moving.setState (json (R"({"circleRadius":45,"motionSpeed":10,"motionMode":0})"));
    moving.prepare (48000.0, 128);
    for (int i = 0; i < 200; ++i)
    {
        renderEngine (moving, 1200, {});
        ASSERT_GE (moving.getOrbitX(), 45.0f);
        ASSERT_LE (moving.getOrbitX(), 54.0f);
        ASSERT_GE (moving.getOrbitY(), 45.0f);
        ASSERT_LE (moving.getOrbitY(), 54.0f);
    }
}

TEST (TerrainInstrument, StealingPedalBendAndUnisonGains)
{
    TerrainInstrumentEngine e;
    // The long release keeps the released voices sounding, so the next notes have to steal and
    // cannot simply take a free voice.
    e.setState (json (R"({"ampReleaseMs":5000,"ampSustain":1})"));
    e.prepare (48000.0, 128);
    std::vector<EngineEvent> events;
    // Eight notes fill the eight voices, note 50 + i in voice i; the voice numbers below rest on
    // that order.
    for (int i = 0; i < 8; ++i)
        events.push_back ({0, noteOnAt (50 + i)});
    // Note 52 is let go before 51, yet voice 1 goes first: the choice follows the voice's age, not
    // the order of the note-offs.
    events.push_back ({128, noteOffAt (52)});
    events.push_back ({128, noteOffAt (51)});
    events.push_back ({256, noteOnAt (80)});
    renderEngine (e, 384, events);
    EXPECT_EQ (e.getVoice (1).note, 80); // the older releasing voice (both released together: lower age)
    renderEngine (e, 128, {{0, noteOnAt (81)}});
    EXPECT_EQ (e.getVoice (2).note, 81);
    renderEngine (e, 128, {{0, noteOnAt (82)}});
    EXPECT_EQ (e.getVoice (0).note, 82); // none releasing: the oldest

    TerrainInstrumentEngine p;
    p.prepare (48000.0, 128);
    // The pedal goes down before the note, so the note-off at sample 128 is only remembered.
    // Lifting the pedal must then start the release without a second note-off.
    renderEngine (p, 256, {{0, controllerAt (64, 100)}, {0, noteOnAt (60)}, {128, noteOffAt (60)}});
    EXPECT_FALSE (p.getVoice (0).releasing);
    renderEngine (p, 128, {{0, controllerAt (64, 0)}});
    EXPECT_TRUE (p.getVoice (0).releasing);
}

TEST (TerrainInstrument, WorkerKeepsUpUnderMotionWhileTheAudioThreadNeverWaits)
{
    TerrainInstrumentEngine e;
    e.setState (json (R"({"motionSpeed":10,"terrainMorph":0.5,"stereoSeparation":0.7,"hqMode":true,"unisonVoices":4})"));
    e.prepare (48000.0, 128);
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    // Nothing waits for a first build here, so the checker also watches the blocks rendered before
    // and while tables arrive.
    RealtimeChecker checker;
    for (int b = 0; b < 750; ++b)
    {
        midi.clear();
        // Fifteen notes, 48 to 62, come in without a note-off. That is more than the eight voices,
        // so stealing runs under the checker as well.
        if (b % 50 == 0)
            midi.addEvent (noteOnAt (48 + b / 50), 0);
        e.syncParameters();
        e.render (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
    }
    EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    // Finite output alone would also pass with a stalled worker; the count shows that builds went
    // on while the audio thread rendered without waiting.
    EXPECT_GT (e.getBuildCount(), 5);
}

// The engine goes the moment its worker has been woken and has built: the
// worker is then between its request loop and its next wait, where a stop
// that came in between used to be missed, so the destructor waited its two
// seconds and killed the thread. Every stop must be seen at once.
TEST (TerrainInstrument, DestroyedRightAfterAWakeTheWorkerStopsAtOnce)
{
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    int slow = 0;
    for (int round = 0; round < 1000; ++round)
    {
        auto e = std::make_unique<TerrainInstrumentEngine>();
        e->prepare (44100.0, 64);
        // The count is read before the render that wakes the worker, so a rise means a build
        // finished after this point.
        const int before = e->getBuildCount();
        e->render (block, midi); // the terrain starts dirty: this wakes the worker
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        // Even rounds wait for the build to finish and hit the moment just after it. Odd rounds
        // destroy the engine straight after the wake, while the worker may still be starting or
        // building.
        if (round % 2 == 0)
            while (e->getBuildCount() == before && juce::Time::getMillisecondCounter() < until)
                std::this_thread::yield();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        e.reset();
        // The limit of one second lies well above an ordinary stop and below the two-second wait,
        // so a missed stop is told apart from a busy machine.
        if (juce::Time::getMillisecondCounterHiRes() - start > 1000.0)
            ++slow;
        ASSERT_EQ (slow, 0) << "round " << round;
    }
}

// The same moment held open: the worker is stopped while it stands between
// its look for a stop and its wait. The engine must still go at once.
TEST (TerrainInstrument, AStopWhileTheWorkerIsAboutToWaitIsNotMissed)
{
    // Static storage lets the hook's lambda use the counter without a capture. It is atomic
    // because the worker counts up while the test thread reads.
    static std::atomic<int> arrivals {0};
    TerrainInstrumentEngine::workerPauseHook = []
    {
        ++arrivals;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    };
    for (int round = 0; round < 3; ++round)
    {
        // Taken before the engine exists, so the arrival waited for comes from this round's
        // worker. No prepare is needed: construction alone brings the worker to its wait.
        const int before = arrivals.load();
        auto e = std::make_unique<TerrainInstrumentEngine>();
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        while (arrivals.load() == before && juce::Time::getMillisecondCounter() < until)
            std::this_thread::yield();
        ASSERT_GT (arrivals.load(), before) << "the worker never came to its wait";
        // The hook's sleep of 100 ms is still running at this point, so the stop arrives inside
        // the gap. The limit of one second allows for the rest of that sleep.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        e.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << "round " << round;
    }
    // The hook is static and shared by all engines; left in place it would delay the workers of
    // later tests.
    TerrainInstrumentEngine::workerPauseHook = nullptr;
}

// A free voice's unison copies start at random phases: two instruments (and one
// instrument after a fresh prepare) playing the same note do not sound alike to
// the sample, while a test that seeds the generator gets the same start again.
TEST (TerrainInstrument, UnisonCopiesStartAtRandomPhasesUnlessSeeded)
{
    // Sets up an engine, plays one note and returns the left channel. The seed goes in after
    // prepare and before the note starts, and the attack of 0 makes the start phases audible from
    // the first samples.
    const auto firstBlockOfANote = [] (TerrainInstrumentEngine& e, std::optional<juce::int64> seed) {
        e.setState (json (R"({"autoMotionEnabled":false,"unisonVoices":3,"unisonDetune":10,"ampAttackMs":0,"ampSustain":1})"));
        e.prepare (48000.0, 128);
        if (seed)
            e.seedUnisonPhases (*seed);
        EXPECT_TRUE (waitForTables (e, 1));
        renderEngine (e, 128, {}); // takes the built tables
        const auto out = renderEngine (e, 512, {{0, noteOnAt (60, 100)}});
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
    };
    // A table hand-over during the block may move a sample by a rounding step, no more.
    const auto largestDifference = [] (const std::vector<float>& x, const std::vector<float>& y) {
        float most = 0.0f;
        for (size_t i = 0; i < std::min (x.size(), y.size()); ++i)
            most = std::max (most, std::abs (x[i] - y[i]));
        return most;
    };
    TerrainInstrumentEngine a, b;
    const auto first = firstBlockOfANote (a, std::nullopt), second = firstBlockOfANote (b, std::nullopt);
    ASSERT_GT (rms (first.data(), (int)first.size()), 0.001);
    EXPECT_GT (largestDifference (first, second), 0.01f) << "the same start phases in two instruments";
    // Engine a has already played once, so this compares two prepares of one instrument.
    EXPECT_GT (largestDifference (firstBlockOfANote (a, std::nullopt), first), 0.01f) << "prepare started the same phases again";
    TerrainInstrumentEngine c, d;
    // The seeded limit is a hundred times tighter than the 0.01 that unseeded starts must exceed,
    // so the two outcomes cannot overlap.
    EXPECT_LT (largestDifference (firstBlockOfANote (c, 7), firstBlockOfANote (d, 7)), 1.0e-4f);
}

// The panel writes knobs on the message thread while the audio thread renders
// and the worker builds: every value is taken whole at a block start.
TEST (TerrainInstrument, KnobsWrittenFromAnotherThreadWhileRenderingTakeEffectWhole)
{
    TerrainInstrumentEngine e;
    e.setState (json (R"({"autoMotionEnabled":false,"stereoSeparation":0,"ampSustain":1,"ampAttackMs":1,"algorithm":9})"));
    e.prepare (48000.0, 128);
    ASSERT_TRUE (waitForTables (e, 1));
    std::atomic<bool> running {true};
    // Walks through extreme values with no pause: volume swings between -60 and 0 dB, unison runs
    // 1 to 8 and the algorithm 0 to 20. The last call hands the worker its values after the knobs
    // are written.
    std::thread panel ([&] {
        for (int i = 0; running.load(); ++i)
        {
            e.base.volumeDb = (i & 1) != 0 ? -60.0f : 0.0f;
            e.base.morph = (float)(i % 11) / 10.0f;
            e.setFilter ((float)(200 + i % 5000), 0.3f, 0.5f, (float)(i & 1));
            e.setAmpEnvelope (1.0f, 80.0f, 1.0f, 200.0f);
            e.unisonVoices = 1 + i % 8;
            e.algorithmA = i % 21;
            e.filterBypass = i & 1;
            e.autoMotion = (i & 2) != 0;
            e.highQuality = (i & 4) != 0;
            e.publishWorkerValues();
        }
    });
    const auto busy = renderEngine (e, 48000, {{0, noteOnAt (57, 127)}});
    running = false;
    // The thread is joined before its knobs are set again below; otherwise it could overwrite them
    // between two renders.
    panel.join();
    for (int c = 0; c < busy.getNumChannels(); ++c)
        for (int i = 0; i < busy.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (busy.getSample (c, i)));

    // The panel stopped at an arbitrary step, so the knobs that would disturb the level comparison
    // are put back to fixed values. Note 57 is still held and supplies the sound for both renders.
    e.unisonVoices = 1;
    e.autoMotion = false;
    e.highQuality = false;
    e.filterBypass = 1;
    e.base.morph = 0.0f;
    e.algorithmA = 9;
    e.publishWorkerValues();
    e.base.volumeDb = 0.0f;
    const auto loud = renderEngine (e, 9600, {});
    // The volume is changed without publishing worker values, and the next render must still
    // follow it. A drop of 20 dB is a factor of 10^(-20/20) = 0.1.
    e.base.volumeDb = -20.0f;
    const auto quiet = renderEngine (e, 9600, {});
    // Only the second half of each render is measured, leaving 100 ms for the level to settle
    // after a change.
    const float loudPeak = loud.getMagnitude (0, 4800, 4800), quietPeak = quiet.getMagnitude (0, 4800, 4800);
    EXPECT_GT (loudPeak, 0.01f);
    EXPECT_NEAR (quietPeak / loudPeak, 0.1f, 0.01f);
    EXPECT_EQ (e.getState()["volumeDb"], juce::var (-20.0));
    EXPECT_EQ (e.getState()["unisonVoices"], juce::var (1));
}

TEST (TerrainInstrument, TheCubicCycleReadHitsEachSampleAndRunsOnToTheNext)
{
    std::vector<float> cycle (2048);
    // The sine does not close after 2048 samples and the added steps are uneven, so neighbours
    // differ clearly and reading a wrong index shows.
    for (int i = 0; i < 2048; ++i)
        cycle[(size_t)i] = std::sin (0.37f * (float)i) + 0.25f * (float)((i * 7) % 5);
    // The indices sit at both ends as well as inside, because a cubic read there needs neighbours
    // from the other end of the cycle.
    for (int k : {0, 1, 700, 2046, 2047})
    {
        EXPECT_FLOAT_EQ (TerrainInstrumentEngine::readCycleCubic (cycle.data(), (float)k / 2048.0f), cycle[(size_t)k]) << k;
        const float justBefore = ((float)k + 0.9999f) / 2048.0f;
        // Just short of the next sample the curve must already be there. For k = 2047 the next
        // sample is index 0, which tests the wrap.
        EXPECT_NEAR (TerrainInstrumentEngine::readCycleCubic (cycle.data(), justBefore), cycle[(size_t)((k + 1) % 2048)], 2e-3f)
            << k;
    }
}

TEST (TerrainInstrument, SixtyDecibelsDownIsSilenceAndAMonoBufferPlaysAtTheBaseRate)
{
    TerrainInstrumentEngine quiet;
    // As a plain gain, -60 dB would be 0.001 and still leave a signal; the test asks for exact
    // zeros, so this setting has to act as off.
    quiet.setState (json (R"({"autoMotionEnabled":false,"ampSustain":1,"volumeDb":-60})"));
    quiet.prepare (48000.0, 128);
    const auto silent = renderEngine (quiet, 4096, {{0, noteOnAt (60, 127)}});
    EXPECT_EQ (silent.getMagnitude (0, 0, 4096), 0.0f);
    EXPECT_EQ (silent.getMagnitude (1, 0, 4096), 0.0f);

    TerrainInstrumentEngine mono;
    mono.setState (json (R"({"autoMotionEnabled":false,"stereoSeparation":0,"ampSustain":1,"ampAttackMs":1,"volumeDb":0,"algorithm":9})"));
    mono.highQuality = true;
    mono.prepare (48000.0, 128);
    ASSERT_TRUE (waitForTables (mono, 1));
    // The last argument asks for a single channel. High quality is on, so a phase step meant for
    // another sample rate would show below as a pitch error.
    const auto out = renderEngine (mono, 200 * 128, {{0, noteOnAt (57, 127)}}, 128, 1);
    const float* tail = out.getReadPointer (0) + 100 * 128;
    EXPECT_GT (rms (tail, 100 * 128), 0.05);
    const double period = measuredPeriod (tail, 100 * 128, 48000.0 / 220.0, 4);
    EXPECT_LT (std::abs (1200.0 * std::log2 ((48000.0 / 220.0) / period)), 1.0) << "in tune at the base rate";
}
