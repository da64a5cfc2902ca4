#pragma once

#include "instrumentpanels/robot/PhraseRow.h"
#include "instrumentpanels/robot/RobotDisplays.h"
#include "instruments/RobotEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <functional>

// The rack editor of the robot voice: eight phrase rows with their trigger
// notes, the voice and effect knobs, the output fader, the whole-sentence
// switch, the output waveform and the syllable strip, with a spinner while
// the pronouncing dictionary loads on its own thread. Edits go straight into
// the engine; a drag reports once, at its end, or when it is cut off (panel
// destroyed, engine rebound, the control lost the mouse). Message thread.
class RobotPanel : public Virodad::RackHostedInstrumentPanel<RobotEngine>
{
public:
    static constexpr int panelWidth = 500;
    static constexpr int rowHeight = 27;
    // A row's play button previews its whole phrase this firmly.
    static constexpr float previewVelocity = 0.7f;

    // How the dictionary thread is started; tests replace it to make it fail.
    static std::function<void()>& phonemeThreadStarter();

    RobotPanel();
    ~RobotPanel() override;

    void refreshFromEngine() override { refreshFromProcessor(); }
    PresetBar* getPresetBar() override { return &presetBar; }
    void refreshFromProcessor();
    void paint (juce::Graphics&) override;
    void resized() override;

    // Once, right after the rack made and bound the panel: a new robot starts from "Init".
    void loadInitPresetIfUnnamed();
    void onMadeForNewInstrument() override { loadInitPresetIfUnnamed(); }

    // Kept for tests: they check the phoneme thread started.
    bool arePhonemesAvailable() const noexcept { return phonemeThreadStarted; }
    bool isPhonemesReady() const noexcept { return phonemesReady; }

    // In the order they are built: the preset bar last, so it goes first.
private:
    bool initPresetApplied = false;

public:
    juce::Viewport list;
    juce::Component listContent;
    std::array<PhraseRow, 8> rows;

private:
    int lastHighlightedRow = -1;

public:
    RobotWaveformDisplay waveform;
    SyllableDisplayComponent syllables;
    LoadingSpinnerComponent spinner;
    juce::Label notice;

private:
    bool phonemesReady = false, phonemeThreadStarted = true, refreshing = false;

public:
    bool isDragging = false, hasPendingChange = false;

private:
    float lastPitch = -1.0f, lastFormant = -1.0f, lastSpeed = -1.0f;
    juce::uint32 lastVoiceChangeMs = 0;
    bool voiceRenderPending = false;
    int cachedPhraseIndex = -1;
    juce::String cachedPhraseText;
    juce::StringArray cachedSyllables, cachedWordPhonemes;
    bool plainCacheValid = false;
    juce::String plainCacheText;
    juce::StringArray plainSyllables;

public:
    MappedKnob pitch, formant, speed, reverb, delay;
    juce::Label pitchLabel, formantLabel, speedLabel, reverbLabel, delayLabel, voiceTitle, fxTitle;
    VerticalDbVolumeSlider output;
    juce::Label volLabel;
    juce::Label noteHeader, pitchHeader, volHeader, panHeader;
    juce::ToggleButton wholeSentence{"Sing whole sentence"};
    PresetBar presetBar{"robot", true};

private:
    void onEngineBound (RobotEngine* engine) override;
    void onEngineTick (RobotEngine& engine) override;
    void engineAboutToChange() override;

    void setupKnob (MappedKnob& knob, juce::Label& label, const juce::String& name, const juce::String& caption,
                    double minimum, double maximum, double defaultValue, double midPoint, const juce::String& parameterId,
                    const juce::String& controllerId);
    // A control's edits go to the engine while it is live, then notify (once per drag).
    void bindEngineKnob (juce::Slider& knob, std::function<void (RobotEngine&, float)> setter);
    void bindRowKnob (juce::Slider& slider, int row, std::function<void (RobotEngine&, int, float)> setter);
    void bindDrag (juce::Slider& slider);
    void writeState (const juce::String& key, const juce::var& value);
    void notify();
    void dragEnded();
    void finishCutOffDrag();
    void startPhonemeLoading();
    void highlightPhraseRow (int index);
    void applyWholeSentenceMode (bool on);
    void updatePlayButtons();
    void updateSyllableDisplay (RobotEngine& engine, bool loaded);
    std::vector<int> otherRowTriggerNotes (int row) const;
};
