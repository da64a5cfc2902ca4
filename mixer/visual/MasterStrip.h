#pragma once

#include "mixer/panel/LevelTracker.h"
#include "mixer/visual/VisualMixerPanel.h"

// The fader taper and pan text of the visual mixer's master strip.
namespace Virodad::VisualMixer
{
// 0 at the fader's bottom (gain 0, -65 dB and below), 0.8 at unity gain, 1 at gain 1.5.
float faderPositionForGain (float gain);
float gainForFaderPosition (float position);
// "C" within 0.01 of the centre, else "Left 50" or "Right 50".
juce::String formatPan (float pan);
} // namespace Virodad::VisualMixer

// The master at the visual mixer's right: title, volume fader with its dB
// scale, stereo peak meters and a pan bar. Drags send master intents through
// the panel; both controls can be driven by controller links, each run one
// undo step. The panel feeds the meters from its tick. Message thread.
class VisualMixerPanel::MasterStrip : public juce::Component
{
public:
    MasterStrip (VisualMixerPanel& owner, HostAudioProcessor& engine, VirodadStore::StateStore& store);
    ~MasterStrip() override;

    struct Geometry
    {
        juce::Rectangle<int> fader, meters, scale, pan;
    };
    Geometry geometry() const;
    // 1 the fader, 2 the pan bar, 0 neither.
    int targetAt (juce::Point<float> p) const;

    // The master's peak pair and the secondary readings (dB, -200 none), from the panel's tick.
    void feedMeters (std::pair<float, float> peak, float secondaryLeftDb, float secondaryRightDb, double nowSeconds);
    float levelDb (bool right, double nowSeconds) const noexcept { return (right ? rightTracker : leftTracker).getLevel (nowSeconds); }
    float secondaryDb (bool right) const noexcept { return right ? secondaryRight : secondaryLeft; }
    int meterMode = 0; // 0 "Peak", 1 "Peak + RMS", 2 "VU"

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Declared last: a control destroyed mid-run closes its undo group while the strip is whole.
    MixerMappedControl volumeControl, panControl;

private:
    void apply (const juce::MouseEvent&);
    void startDragAt (const juce::MouseEvent&);
    void wireCcUndoGroup (MixerMappedControl& control, const juce::String& label);
    void status (const juce::String& text);

    VisualMixerPanel& panel;
    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    int dragTarget = 0;
    LevelTracker leftTracker, rightTracker;
    float secondaryLeft = -200.0f, secondaryRight = -200.0f;
    double meterTime = 0.0;
};
