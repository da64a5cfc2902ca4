// The piano roll with a 10,000-note clip over 1024 beats: a full paint of
// 1600 x 800 (plain and with the harmony guides of a chord every bar), one
// drag step of every selected note with its repaint, a rubber band over all
// of them, quantizing all, and opening the clip in the container.
#include "editors/PianoRollComponent.h"
#include "editors/PianoRollContainer.h"
#include "engine/TrackContent.h"
#include "support/MouseEvents.h"

#include <benchmark/benchmark.h>

namespace
{
// Times the piano roll's painting, dragging, hit testing and quantizing on one generated clip,
// then opening the same clip through the container. The random seed is fixed, so every benchmark
// sees identical notes. Starts are 0.1024 beats apart, which puts note 5000 at beat 512, and
// lengths run from 0.25 to 1 beat, so neighbours overlap in time. Roll loads the clip for the
// direct benchmarks; the container one converts it to MIDI events first.
Virodad::PianoRollNoteList bigClip()
{
    Virodad::PianoRollNoteList notes;
    juce::Random random (7);
    for (int i = 0; i < 10000; ++i)
    {
        Virodad::PianoRollNote n;
        n.pitch = 36 + random.nextInt (48);
        n.start = i * 1024.0 / 10000.0;
        n.end = n.start + 0.25 + random.nextInt (4) * 0.25;
        n.velocity = 40 + random.nextInt (88);
        notes.push_back (n);
    }
    return notes;
}

struct Roll
{
    juce::ScopedJuceInitialiser_GUI juce;
    Virodad::PianoRollComponent roll;
    Roll()
    {
        roll.gridStep = -1.0;
        // The factor comes to 0.03125, which turns 50 px a beat into 1.5625 px, and 1024 beats
        // into 1600 px.
        roll.setHorizontalZoom (1600.0 / (1024.0 * 50.0)); // the whole clip in 1600 px
        roll.setVerticalZoom (800.0 / 1024.0 / 1.0);
        roll.setNotes (bigClip());
    }
};

// Both points are in the component's coordinates. Passing the same point twice gives a press or
// release without movement.
juce::MouseEvent event (juce::Component& c, juce::Point<float> down, juce::Point<float> at)
{
    return VirodadTest::dragEventOn (c, down, at);
}

void BM_PaintTenThousandNotes (benchmark::State& state)
{
    Roll r;
    juce::Image image (juce::Image::ARGB, 1600, 800, false);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        r.roll.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_PaintTenThousandNotes)->Unit (benchmark::kMillisecond);

void BM_DragAllSelectedNotes (benchmark::State& state)
{
    Roll r;
    std::vector<int> all (10000);
    for (int i = 0; i < 10000; ++i)
        all[(size_t)i] = i;
    // Selected before the press, so that the drag takes hold of the whole selection and not just
    // the note under the mouse.
    r.roll.setSelection (all);
    const auto& n = r.roll.getNotes()[5000];
    // Aims at the middle of note 5000, since at this zoom a note is less than 2 px wide.
    const juce::Point<float> down ((float)(r.roll.xForBeat (n.start) + r.roll.xForBeat (n.end)) * 0.5f,
                                   (float)r.roll.rowTop (n.pitch) + 2.0f);
    r.roll.mouseDown (event (r.roll, down, down));
    juce::Image image (juce::Image::ARGB, 1600, 800, false);
    float dx = 0.0f;
    for (auto _ : state)
    {
        // The offset runs 5, 10 and so on to 45, then back to 0, so each step differs from the
        // last and has something to move. It is measured from the press point and doesn't add up.
        dx = dx > 40.0f ? 0.0f : dx + 5.0f;
        r.roll.mouseDrag (event (r.roll, down, down.translated (dx, 0.0f)));
        juce::Graphics g (image);
        r.roll.paintEntireComponent (g, true);
    }
    r.roll.mouseUp (event (r.roll, down, down));
}
BENCHMARK (BM_DragAllSelectedNotes)->Unit (benchmark::kMillisecond);

void BM_RubberBandOverAll (benchmark::State& state)
{
    Roll r;
    // x, y, width and height: the band reaches from x = 60 to x = 1600 over the full 800 px.
    for (auto _ : state)
        benchmark::DoNotOptimize (r.roll.notesInRect ({60.0f, 0.0f, 1540.0f, 800.0f}));
}
BENCHMARK (BM_RubberBandOverAll)->Unit (benchmark::kMillisecond);
void BM_PaintWithGuides (benchmark::State& state)
{
    Roll r;
    std::vector<Virodad::HarmonyChordEvent> chords;
    const char* const qualities[] = {"maj", "min", "7", "min7"};
    // 256 bars of 4 beats cover the clip's 1024 beats. The root moves by five semitones a bar (0,
    // 5, 10, 3, 8), passing through all twelve before it repeats.
    for (int bar = 0; bar < 256; ++bar)
        chords.push_back ({bar + 1, bar * 4.0, 4.0, (bar * 5) % 12, qualities[bar % 4], -1, 0});
    r.roll.setHarmony ({{0.0, 0, "major"}, {512.0, 9, "minor"}}, chords);
    r.roll.setGuideMode (3);
    juce::Image image (juce::Image::ARGB, 1600, 800, false);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        r.roll.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_PaintWithGuides)->Unit (benchmark::kMillisecond);

void BM_QuantizeAll (benchmark::State& state)
{
    Roll r;
    // A copy, not a reference, because quantizing changes the roll's own notes. Restoring it
    // untimed gives each pass unquantized notes to work on.
    const auto original = r.roll.getNotes();
    for (auto _ : state)
    {
        state.PauseTiming();
        r.roll.setNotes (original);
        state.ResumeTiming();
        r.roll.quantizeNotes (0.25);
    }
}
BENCHMARK (BM_QuantizeAll)->Unit (benchmark::kMillisecond);

void BM_OpenInContainer (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TrackContent clip;
    clip.lengthBeats = 1024.0;
    for (const auto& n : bigClip())
    {
        clip.notes.addEvent (juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8)n.velocity), n.start);
        clip.notes.addEvent (juce::MidiMessage::noteOff (1, n.pitch), n.end);
    }
    // The ons and offs were added as separate events; this links each note-on to its note-off.
    clip.notes.updateMatchedPairs();
    juce::Image image (juce::Image::ARGB, 1600, 800, false);
    for (auto _ : state)
    {
        Virodad::PianoRollContainer container;
        container.setSize (1600, 800);
        // Must be set before setContent, which passes only an id and depends on this lookup to
        // reach the clip.
        container.findTrackContent = [&clip] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
        container.setContent (clip.uniqueId);
        container.fitHorizontal();
        container.fitVerticalToNotes();
        juce::Graphics g (image);
        container.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_OpenInContainer)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
