// The arrangement painted: 128 tracks of 20 clips of 16 beats (a third audio
// of 8 s stereo at 48 kHz, a third notes with 64 each, a third drum steps),
// the panel at 1920 x 1080 and 20 px per beat into an image, caches warm:
// a full frame, a playhead frame, a recording take's frame, a page scroll, a
// zoom step. Then the peak pyramid of a 10-minute stereo clip, and a recording
// growing to 60 minutes one frame of samples at a time.

#include "Common/PeakPyramid.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
using Clip = TrackLaneComponent::ClipVM;
constexpr int rate = 48000;

// The scene the painting benchmarks share. The constructor fills the panel and paints once, so the
// first measured frame does not start from a panel that was never drawn.
struct Arrangement
{
    // Declared first, so JUCE is initialised before the panel is built and shut down only after it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    TracksArrangementPanel panel;
    juce::Image frame{juce::Image::RGB, 1920, 1080, true}; // a window's backing is opaque
    std::vector<std::shared_ptr<const juce::AudioBuffer<float>>> audio;

    Arrangement()
    {
        // Eight buffers of different pitch serve all audio clips through shared pointers, so the
        // samples are not stored per clip.
        for (int b = 0; b < 8; ++b)
        {
            auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, rate * 8);
            for (int c = 0; c < 2; ++c)
            {
                auto* x = buffer->getWritePointer (c);
                for (int i = 0; i < buffer->getNumSamples(); ++i)
                    x[i] = (float) (0.7 * std::sin (i * (0.01 + 0.003 * b)) * (0.5 + 0.5 * std::sin (i * 1.0e-4)));
            }
            audio.push_back (buffer);
        }
        auto notes = std::make_shared<Virodad::Arrangement::MiniNotesVM>();
        // Quarter-beat steps spread the 64 notes over 16 beats, a clip's full length. Steps of 7
        // modulo 24 reach every pitch from 48 to 71, which is the range set below.
        for (int n = 0; n < 64; ++n)
            notes->notes.push_back ({(float) n * 0.25f, 0.2f, 48 + (n * 7) % 24});
        notes->lowestPitch = 48;
        notes->highestPitch = 71;
        auto steps = std::make_shared<TrackContent::BeatsStepData>();
        steps->numSteps = 64;
        for (int r = 0; r < 4; ++r)
            for (int s = 0; s < 64; ++s)
            {
                // Row 0 hits every second step from step 0; rows 1, 2 and 3 hit every third,
                // fourth and fifth step, each from step 2.
                steps->steps[(size_t) r][(size_t) s] = (s + r) % (r + 2) == 0;
                steps->velocity[(size_t) r][(size_t) s] = 0.8f;
            }

        panel.setBounds (0, 0, 1920, 1080);
        std::vector<TracksArrangementPanel::TrackRow> rows (128);
        for (int t = 0; t < 128; ++t)
        {
            rows[(size_t) t].trackId = 1000 + t;
            rows[(size_t) t].name = "Track " + juce::String (t + 1);
            rows[(size_t) t].colour = TrackLaneComponent::trackColourCycle()[(size_t) (t % 12)];
            // The track kind and the clip kind further down both follow t % 3, so the two
            // expressions must change together.
            rows[(size_t) t].kind = t % 3 == 0 ? 1 : (t % 3 == 1 ? 0 : 2);
        }
        panel.setTrackRows (rows);
        for (int t = 0; t < 128; ++t)
        {
            std::vector<Clip> clips;
            for (int k = 0; k < 20; ++k)
            {
                Clip c;
                // A hundred ids per track leave room for its 20 clips without overlap: track 1
                // starts at 101, track 2 at 201.
                c.contentId = c.sourceContentId = t * 100 + k + 1;
                c.startBeat = k * 16.0;
                c.lengthBeats = 16.0;
                c.name = "Clip " + juce::String (k + 1);
                c.kind = t % 3 == 0 ? TrackLaneComponent::audioKind : (t % 3 == 1 ? TrackLaneComponent::notesKind : TrackLaneComponent::drumStepsKind);
                if (c.kind == TrackLaneComponent::audioKind)
                {
                    c.audio = audio[(size_t) ((t + k) % 8)];
                    c.sampleRate = rate;
                    c.sampleLoaded = true;
                    // At 120 BPM the clip's 16 beats last 8 seconds, so the sample fills it
                    // exactly.
                    c.sampleLengthSeconds = 8.0;
                }
                c.miniNotes = notes;
                c.eventCount = 64;
                c.beatsSteps = steps;
                clips.push_back (c);
            }
            panel.setTrackClips (t, clips, (juce::uint64) t + 1);
        }
        // Set once the clips are in place, because the lower zoom limit depends on the content's
        // length. The playhead benchmarks rely on this value of 20.
        panel.setPixelsPerBeat (20.0);
        paint();
    }

    // An empty area paints the whole frame; any other limits the drawing to that part.
    void paint (juce::Rectangle<int> area = {})
    {
        juce::Graphics g (frame);
        if (! area.isEmpty())
            g.reduceClipRegion (area);
        panel.paintEntireComponent (g, true);
    }
};

