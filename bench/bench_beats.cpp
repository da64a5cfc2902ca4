// The beats editor: the grid of 24 rows by 64 steps at the widest cells
// (2,733 x 744 px) painted whole, as it stands, with every cell changed to
// looks seen before and to new ones; one drag step of a pencil stroke across
// 64 cells with the paint of what it marked dirty; the 30-Hz tick of the
// editor with every row hitting, and with nothing playing; the drum engine
// with 24 rows of 16 voices sounding, per 128-sample block at 48 kHz.
#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"
#include "support/MouseEvents.h"

#include <benchmark/benchmark.h>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    KitBeatsEngine engine;
    TrackContent clip;
    BeatsEditorContainer editor;

    Rig()
    {
        DrumKitEntry kit{"Bench", "/kits/bench", {}};
        for (int i = 0; i < 24; ++i)
            kit.drumNames.add ("Drum " + juce::String (i));
        engine.setKitList ({kit});
        engine.loadKit (0);
        clip.type = TrackContent::beatsKind;
        clip.beatsStepData->numSteps = 64;
        for (int r = 0; r < 24; ++r)
            for (int s = r % 3; s < 64; s += 3)
                clip.beatsStepData->steps[r][s] = true;
        editor.setContentLookup ([this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
        editor.setEngine (&engine);
        editor.bindContent (&clip);
        editor.applyEditorSettings (2, 42, 4);
        editor.setSize (3000, 820);
    }
};

void paintArea (juce::Component& c, juce::Rectangle<int> area, juce::Image& image)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    c.paintEntireComponent (g, false);
}

void BM_GridPaint64Steps (benchmark::State& state)
{
    Rig rig;
    auto& grid = rig.editor.getGrid();
    juce::Image image (juce::Image::RGB, grid.getWidth(), grid.getHeight(), true);
    for (auto _ : state)
        paintArea (grid, grid.getLocalBounds(), image);
    state.counters["pixels"] = (double)grid.getWidth() * grid.getHeight();
}
BENCHMARK (BM_GridPaint64Steps)->Unit (benchmark::kMillisecond);

// The same paint with every lit cell's velocity moved first, so every cell is drawn again.
void BM_GridPaint64StepsEveryCellChanged (benchmark::State& state)
{
    Rig rig;
    auto& grid = rig.editor.getGrid();
    auto& data = *rig.clip.beatsStepData;
    juce::Image image (juce::Image::RGB, grid.getWidth(), grid.getHeight(), true);
    bool high = false;
    for (auto _ : state)
    {
        high = !high;
        for (int r = 0; r < 24; ++r)
            for (int s = 0; s < 64; ++s)
                data.velocity[r][s] = high ? 0.9f : 0.8f;
        paintArea (grid, grid.getLocalBounds(), image);
    }
}
BENCHMARK (BM_GridPaint64StepsEveryCellChanged)->Unit (benchmark::kMillisecond);

// Every lit cell at a velocity of its own not seen before, so every cell's tile is drawn anew.
void BM_GridPaint64StepsNewLooks (benchmark::State& state)
{
    Rig rig;
    auto& grid = rig.editor.getGrid();
    auto& data = *rig.clip.beatsStepData;
    juce::Image image (juce::Image::RGB, grid.getWidth(), grid.getHeight(), true);
    int round = 0;
    for (auto _ : state)
    {
        const float velocity = 0.2f + 0.5f * (float)(++round % 256) / 256.0f;
        for (int r = 0; r < 24; ++r)
            for (int s = 0; s < 64; ++s)
                data.velocity[r][s] = velocity + (float)(r * 64 + s) * 0.0001f;
        paintArea (grid, grid.getLocalBounds(), image);
    }
}
BENCHMARK (BM_GridPaint64StepsNewLooks)->Unit (benchmark::kMillisecond);

void BM_GridDragStep (benchmark::State& state)
{
    Rig rig;
    auto& grid = rig.editor.getGrid();
    juce::Image image (juce::Image::RGB, grid.getWidth(), grid.getHeight(), true);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const auto at = [] (int s) { return juce::Point<float> ((float)(s * 42 + (s / 4) * 3 + 20), 40.0f); };
    int step = 0;
    grid.mouseDown (VirodadTest::mouseEventOn (grid, at (0), left));
    for (auto _ : state)
    {
        step = (step + 1) % 64;
        grid.mouseDrag (VirodadTest::dragEventOn (grid, at (0), at (step), left));
        // What the stroke marked dirty: the one cell it painted.
        paintArea (grid, juce::Rectangle<int> ((int)at (step).x - 22, 31, 45, 33), image);
    }
    grid.mouseUp (VirodadTest::mouseEventOn (grid, at (step), left));
}
BENCHMARK (BM_GridDragStep)->Unit (benchmark::kMicrosecond);

void BM_FlashTickEveryRowHitting (benchmark::State& state)
{
    Rig rig;
    juce::AudioBuffer<float> block (2, 128);
    for (auto _ : state)
    {
        // The hits start their voices in a render, which is not what is timed here.
        state.PauseTiming();
        for (int r = 0; r < 24; ++r)
            rig.engine.triggerVoice (r, 1.0f, 0.0f, 0);
        rig.engine.renderRows (block, 128);
        state.ResumeTiming();
        rig.editor.tick();
    }
}
BENCHMARK (BM_FlashTickEveryRowHitting)->Unit (benchmark::kMicrosecond);

void BM_IdleTick (benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        rig.editor.tick();
}
BENCHMARK (BM_IdleTick)->Unit (benchmark::kMicrosecond);
// 24 rows, each with 16 voices of a 2 s stereo sample sounding; arg 0 at the
// file's own rate (frames read as they are), arg 1 pitched (interpolated).
void BM_VoiceRender24Rows16Voices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::createTempFile ("bench-kit");
    folder.createDirectory();
    {
        juce::AudioBuffer<float> audio (2, 96000);
        juce::Random random (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, random.nextFloat() * 0.1f - 0.05f);
        auto stream = folder.getChildFile ("hit.wav").createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::String drums;
    for (int i = 0; i < 24; ++i)
        drums << (i > 0 ? ", " : "") << "{\"name\": \"D" << i << "\", \"file\": \"hit.wav\", \"pitch\": "
              << (state.range (0) == 1 ? "0.5" : "0") << "}";
    folder.getChildFile ("drumkit.json").replaceWithText ("{\"kitName\": \"Bench\", \"instruments\": [" + drums + "]}");
    std::vector<DrumKitEntry> kits;
    DrumkitLibrary::loadKitFolder (folder, kits);

    KitBeatsEngine engine;
    engine.prepare (48000.0, 128);
    engine.setKitList (kits);
    engine.loadKit (0);
    engine.setMaxVoicesPerDrum (16);
    juce::AudioBuffer<float> block (2, 128);
    for (int r = 0; r < 24; ++r)
        for (int v = 0; v < 16; ++v)
            engine.triggerVoice (r, 0.8f, 0.0f, v);
    int blocks = 0;
    for (auto _ : state)
    {
        block.clear();
        engine.renderRows (block, 128);
        // Keep every voice sounding: restart them all before the samples end.
        if (++blocks % 600 == 0)
        {
            state.PauseTiming();
            engine.resetVoices();
            for (int r = 0; r < 24; ++r)
                for (int v = 0; v < 16; ++v)
                    engine.triggerVoice (r, 0.8f, 0.0f, v);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.counters["share of block"] =
        benchmark::Counter ((double)state.iterations() * 128.0 / 48000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    folder.deleteRecursively();
}
BENCHMARK (BM_VoiceRender24Rows16Voices)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
