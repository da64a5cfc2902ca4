#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/framework/EditorDisplay.h"
#include "effects/processors/ArpeggiatorMidiState.h"

// The arpeggio's first eight beats as dots on note bars over its contour;
// recomputed only when one of its settings changed.
class ArpVisualizer : public EditorVisualizer
{
public:
    void setSettings (const EditorDisplay::ArpPreviewSettings& s);
    int getRebuildCount() const noexcept { return rebuilds; }

protected:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    // The events of the eight beats from the copied settings.
    void rebuildPattern();
    EditorDisplay::ArpPreviewSettings settings;
    std::vector<EditorDisplay::ArpPreviewEvent> events;
    int rebuilds = 0;
    bool built = false;
};

// "midi_arpeggiator": pattern, mode, rate (milliseconds, or a division
// while synced), tempo sync and octave range.
class ArpeggiatorMidiEffect : public MidiRecordEditor<ArpeggiatorMidiState>
{
public:
    ArpeggiatorMidiEffect();
    ArpVisualizer pattern;

    // Whether the "groove" names a chord-mode pattern (then "Mode" has no say).
    bool grooveIsChordPattern() const noexcept;

protected:
    void pushTargets() override;
    // Modulation redraws the preview only: the rate knob's range follows the
    // saved sync switch, and re-ranging it here would move the marker just shown.
    void showEffectiveValues() override { syncVisualizer(); }
    void layoutBody (juce::Rectangle<int> body) override;

private:
    // Free milliseconds or a synced division index, after the sync switch.
    void updateRateKnobMode();
    // The settings the preview draws from the state.
    void syncVisualizer();
};
