#pragma once

#include "widgets/ADSRVisualizer.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "instruments/sampler/SamplerEngine.h"
#include "instrumentpanels/sampler/SamplerDisplays.h"
#include "instrumentpanels/sampler/SamplerWaveformDisplay.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/NoteNaming.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <functional>

// The rack panel of one sampler engine: the active layer's waveform with its
// markers, the playback row (start, end, loop, processing switches), pitch and
// voice, filter and velocity columns with their displays, three envelopes and
// the output fader. Every edit writes the whole set of values into the engine
// and notifies once; the rack's refresh reads them back. A 30 Hz tick follows
// the overview after loads, the playhead, modulation rings and theme changes.
// Message thread.
class SamplerPanel : public Virodad::RackHostedInstrumentPanel<SamplerEngine>
{
public:
    static constexpr int panelWidth = 720;

    SamplerPanel();
    ~SamplerPanel() override;

    // Filled by the rack when a cloud sample cache exists.
    std::function<void (const juce::String& key, std::function<void (const juce::File&)> onReady)> requestCloudSample;

    void refreshFromEngine() override;
    void pushToEngine();
    void openFileBrowser();
    bool loadSampleFile (const juce::File& file);
    void requestCloudSampleLoad (const juce::String& key);
    void setCloudSampleRequestHandler (CloudSampleRequest request) override { requestCloudSample = std::move (request); }
    void setSampleGain (float gain);
    void toggleFilterSwitch();
    void chooseRootNote (int note);
    void showRootNoteChooser();
    void resized() override;
    void paint (juce::Graphics&) override;

    bool overviewDirty = false;
    juce::uint64 themeVersion = ~(juce::uint64) 0; // none applied yet
    SamplerWaveformDisplay waveform;
    Virodad::ThemedControls::Button loadButton;
    ADSRVisualizer ampDisplay, filterEnvDisplay, pitchEnvDisplay;
    SynthFilterVisualizer filterDisplay;
    VelocityCurveVisualizer velocityDisplay;
    PitchTuneVisualizer tuneDisplay;
    juce::Label rootCaption;
    Virodad::ThemedControls::Button rootButton;
    Virodad::ThemedControls::ComboBox loopMode, filterMode, velocityCurve;
    MappedKnob sampleStart, sampleEnd, loopStart, loopEnd;
    std::array<Virodad::ThemedControls::Checkbox, 4> processing; // normalize, remove DC, reverse, polarity
    std::array<MappedKnob, 4> amp;
    std::array<MappedKnob, 5> filterEnv, pitchEnv;
    MappedKnob cutoff, resonance, drive, velToFilter, velToVolume, semitones, cents, bendRange;
    VerticalDbVolumeSlider output;
    juce::Label outputCaption;
    // Named but never shown: the displays' own titles carry the section names.
    juce::Label loopCaption, playbackCaption, filterCaption, velocityCaption, curveCaption, pitchVoiceCaption;
    Virodad::SectionSwitchTable switches;
    int lastFilterMode = 1;

private:
    void onEngineBound (SamplerEngine* engine) override;
    void onEngineTick (SamplerEngine& engine) override;
    void onEngineLost() override;

    MappedKnob& setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum,
                           double defaultValue, const juce::String& id, const juce::String& caption,
                           const juce::String& tooltip);
    // A switch that re-renders the active layer when clicked; apply sets the engine's flag.
    void setupProcessingToggle (Virodad::ThemedControls::Checkbox& box, const juce::String& text,
                                std::function<void (SamplerEngine*, bool)> apply);
    void refreshLiveState (SamplerEngine* engine);
    void loadOverview();
    void refreshSampleInfo();
    void setSampleName (const juce::String& path);
    void updateDisplays();
    void updateWaveformMarkers();
    void updateLoopControls();
    void updateSectionSwitches();
    void applyThemeAccent();
    void onSampleLoadedAsync (const juce::String& path, SamplerEngine* from);

    std::vector<std::unique_ptr<juce::Label>> captions;
    std::map<juce::Component*, juce::Label*> captionOf;
    bool refreshing = false;
    Virodad::NoteNaming::ScopedSubscription naming;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerPanel)
};