// Built on the first call and kept for the whole run, so the set-up stays outside the timed loops.
// The benchmarks share the panel's scroll and zoom, and those that change them put them back.
Arrangement& arrangement()
{
    static Arrangement a;
    return a;
}

void BM_FullFrame (benchmark::State& state)
{
    auto& a = arrangement();
    for (auto _ : state)
        a.paint();
}
BENCHMARK (BM_FullFrame)->Unit (benchmark::kMillisecond);

void BM_PlayheadFrame (benchmark::State& state)
{
    auto& a = arrangement();
    auto& viewport = a.panel.getLanesViewport();
    const int left = viewport.getX();
    double beat = 10.0;
    for (auto _ : state)
    {
        const int oldX = (int) (beat * 20.0);
        // At 20 px per beat this moves the playhead by 1 px a frame; the run from beat 10 to 60
        // takes about 1000 frames before it starts over.
        beat += 0.05;
        const int newX = (int) (beat * 20.0);
        a.panel.setPlayheadBeat (beat, true);
        // What the lanes ask for: two 6 px strips down the whole panel.
        juce::RectangleList<int> dirty;
        // The old strip erases the previous playhead and the new one draws the current; each
        // starts 2 px left of its line.
        dirty.add ({left + oldX - 2, 0, 6, 1080});
        dirty.add ({left + newX - 2, 0, 6, 1080});
        juce::Graphics g (a.frame);
        g.reduceClipRegion (dirty);
        a.panel.paintEntireComponent (g, true);
        if (beat > 60.0)
            beat = 10.0;
    }
}
BENCHMARK (BM_PlayheadFrame)->Unit (benchmark::kMillisecond);

// A MIDI take on the second track: every tick its lane gets the take grown
// to the playhead with a held note, and the frame repaints what the lane and
// the playhead ask for.
void BM_RecordingOverlayFrame (benchmark::State& state)
{
    auto& a = arrangement();
    // Track 1 holds notes clips (1 % 3 is 1), so its first clip can serve as the template for the
    // take.
    auto* lane = a.panel.getLane (1);
    auto& viewport = a.panel.getLanesViewport();
    const int left = viewport.getX();
    Clip take = lane->getClips().front();
    take.startBeat = 4.0;
    take.lengthBeats = 1.0;
    double beat = 10.0;
    for (auto _ : state)
    {
        const int oldX = (int) (beat * 20.0);
        beat += 0.05;
        const int newX = (int) (beat * 20.0);
        a.panel.setPlayheadBeat (beat, true);
        // Each frame grows a fresh copy of the one-beat take, so notes do not pile up: with the
        // playhead at 10.05 the take is 6.05 beats long.
        auto grown = take;
        grown.appendHeldNotes (beat - take.startBeat, {{2.0, 60}});
        lane->setRecordingOverlay (std::move (grown));
        juce::RectangleList<int> dirty;
        dirty.add ({left + oldX - 2, 0, 6, 1080});
        dirty.add ({left + newX - 2, 0, 6, 1080});
        // Asked for after the overlay is set, so the area belongs to the take about to be painted,
        // and converted from lane to panel coordinates.
        dirty.add (a.panel.getLocalArea (lane, lane->getRecordingOverlayRepaintArea()));
        juce::Graphics g (a.frame);
        g.reduceClipRegion (dirty);
        a.panel.paintEntireComponent (g, true);
        if (beat > 60.0)
            beat = 10.0;
    }
    // Removes the take from the shared panel, so the later benchmarks do not paint it.
    lane->setRecordingOverlay (std::nullopt);
}
BENCHMARK (BM_RecordingOverlayFrame)->Unit (benchmark::kMillisecond);

void BM_PageScroll (benchmark::State& state)
{
    auto& a = arrangement();
    auto& viewport = a.panel.getLanesViewport();
    const int page = viewport.getMaximumVisibleWidth();
    // Warm the pages in turn, then alternate between them.
    for (int p = 0; p < 3; ++p)
    {
        viewport.setViewPosition (p * page, 0);
        a.paint();
    }
    int p = 0;
    for (auto _ : state)
    {
        // The warm-up ended on page 2, and the loop goes on with 0, 1, 2 in turn, so every
        // iteration really changes the page.
        p = (p + 1) % 3;
        viewport.setViewPosition (p * page, 0);
        a.paint();
    }
    viewport.setViewPosition (0, 0);
}
BENCHMARK (BM_PageScroll)->Unit (benchmark::kMillisecond);

