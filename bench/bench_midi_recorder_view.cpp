// The MIDI recorder panel's note view repainting a 10,000-note take at its
// panel size, fitted and while recording. Target: under 8 ms a repaint.

#include "effecteditors/MidiRecorderNoteView.h"

#include <benchmark/benchmark.h>

namespace
{
Virodad::MidiRecorder::SharedTake makeTake (int notes)
{
    auto take = std::make_shared<Virodad::MidiRecorder::Take>();
    take->reserve ((size_t) notes);
    // The fixed seed gives the same take on each run, so timings can be compared.
    juce::Random random (7);
    for (int i = 0; i < notes; ++i)
    {
        Virodad::MidiRecorder::TakeNote n;
        n.note = 36 + random.nextInt (48);
        n.velocity = 40 + random.nextInt (87);
        n.start = i * 0.25;
        // Lengths run from 0.125 to 1 beat while starts are 0.25 apart, so many notes overlap in
        // time.
        n.length = 0.125 + random.nextInt (8) * 0.125;
        take->push_back (n);
    }
    return take;
}

// Only painting is timed; the view, its take and the image are set up once. The JUCE initialiser
// comes first so that it outlives the view.
void repaint (benchmark::State& state, bool recording)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 640, 220);
    view.setTake (makeTake (10000));
    view.setRecording (recording);
    // The take spans about 2,500 beats, so the cursor stands near its end.
    view.setCursorBeat (2400.0);
    view.setStatusText (recording ? "Recording" : "10000 notes");
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        // A new context for each pass, drawing over the same image.
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
}
} // namespace

static void MidiRecorderNoteViewFitted (benchmark::State& state) { repaint (state, false); }
static void MidiRecorderNoteViewRecording (benchmark::State& state) { repaint (state, true); }
BENCHMARK (MidiRecorderNoteViewFitted)->Unit (benchmark::kMillisecond);
BENCHMARK (MidiRecorderNoteViewRecording)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
