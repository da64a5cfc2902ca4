// The beats editor: the grid of 24 rows by 64 steps at the widest cells
// (2,733 x 744 px) painted whole; one drag step of a pencil stroke across 64
// cells with the paint of what it marked dirty; the 30-Hz tick of the
// editor with every row hitting, and with nothing playing.
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/beats/KitBeatsEngine.h"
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
        clip.beatsStepData.numSteps = 64;
        for (int r = 0; r < 24; ++r)
            for (int s = r % 3; s < 64; s += 3)
                clip.beatsStepData.steps[r][s] = true;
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
    for (auto _ : state)
    {
        for (int r = 0; r < 24; ++r)
            rig.engine.triggerVoice (r, 1.0f, 0.0f, 0);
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
} // namespace

BENCHMARK_MAIN();