void BM_ZoomStep (benchmark::State& state)
{
    auto& a = arrangement();
    // Every step in needs levels the pyramids did not hold.
    double ppb = 20.0;
    bool in = true;
    for (auto _ : state)
    {
        // Nine steps in take the zoom from 20 to about 103, which passes 100 and turns the
        // direction; nine steps out bring it back to 20, below 20.5, and it turns again.
        ppb = in ? ppb * 1.2 : ppb / 1.2;
        if (ppb > 100.0)
            in = false;
        if (ppb < 20.5)
            in = true;
        a.panel.setPixelsPerBeat (ppb);
        a.paint();
    }
    // The panel is shared, so it gets back the zoom it was set up with.
    a.panel.setPixelsPerBeat (20.0);
}
BENCHMARK (BM_ZoomStep)->Unit (benchmark::kMillisecond);

void BM_TenMinutePyramid (benchmark::State& state)
{
    // Ten minutes at 48 kHz are 28.8 million samples per channel. They are generated before the
    // loop and so are not timed.
    const juce::int64 n = (juce::int64) rate * 600;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    for (juce::int64 i = 0; i < n; ++i)
    {
        left[(size_t) i] = (float) ((i % 977) / 977.0 - 0.5);
        right[(size_t) i] = -left[(size_t) i];
    }
    const float* channels[2]{left.data(), right.data()};
    const Virodad::PeakAudio audio{2, n, channels};
    // 120 BPM at 20 px per beat: 1200 samples a column.
    size_t bytes = 0;
    for (auto _ : state)
    {
        // A new pyramid each time makes every iteration a full build, with nothing carried over
        // from the last.
        Virodad::PeakPyramid p;
        Virodad::buildPeakPyramid (p, audio, rate, 1200.0, 0.75, 16384, 8, true);
        bytes = p.bytes();
        benchmark::DoNotOptimize (p);
    }
    state.counters["pyramid_kB"] = (double) bytes / 1024.0;
}
BENCHMARK (BM_TenMinutePyramid)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_GrowingRecording (benchmark::State& state)
{
    // Mono keeps the hour at 690 MB; the pyramid work per channel is the same.
    const juce::int64 total = (juce::int64) rate * 3600;
    std::vector<float> samples ((size_t) total);
    for (juce::int64 i = 0; i < total; ++i)
        samples[(size_t) i] = (float) ((i % 1103) / 1103.0 - 0.5);
    const float* channels[1]{samples.data()};
    // One frame at 60 Hz brings 800 samples, so the hour takes 216000 updates and the last one
    // lands exactly on the total.
    const juce::int64 perFrame = rate / 60;
    for (auto _ : state)
    {
        // Kept across all updates of the hour, since the growth of one pyramid is what is
        // measured.
        Virodad::PeakPyramid p;
        double worstUs = 0.0, sumUs = 0.0, worstSteadyUs = 0.0;
        int frames = 0, doublings = 0, lastBase = 0;
        std::vector<double> steady;
        for (juce::int64 m = perFrame; m <= total; m += perFrame)
        {
            const Virodad::PeakAudio audio{1, m, channels};
            // The clock encloses the update alone, leaving the bookkeeping below out of the
            // per-frame figures.
            const auto t0 = std::chrono::steady_clock::now();
            Virodad::updateGrowingPeakPyramid (p, audio, rate, 1200.0, 0.75, 16384, 8, true);
            const double us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count();
            // A changed base bucket size marks a doubling; lastBase is 0 on the first frame, which
            // therefore never counts as one.
            const bool doubled = lastBase != 0 && p.baseBucketSize != lastBase;
            doublings += doubled ? 1 : 0;
            lastBase = p.baseBucketSize;
            worstUs = std::max (worstUs, us);
            // The first frame and the doublings are kept out of the steady figures, but they still
            // count in the mean and in the overall worst.
            if (! doubled && frames > 0)
            {
                worstSteadyUs = std::max (worstSteadyUs, us);
                steady.push_back (us);
            }
            sumUs += us;
            ++frames;
        }
        std::sort (steady.begin(), steady.end());
        state.counters["frames"] = frames;
        state.counters["mean_us"] = sumUs / frames;
        // The list is sorted just above, so the index picks the 99th percentile: entry 198 of 200.
        // It stays below the size for any list that is not empty.
        state.counters["p99_us"] = steady.empty() ? 0.0 : steady[(size_t) (steady.size() * 0.99)];
        state.counters["worst_between_doublings_us"] = worstSteadyUs;
        state.counters["worst_us"] = worstUs;
        state.counters["base_doublings"] = doublings;
        state.counters["final_base"] = p.baseBucketSize;
    }
}
// A single iteration already replays the whole hour, and the counters are set anew in each one.
BENCHMARK (BM_GrowingRecording)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

BENCHMARK_MAIN();
