// The output view paints every frame at toolbar size and must stay well
// under a frame's share (0.2 ms a mode); a long chat takes one more message,
// relayout included, in under 2 ms because unchanged bubbles keep their text.
// Widget kit drawing costs: the bar ruler of a 1,000-bar song across a
// 2,560-pixel strip (target: under 1 ms a paint), and the vertical keyboard
// of all 128 notes; a picker of 3,000 instruments opened to its first paint
// (target: under 30 ms) and refiltered and repainted per typed character
// (target: under 5 ms). The instrument picker is held to the same two
// targets over 3,000 options (1,000 built-ins in twelve categories, 2,000
// VST3 and CLAP plug-ins).
#include "shell/InstrumentSelectorComponent.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/RulerPainters.h"
#include "widgets/TestPicker.h"
#include "widgets/ChatMessageList.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>

// Widgets are painted into off-screen images, so drawing cost is measured without a window on
// screen. Fixtures are built before the timing loop, except in the two benchmarks that open a
// picker, where building the picker is part of what is timed. The test picker and the instrument
// picker go through the same pair of measurements, opening and refiltering, each with its own
// small paint helper. In the chat benchmark the list is put back to its starting size between
// iterations with the timer paused.
static void BM_OutputViewPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    view.setMode ((int)state.range (0));
    for (int i = 0; i < 4 * OutputVisualizer::ringSize; ++i) // also fills the scope's trace
    {
        // Different rates for left and right keep the two channels from being identical, so a view
        // that compares them has something to draw.
        const float left = 0.6f * std::sin ((float)i * 0.07f), right = 0.5f * std::sin ((float)i * 0.05f);
        view.pushWaveform (&left, &right, 1);
    }
    // The bands are set directly instead of being analysed from the pushed samples; they range
    // from 0.1 to 0.9.
    for (int i = 0; i < OutputVisualizer::bandCount; ++i)
        view.spectrum[(size_t)i] = 0.5f + 0.4f * std::sin ((float)i * 0.3f);
    view.levels = {0.9f, 0.7f, 0.4f, 0.3f};
    juce::Image image (juce::Image::ARGB, 160, 48, true);
    for (auto _ : state)
    {
        // A new Graphics per iteration starts each paint from the same default state. The image is
        // not cleared, so frames land on top of each other.
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    state.SetLabel (OutputVisualizer::modeTag ((int)state.range (0)).toStdString());
}
// One run for each mode from 0 to 4, labelled with the mode's tag.
BENCHMARK (BM_OutputViewPaint)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);

static void BM_ChatAddMessageTo2000 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    using Virodad::WhatsAppChat::MessageList;
    using Message = Virodad::WhatsAppChat::Message;
    std::vector<Message> messages;
    // Authors and ownership follow different cycles (every third and every fifth message), so the
    // list mixes consecutive messages by one author with changes of author and side.
    for (int i = 0; i < 2000; ++i)
    {
        Message m;
        m.author = i % 3 == 0 ? "Ana" : "Bo";
        m.isOwn = i % 5 == 0;
        m.text = "Message " + juce::String (i) + ": a **bold** idea about the chorus, and then some more words";
        messages.push_back (m);
    }
    MessageList list;
    list.contentWidth = 360;
    Message extra;
    extra.author = "Ana";
    extra.text = "- one more bullet with **bold**";
    for (auto _ : state)
    {
        state.PauseTiming();
        // Puts the list back to 2,000 messages. Without it each iteration would measure a list one
        // message longer than the last.
        list.setMessages (messages);
        state.ResumeTiming();
        list.addMessage (extra);
        benchmark::DoNotOptimize (list.getHeight());
    }
}
// The count is fixed because the untimed reset also takes real time, which the library would not
// weigh when choosing a count from the timed part alone.
BENCHMARK (BM_ChatAddMessageTo2000)->Unit (benchmark::kMillisecond)->Iterations (20);

static void BM_BarRulerThousandBars (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 2560, 24, true);
    juce::Graphics g (image);
    const Virodad::MeterMap meters;
    // 1,000 bars of 4/4 over 2,560 px.
    const Virodad::RulerSpan span{0, 2560, 2560.0 / 4000.0, 0.0, &meters};
    for (auto _ : state)
        Virodad::drawBarRuler (g, span, {0, 24});
}
BENCHMARK (BM_BarRulerThousandBars)->Unit (benchmark::kMicrosecond);

