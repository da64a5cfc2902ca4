// The built-in effect editors' pictures: one tick plus a paint of each
// animated visualizer at its editor's size (software renderer, scale 1) with
// p50 and p99; every audio editor of the family animating in one rack frame;
// the cost of a tick while muted, collapsed or hidden. Run under xvfb-run
// (a tick needs a shown picture).
#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/Pan3DInternalEffect.h"
#include "effecteditors/ScratchInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/DesktopWindows.h"
#include "theme/CustomLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
struct Shown
{
    std::unique_ptr<InternalEffectComponent> editor;
    EditorVisualizer* picture = nullptr;
};

std::vector<Shown> makeAnimatedEditors (CustomLookAndFeel& look)
{
    registerBuiltInEffectEditors();
    std::vector<Shown> out;
    for (const auto& row : EditorFamily::rows())
    {
        if (row.midi)
            continue;
        const auto* e = InternalEffectRegistry::instance().findByTypeId (row.typeId);
        if (e == nullptr || !e->editorFactory)
            continue;
        Shown s;
        s.editor = e->editorFactory();
        auto* panel = dynamic_cast<AudioEditorPanel*> (s.editor.get());
        if (panel == nullptr)
            continue;
        s.picture = panel->getVisualizer();
        s.editor->setLookAndFeel (&look);
        // A low rack's 200 px; the micro-shift's picture sits below two knob
        // rows and has room only in its own 320 px.
        const bool ownHeight = juce::String (row.typeId) == "microshift";
        s.editor->setBounds (0, 0, s.editor->getPanelWidth(), ownHeight ? s.editor->getHeight() : 200);
        s.editor->addToDesktop (0);
        s.editor->setVisible (true);
        out.push_back (std::move (s));
    }
    return out;
}

void tickAndPaint (EditorVisualizer& v, juce::Image& image)
{
    v.tick();
    juce::Graphics g (image);
    v.paintEntireComponent (g, false);
}

void BM_VisualizerTickAndPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    auto editors = makeAnimatedEditors (look);
    const auto index = (size_t) state.range (0);
    if (index >= editors.size() || editors[index].picture == nullptr)
    {
        state.SkipWithError ("no picture");
        return;
    }
    auto& v = *editors[index].picture;
    state.SetLabel (editors[index].editor->getEffectTypeId().toStdString());
    juce::Image image (juce::Image::ARGB, juce::jmax (1, v.getWidth()), juce::jmax (1, v.getHeight()), true,
                       juce::SoftwareImageType());
    std::vector<double> micros;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        tickAndPaint (v, image);
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
    for (auto& e : editors)
        e.editor->setLookAndFeel (nullptr);
}
BENCHMARK (BM_VisualizerTickAndPaint)->DenseRange (0, 25)->Unit (benchmark::kMicrosecond);

// Every audio editor of the family in one rack, one 30 Hz frame: each picture
// ticked and repainted (what a frame redraws; knobs and frames keep their
// pictures until they change).
void BM_RackFrameOfAllAudioEditors (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    auto editors = makeAnimatedEditors (look);
    std::vector<juce::Image> images;
    for (auto& e : editors)
        images.emplace_back (juce::Image::ARGB, e.picture != nullptr ? juce::jmax (1, e.picture->getWidth()) : 1,
                             e.picture != nullptr ? juce::jmax (1, e.picture->getHeight()) : 1, true,
                             juce::SoftwareImageType());
    for (auto _ : state)
        for (size_t i = 0; i < editors.size(); ++i)
            if (editors[i].picture != nullptr)
                tickAndPaint (*editors[i].picture, images[i]);
    state.counters["editors"] = (double) editors.size();
    for (auto& e : editors)
        e.editor->setLookAndFeel (nullptr);
}
BENCHMARK (BM_RackFrameOfAllAudioEditors)->Unit (benchmark::kMillisecond);

// The same editors' whole panels painted once (a full redraw, as after a resize).
void BM_FullPaintOfAllAudioEditors (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    auto editors = makeAnimatedEditors (look);
    int width = 0;
    for (auto& e : editors)
        width += e.editor->getWidth();
    juce::Image image (juce::Image::ARGB, width, 200, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        for (auto& e : editors)
        {
            e.editor->paintEntireComponent (g, false);
            g.addTransform (juce::AffineTransform::translation ((float) e.editor->getWidth(), 0.0f));
        }
    }
    for (auto& e : editors)
        e.editor->setLookAndFeel (nullptr);
}
BENCHMARK (BM_FullPaintOfAllAudioEditors)->Unit (benchmark::kMillisecond);

// A muted, collapsed or hidden picture's tick (0 muted, 1 collapsed, 2 hidden).
void BM_IdleTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    auto editors = makeAnimatedEditors (look);
    for (auto& e : editors)
    {
        if (state.range (0) == 0)
            e.editor->setMuted (true);
        else if (state.range (0) == 1)
            e.editor->setCollapsed (true);
        else
            e.editor->setVisible (false);
    }
    int work = 0;
    for (auto _ : state)
        for (auto& e : editors)
            if (e.picture != nullptr)
                e.picture->tick();
    for (auto& e : editors)
        if (e.picture != nullptr)
            work += e.picture->getTickWorkCount();
    state.counters["tick_work"] = work;
    state.counters["pictures"] = (double) editors.size();
    for (auto& e : editors)
        e.editor->setLookAndFeel (nullptr);
}
BENCHMARK (BM_IdleTick)->DenseRange (0, 2)->Unit (benchmark::kNanosecond);

// The scratch turntable runs on its editor's own 60 Hz clock: one platter
// step plus a paint of the turntable; then the same step while the slot is
// muted (range 1), which must do nothing.
void BM_ScratchTurntable (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    registerBuiltInEffectEditors();
    ScratchEffectProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ScratchInternalEffect editor (&processor);
    editor.setLookAndFeel (&look);
    editor.setBounds (0, 0, editor.getPanelWidth(), 200);
    editor.addToDesktop (0);
    editor.setVisible (true);
    const bool muted = state.range (0) == 1;
    editor.setMuted (muted);
    auto& canvas = editor.turntable;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, canvas.getWidth()), juce::jmax (1, canvas.getHeight()), true,
                       juce::SoftwareImageType());
    double t = 0.0;
    editor.clockSeconds = [&t] { return t; };
    std::vector<double> micros;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        t += 1.0 / 60.0;
        editor.advancePlatter();
        if (!muted)
        {
            juce::Graphics g (image);
            canvas.paintEntireComponent (g, false);
        }
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
    editor.setLookAndFeel (nullptr);
}
BENCHMARK (BM_ScratchTurntable)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
} // namespace

// The 3D panner's scene: one 20-Hz animation step (the sources moved along
// the path) and a paint of the scene at the editor's default size.
void BM_Pan3DSceneTickAndPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    Pan3DInternalEffect editor;
    editor.setLookAndFeel (&look);
    editor.setBounds (0, 0, editor.getPanelWidth(), 320);
    editor.setState (juce::JSON::parse (R"({"monoInput": false, "tempoSync": false, "speed": 1.0})"));
    auto& scene = editor.getScene();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, scene.getWidth()), juce::jmax (1, scene.getHeight()), true,
                       juce::SoftwareImageType());
    std::vector<double> micros;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        editor.advanceOrbit (0.05);
        juce::Graphics g (image);
        scene.paintEntireComponent (g, false);
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
    editor.setLookAndFeel (nullptr);
}
BENCHMARK (BM_Pan3DSceneTickAndPaint)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
