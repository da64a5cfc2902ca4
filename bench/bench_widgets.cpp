// The output view paints every frame at toolbar size and must stay well
// under a frame's share (0.2 ms a mode); a long chat takes one more message,
// relayout included, in under 2 ms because unchanged bubbles keep their text.
#include "widgets/OutputVisualizer.h"
#include "widgets/WhatsAppChat.h"

#include <benchmark/benchmark.h>

#include <cmath>

static void BM_OutputViewPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    view.setMode ((int)state.range (0));
    for (int i = 0; i < 4 * OutputVisualizer::ringSize; ++i) // also fills the scope's trace
    {
        const float left = 0.6f * std::sin ((float)i * 0.07f), right = 0.5f * std::sin ((float)i * 0.05f);
        view.pushWaveform (&left, &right, 1);
    }
    for (int i = 0; i < OutputVisualizer::bandCount; ++i)
        view.spectrum[(size_t)i] = 0.5f + 0.4f * std::sin ((float)i * 0.3f);
    view.levels = {0.9f, 0.7f, 0.4f, 0.3f};
    juce::Image image (juce::Image::ARGB, 160, 48, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    state.SetLabel (OutputVisualizer::modeTag ((int)state.range (0)).toStdString());
}
BENCHMARK (BM_OutputViewPaint)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);

static void BM_ChatAddMessageTo2000 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    using namespace Virodad::WhatsAppChat;
    std::vector<Message> messages;
    for (int i = 0; i < 2000; ++i)
    {
        Message m;
        m.authorName = i % 3 == 0 ? "Ana" : "Bo";
        m.own = i % 5 == 0;
        m.text = "Message " + juce::String (i) + ": a **bold** idea about the chorus, and then some more words";
        messages.push_back (m);
    }
    MessageList list;
    list.contentWidth = 360;
    Message extra;
    extra.authorName = "Ana";
    extra.text = "- one more bullet with **bold**";
    for (auto _ : state)
    {
        state.PauseTiming();
        list.setMessages (messages);
        state.ResumeTiming();
        list.addMessage (extra);
        benchmark::DoNotOptimize (list.getHeight());
    }
}
BENCHMARK (BM_ChatAddMessageTo2000)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK_MAIN();
