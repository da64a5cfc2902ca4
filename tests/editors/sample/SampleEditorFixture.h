#pragma once

#include "editors/sample/WaveformComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/TrackContent.h"

#include <cmath>
#include <vector>

namespace VirodadTest
{
constexpr double fixtureRate = 8000.0;
constexpr int fixtureLength = 8000;
constexpr int clickSample = 4000;

// One second of a quiet sine with a full-scale click at a known sample.
inline juce::AudioBuffer<float> sineWithClick (int channels = 1)
{
    juce::AudioBuffer<float> b (channels, fixtureLength);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < fixtureLength; ++i)
            b.setSample (ch, i, 0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / fixtureRate));
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, clickSample, 1.0f);
    return b;
}

inline int loudestSample (const juce::AudioBuffer<float>& b)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, best)))
            best = i;
    return best;
}

struct Report
{
    juce::var ops;
    juce::String label;
    double length = 0.0;
};

// An editor showing one sample clip, with a host that records every report
// and keeps an undo history of operation lists the way the store does.
struct SampleEditorFixture
{
    TrackContent clip;
    Virodad::SampleEditorContainer editor;
    std::vector<Report> reports;
    std::vector<juce::var> history{juce::var()};
    size_t position = 0;
    int previews = 0;

    explicit SampleEditorFixture (int channels = 1)
    {
        clip.type = TrackContent::sampleKind;
        clip.name = "Take";
        clip.setSourceAudio (sineWithClick (channels), fixtureRate);
        clip.rebuildProcessedAudio();
        editor.setSize (900, 300);
        editor.contentProvider = [this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
        editor.onSampleBufferModified = [this] (juce::int64, const juce::var& ops, const juce::String& label, double length)
        {
            reports.push_back ({ops, label, length});
            history.resize (++position);
            history.push_back (ops);
        };
        editor.onPreviewAudioChanged = [this] { ++previews; };
        editor.setContent (clip.uniqueId);
    }

    void restore (size_t index)
    {
        position = index;
        clip.setSampleEditOpsFromVar (history[index]);
        clip.rebuildProcessedAudio();
        editor.reloadContent();
    }
    bool undo()
    {
        if (position == 0)
            return false;
        restore (position - 1);
        return true;
    }
    bool redo()
    {
        if (position + 1 >= history.size())
            return false;
        restore (position + 1);
        return true;
    }

    // The clip's audio replaced by one second of a held tone, shown again.
    void loadHeldTone (double hz)
    {
        juce::AudioBuffer<float> tone (1, 16000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.4f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / fixtureRate));
        clip.setSourceAudio (tone, fixtureRate);
        clip.rebuildProcessedAudio();
        editor.reloadContent();
    }
    // The pitch view chosen, waited on until its analysis is shown (20 s at most).
    void analyseInPitchView()
    {
        editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (editor.getShownContour() == nullptr && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    void select (double a, double b) { editor.setSelectionAndNotify (a, b); }
    const juce::AudioBuffer<float>& audio() const { return *clip.processedAudio; }
};
} // namespace VirodadTest