static void BM_BarRulerZoomedIn (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 2560, 24, true);
    juce::Graphics g (image);
    const Virodad::MeterMap meters;
    // At 40 pixels a beat the strip shows 64 beats, or 16 bars of 4/4, so this run has few bars
    // with plenty of room each, the opposite of the thousand-bar case.
    const Virodad::RulerSpan span{0, 2560, 40.0, 3000.0, &meters};
    for (auto _ : state)
        Virodad::drawBarRuler (g, span, {0, 24});
}
BENCHMARK (BM_BarRulerZoomedIn)->Unit (benchmark::kMicrosecond);

static void BM_VerticalKeyboard128 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Twelve pixels of height for each of the 128 notes, 1,536 in all.
    juce::Image image (juce::Image::ARGB, 60, 128 * 12, true);
    juce::Graphics g (image);
    // Gives every key the default highlight, so the run measures the plain keyboard.
    auto none = [] (int) { return Virodad::KeyHighlight{}; };
    for (auto _ : state)
        Virodad::drawVerticalPianoKeyboard (g, {0, 0, 60, 128 * 12}, 0, 128, none, juce::Colours::cyan, true);
}
BENCHMARK (BM_VerticalKeyboard128)->Unit (benchmark::kMicrosecond);

static void paintPicker (TestPicker& picker, juce::Image& image)
{
    juce::Graphics g (image);
    picker.paintEntireComponent (g, false);
}

static void BM_PickerOpensToFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto items = numberedItems (3000, 12);
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so the figure includes the picker's destruction as
        // well as its construction and first paint.
        TestPicker picker (items);
        paintPicker (picker, image);
    }
}
BENCHMARK (BM_PickerOpensToFirstPaint)->Unit (benchmark::kMillisecond);

static void BM_PickerRefiltersPerCharacter (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestPicker picker (numberedItems (3000, 12));
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    // Twelve characters, so the query grows from "i" to the full text over twelve iterations and
    // then falls back to "i". The average therefore mixes broad and narrow results.
    const juce::String typed = "instrument 2";
    int i = 0;
    for (auto _ : state)
    {
        // One more character each time, as the user types (then back to one).
        picker.setSearchText (typed.substring (0, 1 + (i++ % typed.length())));
        paintPicker (picker, image);
    }
}
BENCHMARK (BM_PickerRefiltersPerCharacter)->Unit (benchmark::kMillisecond);

// Builds the option list for the instrument picker's runs. Fields that do not apply to an option's
// kind are left empty: built-ins have an id and a category, plug-ins have a path.
static std::vector<InstrumentSelectorComponent::Option> instrumentOptions (int count)
{
    std::vector<InstrumentSelectorComponent::Option> options;
    for (int i = 0; i < count; ++i)
    {
        InstrumentSelectorComponent::Option o;
        // Every third option is a built-in (kind 2), so 3,000 options give 1,000 built-ins and
        // 2,000 plug-ins.
        o.kind = i % 3 == 0 ? 2 : 1;
        o.name = "Instrument " + juce::String (i + 1);
        o.id = o.kind == 2 ? "inst" + juce::String (i) : juce::String();
        o.path = o.kind == 1 ? "/plugins/Instrument" + juce::String (i) + (i % 2 == 0 ? ".vst3" : ".clap") : juce::String();
        o.category = o.kind == 2 ? "Category " + juce::String (i % 12) : juce::String();
        o.keywords = {"Synth"};
        o.starKey = "star:instrument:" + o.name;
        options.push_back (o);
    }
    return options;
}

// Takes the base class by reference, so it can paint any picker derived from it.
static void paintSelector (SelectorComponentBase& picker, juce::Image& image)
{
    juce::Graphics g (image);
    picker.paintEntireComponent (g, false);
}

static void BM_InstrumentPickerOpensToFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto options = instrumentOptions (3000);
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    for (auto _ : state)
    {
        InstrumentSelectorComponent picker (options, false, nullptr, nullptr, [] (const juce::String&) {}, {},
                                            nullptr);
        paintSelector (picker, image);
    }
}
BENCHMARK (BM_InstrumentPickerOpensToFirstPaint)->Unit (benchmark::kMillisecond);

static void BM_InstrumentPickerRefiltersPerCharacter (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    InstrumentSelectorComponent picker (instrumentOptions (3000), false, nullptr, nullptr, nullptr, {}, nullptr);
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    // The same query as in the test picker's run, so the two results can be compared.
    const juce::String typed = "instrument 2";
    int i = 0;
    for (auto _ : state)
    {
        picker.setSearchText (typed.substring (0, 1 + (i++ % typed.length())));
        paintSelector (picker, image);
    }
}
BENCHMARK (BM_InstrumentPickerRefiltersPerCharacter)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
