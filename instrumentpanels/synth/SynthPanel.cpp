/*
 * Connects the controls of the synth panel to a SynthEngine in both directions. A changed control
 * goes through pushToEngine, which copies the panel's controls into the engine's stored and fixed
 * settings and then announces the change; refreshFromEngine carries the settings back, with a flag
 * raised that stops them from being pushed again. On a tick the panel compares the engine with a
 * snapshot of what it last showed and refreshes only when they differ. The matrix cells and the
 * pitch wheel range bypass pushToEngine and are written directly. Enabling, dimming and the curve
 * displays are derived from the controls in updateDependentStates.
 */
#include "instrumentpanels/synth/SynthPanel.h"

#include "instrumentpanels/common/EnvelopeKnobTips.h"

#include <cstring>

#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/FactoryPresets.h"
#include "effects/editors/PresetFolders.h"
#include "widgets/WaveformCatalogue.h"
#include "widgets/WaveformPickerPopup.h"
#include "instrumentpanels/common/PanelControls.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace
{
constexpr float defaultMasterDb = -1.9382f; // 20 log10 (0.8)

// Indexed by position: 0 goes to the waveform bar, 1 to octave, 2 to volume and 3 to detune. The
// shape knob has no entry because its tip depends on the waveform and comes from
// updateShapeControls.
const char* const oscTips[] = {
    "Waveform shape - each shape has a different tone character. Use the arrows or click to browse.",
    "Octave shift - moves pitch up or down by whole octaves. Layer oscillators at different octaves for a fuller sound.",
    "Volume - how loud this oscillator is in the mix. Turn up multiple oscillators and blend them together.",
    "Detune - shifts pitch slightly in cents (1/100 semitone). Small amounts create a fatter, wider sound."};

void styleCaption (juce::Label& label, const juce::String& text)
{
    MappedControlHelpers::styleSmallLabel (label, text, juce::Colours::transparentBlack, 9.0f, false);
}


// The order of both lists is a contract. A source's position is the matrix row and a destination's
// position the column passed to setModMatrixCell, and onEngineTick supplies its live source values
// in the same row order. The row and column limits in the constructor's polarity callbacks count
// on five sources and eight destinations.
Virodad::ModMatrixComponent::Config synthMatrixConfig()
{
    Virodad::ModMatrixComponent::Config c;
    c.sources = {{"VEL", "VELOCITY"}, {"KTR", "KEY TRACK"}, {"MOD", "MOD WHEEL"}, {"AFT", "AFTERTOUCH"}, {"PIT", "PITCH WHEEL"}};
    c.destinations = {{"CUT", "Filter Cutoff"}, {"RES", "Filter Resonance"}, {"PWM", "Pulse Width"}, {"VOL", "Volume"},
                      {"DET", "Detune"},        {"MPH", "Osc Morph"},        {"VIB", "Vibrato"},     {"DRV", "Filter Drive"}};
    c.bipolar = true;
    c.labelWidth = 92;
    c.compactLabelWidth = 32;
    c.compactHeaderHeight = 32;
    c.tooltip = "Drag a cell to set modulation depth. Double-click or right-click resets it.";
    c.compactTooltip = "Modulation matrix - drag a cell to adjust, right-click to reset.";
    c.clickableWhenCompact = false;
    return c;
}
} // namespace

using ModMatrixComponent = Virodad::ModMatrixComponent;

SynthModMatrixComponent::SynthModMatrixComponent() : ModMatrixComponent (synthMatrixConfig()) {}
SynthModMatrixComponent::~SynthModMatrixComponent() = default;

SynthPanel::SynthPanel()
{
    const auto& palette = ThemePalette::instance();
    for (int i = 0; i < 3; ++i)
    {
        auto& o = osc[(size_t) i];
        const juce::String n (i + 1), prefix = "OSC " + n + ": ", id = "osc" + juce::String (i);
        o.title.setText ("OSC " + n, juce::dontSendNotification);
        o.title.setFont (juce::Font (9.0f));
        o.title.setJustificationType (juce::Justification::centredLeft);
        o.title.setColour (juce::Label::textColourId, palette.text.label);
        o.title.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (o.title);
        // openWaveformPicker hands this same list to the pop-up, so the arrows and the grid leave
        // out the same waveforms.
        o.bar.excludedIds = {18, 13};
        // Bar ids are one above the engine's waveform numbers, so this 2 reaches the engine as 1.
        o.bar.waveformId = 2;
        o.bar.setTooltip (prefix + oscTips[0]);
        // The shape knob's caption, tip and enabled state depend on the waveform, so they are
        // brought up to date before the new value is pushed.
        o.bar.onChange = [this, i] {
            updateShapeControls (i);
            pushToEngine();
        };
        o.bar.onBarClicked = [this, i] (const juce::MouseEvent&, int) { openWaveformPicker (i); };
        addAndMakeVisible (o.bar);
        setupKnob (o.shape, "OSC " + n + " Pulse Width", 0.05, 0.95, 0.5, {});
        setupKnob (o.octave, "OSC " + n + " Octave", -3.0, 3.0, 0.0, prefix + oscTips[1]);
        // Repeats the range with a step of 1, so the knob stops on whole octaves only.
        o.octave.setRange (-3.0, 3.0, 1.0);
        o.octave.textFromValueFunction = [] (double v) {
            // Only positive values need a sign added: 2 reads "+2 oct", 0 reads "0 oct", and -1
            // brings its own minus.
            const int r = juce::roundToInt (v);
            return (r > 0 ? "+" : "") + juce::String (r) + " oct";
        };
        // Only the first oscillator starts audible; the other two wait at volume zero.
        setupKnob (o.level, "OSC " + n + " Volume", 0.0, 1.0, i == 0 ? 0.8 : 0.0, prefix + oscTips[2]);
        setupKnob (o.detune, "OSC " + n + " Detune", -100.0, 100.0, 0.0, prefix + oscTips[3]);
        o.detune.setTextValueSuffix (" ct");
        o.shape.parameterId = id + "/pwm";
        o.octave.parameterId = id + "/octave";
        o.level.parameterId = id + "/volume";
        o.detune.parameterId = id + "/detune";
        const char* names[] = {"PW", "Oct", "Vol", "Det"};
        // The caption order is relied on elsewhere: updateShapeControls rewrites entry 0, and
        // updateOscillatorDimming treats 1 and 3 as octave and detune.
        for (size_t c = 0; c < 4; ++c)
        {
            styleCaption (o.captions[c], names[c]);
            addAndMakeVisible (o.captions[c]);
        }
        // Has to follow the caption loop, which would otherwise overwrite the waveform's own label
        // with "PW".
        updateShapeControls (i);
    }

    morphSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    morphSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    morphSlider.setRange (0.0, 1.0);
    morphSlider.setValue (0.0, juce::dontSendNotification);
    morphSlider.setDoubleClickReturnValue (true, 0.0);
    morphSlider.setName ("Osc Morph");
    morphSlider.parameterId = "oscMorph";
    // The slider's value text names the oscillators being blended, not a number, so it depends on
    // the volume knobs as well as on the position.
    morphSlider.textFromValueFunction = [this] (double v) { return morphReadoutText (v); };
    morphSlider.onValueChange = [this] { pushToEngine(); };
    // Modulation can move the displayed position without changing the value. This keeps the
    // readout in step without pushing anything to the engine.
    morphSlider.onDisplayedProportionChange = [this] (float) { updateDependentStates(); };
    morphSlider.setTooltip ("Morph - sweeps through the oscillators as if they were wavetable frames, blending one shape "
                            "into the next. Only oscillators with volume above zero take part, and they all follow the "
                            "first one's pitch.");
    addAndMakeVisible (morphSlider);
    Virodad::ThemedControls::setupInstrumentToggle (morphSwitch, "MORPH");
    morphSwitch.setTooltip ("Turns the morph on. Off, the oscillators sound together as usual; the morph keeps its "
                            "position for when you switch it back on.");
    morphSwitch.onClick = [this] { pushToEngine(); };
    addAndMakeVisible (morphSwitch);
    styleCaption (morphReadout, "Off");
    morphReadout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (morphReadout);
    voicesCaption.setText ("VOICES", juce::dontSendNotification);
    voicesCaption.setFont (juce::Font (9.0f));
    voicesCaption.setJustificationType (juce::Justification::centredLeft);
    voicesCaption.setColour (juce::Label::textColourId, palette.text.label);
    addAndMakeVisible (voicesCaption);
    // The item id is the voice count itself, so no conversion is needed in either direction. Ids
    // start at 1 because a combo box uses 0 for "nothing selected".
    for (int v = 1; v <= 7; ++v)
        voices.addItem (juce::String (v), v);
    voices.setSelectedId (1, juce::dontSendNotification);
    voices.setTooltip ("Number of unison voices - plays multiple copies of each note. More voices = thicker, wider sound.");
    voices.onChange = [this] { pushToEngine(); };
    addAndMakeVisible (voices);

    setupKnob (spread, "Unison Spread", 0.0, 100.0, 0.0,
               "Unison spread - how far apart unison voices are detuned, in cents. Higher values = wider, chorus-like effect.");
    spread.setTextValueSuffix (" ct");
    spread.parameterId = "unisonSpread";
    setupKnob (glide, "Portamento", 0.0, 2.0, 0.0,
               "Portamento (glide) - time to slide between notes. At 0 pitch changes instantly; higher = smooth slide.");
    // Puts 0.2 s at the middle of the travel, leaving half of the knob for short glides although
    // the range runs to 2 s.
    glide.setSkewFactorFromMidPoint (0.2);
    glide.setTextValueSuffix (" s");
    glide.parameterId = "portamentoTime";
    styleCaption (spreadCaption, "Spread");
    styleCaption (glideCaption, "Glide");
    addAndMakeVisible (spreadCaption);
    addAndMakeVisible (glideCaption);

    filterDisplay.title.title = "FILTER";
    addAndMakeVisible (filterDisplay);
    setupKnob (cutoff, "Filter Cutoff", 20.0, 20000.0, 1000.0,
               "Filter cutoff - controls which frequencies pass through. Lower = darker/muffled, higher = brighter.");
    // The middle of the travel is 1 kHz; on a linear 20 to 20000 Hz range it would be about 10
    // kHz.
    cutoff.setSkewFactorFromMidPoint (1000.0);
    cutoff.setTextValueSuffix (" Hz");
    cutoff.parameterId = "filterCutoff";
    setupKnob (resonance, "Filter Resonance", 0.0, 1.0, 0.0,
               "Filter resonance - boosts frequencies around the cutoff point. High values give a focused, \"wah\" quality.");
    resonance.setSkewFactorFromMidPoint (0.15);
    resonance.setTextValueSuffix ("%");
    resonance.parameterId = "filterResonance";
    setupKnob (filterMode, "Filter Mode", 0.0, 3.0, 0.0,
               "Filter mode - which part of the sound the filter passes. LP keeps the lows, BP keeps a band around the "
               "cutoff, HP keeps the highs, and Notch removes that band and keeps everything else. Cutoff, resonance and "
               "the filter envelope mean the same thing in all four.");
    // The numbers 0 to 3 are stored as fixed.filterType and also passed to the filter display, so
    // their order must not change without changing both of those and the texts below.
    filterMode.setRange (0.0, 3.0, 1.0);
    filterMode.textFromValueFunction = [] (double v) {
        switch (juce::roundToInt (v))
        {
            case 1: return juce::String ("BP");
            case 2: return juce::String ("HP");
            case 3: return juce::String ("Notch");
            default: return juce::String ("LP");
        }
    };
    setupKnob (keyTrack, "Filter Key Track", 0.0, 1.0, 0.0,
               "Key tracking - higher keys open the filter further, so high notes stay as bright as low ones. Never "
               "darkens below the cutoff knob.");
    keyTrack.setTextValueSuffix ("%");
    keyTrack.parameterId = "filterKeyTrack";
    styleCaption (cutoffCaption, "Cutoff");
    styleCaption (resonanceCaption, "Res");
    styleCaption (keyTrackCaption, "KFlw");
    styleCaption (filterModeCaption, "Mode");
    for (auto* l : {&cutoffCaption, &resonanceCaption, &keyTrackCaption, &filterModeCaption})
        addAndMakeVisible (*l);

    // One row of set-up data for an envelope knob. A midPoint that is not above zero means a
    // linear knob, as used for the sustain and amount rows.
    struct KnobSpec
    {
        const char* name;
        double minimum, maximum, value, midPoint;
        const char* suffix;
        const char* id;
        const char* caption;
        const char* tip;
    };
    // Attack, decay, sustain, release, amount: the positions become the indices of filterEnv,
    // which the push, the refresh and the displays address by number.
    const KnobSpec filterSpecs[] = {
        {"Filter Env Attack", 0.001, 5.0, 0.01, 0.1, " s", "filterAttack", "Atk",
         EnvelopeKnobTips::filter[0]},
        {"Filter Env Decay", 0.001, 5.0, 0.3, 0.2, " s", "filterDecay", "Dec",
         EnvelopeKnobTips::filter[1]},
        {"Filter Env Sustain", 0.0, 1.0, 0.5, -1.0, "%", "filterSustain", "Sus",
         EnvelopeKnobTips::filter[2]},
        {"Filter Env Release", 0.001, 10.0, 0.3, 0.3, " s", "filterRelease", "Rel",
         EnvelopeKnobTips::filter[3]},
        {"Filter Env Amount", -1.0, 1.0, 0.0, -1.0, "%", "filterEnvAmount", "Amt",
         "Filter envelope depth - how much the envelope affects cutoff. At 0 no effect; positive sweeps the filter "
         "open, negative sweeps it closed."}};
    const KnobSpec ampSpecs[] = {
        {"Amp Attack", 0.001, 5.0, 0.01, 0.1, " s", "attack", "Atk",
         EnvelopeKnobTips::amp[0]},
        {"Amp Decay", 0.001, 5.0, 0.3, 0.2, " s", "decay", "Dec",
         EnvelopeKnobTips::amp[1]},
        {"Amp Sustain", 0.0, 1.0, 0.7, -1.0, "%", "sustain", "Sus",
         EnvelopeKnobTips::amp[2]},
        {"Amp Release", 0.001, 10.0, 0.3, 0.3, " s", "release", "Rel",
         EnvelopeKnobTips::amp[3]}};
    // Builds a row of knobs and captions from a table. The loop is bounded by the number of knobs,
    // so the table and the caption array need at least that many entries.
    auto makeKnobs = [this] (auto& knobs, auto& captions, const auto& specs) {
        for (size_t k = 0; k < knobs.size(); ++k)
        {
            const auto& s = specs[k];
            setupKnob (knobs[k], s.name, s.minimum, s.maximum, s.value, s.tip);
            if (s.midPoint > 0.0)
                knobs[k].setSkewFactorFromMidPoint (s.midPoint);
            knobs[k].setTextValueSuffix (s.suffix);
            knobs[k].parameterId = s.id;
            styleCaption (captions[k], s.caption);
            addAndMakeVisible (captions[k]);
        }
    };
    filterEnvDisplay.title.title = "FILTER ENV";
    addAndMakeVisible (filterEnvDisplay);
    makeKnobs (filterEnv, filterEnvCaptions, filterSpecs);
    ampEnvDisplay.title.title = "AMP ENV";
    addAndMakeVisible (ampEnvDisplay);
    makeKnobs (ampEnv, ampEnvCaptions, ampSpecs);
    // The displays now hold pointers to these knobs, which the destructor takes away again.
    filterEnvDisplay.attachSliders (&filterEnv[0], &filterEnv[1], &filterEnv[2], &filterEnv[3]);
    ampEnvDisplay.attachSliders (&ampEnv[0], &ampEnv[1], &ampEnv[2], &ampEnv[3]);

    PanelControls::setupOutputFader (master, defaultMasterDb,
                                     "Master volume - overall output level in dB. 0 dB = full volume; drag down to reduce.");
    master.getSlider().parameterId = "masterLevel";
    master.onValueChange = [this] (float) { pushToEngine(); };
    addAndMakeVisible (master);
    styleCaption (masterCaption, "Vol");
    addAndMakeVisible (masterCaption);

    matrix.setCompact (true);
    // The engine hears each step of a drag at once, but the change is announced only outside a
    // drag. During one, onGesture makes a single announcement at its end.
    matrix.onDepthChanged = [this] (int row, int column, float depth) {
        if (auto* e = liveEngine())
        {
            e->setModMatrixCell (row, column, depth);
            if (!matrixDragging)
                notifyParametersChanged();
        }
    };
    matrix.onCompactClick = [this] {
        if (onMatrixClick)
            onMatrixClick();
    };
    // A stored polarity of 2 means bipolar and 1 unipolar, while 0 leaves it to the source: key
    // track (row 1) and pitch wheel (row 4) then count as bipolar, the other rows as unipolar.
    // Cells outside the matrix, or a panel with no engine, give false.
    matrix.isBipolar = [this] (int row, int column) {
        auto* e = liveEngine();
        if (e == nullptr || row < 0 || row > 4 || column < 0 || column > 7)
            return false;
        const int p = e->matrix.polarity[row][column];
        return p == 2 || (p == 0 && (row == 1 || row == 4));
    };
    // Writes an explicit 1 or 2, never 0, so that a pitch wheel cell set to unipolar does not fall
    // back to its row's bipolar default.
    matrix.setBipolar = [this] (int row, int column, bool bipolar) {
        if (auto* e = liveEngine(); e != nullptr && row >= 0 && row <= 4 && column >= 0 && column <= 7)
        {
            e->matrix.polarity[row][column] = bipolar ? 2 : 1;
            notifyParametersChanged();
        }
    };
    matrix.onGesture = [this] (bool active) {
        // Only a change from dragging to not dragging counts as an end, so a stray "inactive" call
        // announces nothing. The old state must be read before the next line overwrites it.
        const bool ended = matrixDragging && !active;
        matrixDragging = active;
        if (ended && liveEngine() != nullptr)
            notifyParametersChanged();
    };
    matrix.onStatusText = [this] (const juce::String& text) {
        if (onHintText)
            onHintText (text);
    };
    addAndMakeVisible (matrix);

    setupKnob (drive, "Filter Drive", 0.0, 1.0, 0.0,
               "Drive - pre-filter saturation so the filter can growl. Interacts with resonance; zero is a clean bypass.");
    drive.parameterId = "filterDrive";
    setupKnob (vintage, "Vintage", 0.0, 1.0, 0.0,
               "Vintage - ages the oscillator, envelope and filter circuits with drift, waveform variation, component "
               "tolerances, nonlinear resonance and slight circuit noise. At zero the synth is the clean digital path.");
    vintage.parameterId = "vintage";
    setupKnob (width, "Stereo Width", 0.0, 1.0, 0.0,
               "Stereo width - widens any sound (mono-safe); with Unison above 1 it also spreads the unison voices. "
               "Zero is the mono path.");
    width.parameterId = "stereoWidth";
    for (auto* k : {&drive, &vintage})
        k->setColour (juce::Slider::rotarySliderFillColourId, palette.knob.driveArc);
    styleCaption (driveCaption, "Drive");
    styleCaption (vintageCaption, "Vintage");
    styleCaption (widthCaption, "Stereo");
    for (auto* l : {&driveCaption, &vintageCaption, &widthCaption})
        addAndMakeVisible (*l);

    // Once the preset bar has changed the engine, the controls are reloaded first and the change
    // is announced afterwards.
    Virodad::wireEnginePresetBar (presetBar, [this] { return liveEngine(); }, [this] {
        refreshFromEngine();
        notifyParametersChanged();
    });
    addAndMakeVisible (presetBar);
    // Comes before the bar loads its selection, so that on a first run the folder already holds
    // the "Init" preset.
    seedFactoryPresets();
    presetBar.loadSelectedPreset();
    int iconSize = 0;
    // The icon is optional: if the resource is absent or cannot be decoded, the button simply goes
    // without an image and still opens the menu.
    if (const auto* data = BinaryData::getBinaryResource ("hamburger_png", iconSize); data != nullptr && iconSize > 0)
        if (auto icon = juce::ImageCache::getFromMemory (data, iconSize); icon.isValid())
            settingsButton.setSourceImage (icon, {0.7f, {}}, {1.0f, {}}, {1.0f, juce::Colours::white.withAlpha (0.2f)});
    settingsButton.setTooltip ("Settings");
    settingsButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsButton);

    filterDisplay.title.switchTooltip = "Click to switch the filter out of the voice. Its drive goes with it, and the "
                                        "filter envelope has nothing left to move.";
    filterEnvDisplay.title.switchTooltip = "Click to stop the filter envelope moving the cutoff. The filter itself keeps working.";
    ampEnvDisplay.title.switchTooltip = "Click to switch the amp envelope out. Notes then sound at full level for as "
                                        "long as a key is held, like an organ.";
    filterDisplay.title.switchable = filterEnvDisplay.title.switchable = ampEnvDisplay.title.switchable = true;
    // The numbers 0, 1 and 2 are the records filled by bindSectionSwitches and read by
    // pushToEngine as the bypass flags of filter, filter envelope and amp envelope.
    filterDisplay.title.onClick = [this] { toggleSection (0); };
    filterEnvDisplay.title.onClick = [this] { toggleSection (1); };
    ampEnvDisplay.title.onClick = [this] { toggleSection (2); };
    // The switch records must be bound to their displays and knobs before updateDependentStates
    // refreshes them.
    bindSectionSwitches();
    updateDependentStates();
    // Setting the size calls resized() straight away, so it waits until the controls have been set
    // up.
    setSize (panelWidth, 300);
    startTimerHz (25);
}

// No tick may arrive while members are being destroyed, and the envelope displays must let go of
// the knobs they point to, whichever of them is destroyed first.
SynthPanel::~SynthPanel()
{
    stopTimer();
    filterEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
    ampEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
}

// The common wiring of a rotary knob: any value change pushes the whole panel, while a change of
// the displayed position only updates what is derived from it. Knobs that need a skew, a step or a
// suffix get it from the caller afterwards.
void SynthPanel::setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum,
                            double defaultValue, const juce::String& tooltip)
{
    addAndMakeVisible (knob);
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue, tooltip);
    // Theme changes re-colour the knob; drive and vintage keep their own fill.
    knob.customColours = [k = &knob, this] {
        const auto& p = ThemePalette::instance();
        // Drive and vintage are recognised by address, so the same callback serves all knobs and
        // still gives these two their own arc colour after a theme change.
        const bool second = k == &drive || k == &vintage;
        k->setColour (juce::Slider::rotarySliderFillColourId, second ? p.knob.driveArc : p.accent.primary);
        k->setColour (juce::Slider::rotarySliderOutlineColourId, p.knob.arcBackground);
    };
    knob.onValueChange = [this] { pushToEngine(); };
    // A modulator moving the shown value can wake a silent oscillator or envelope amount.
    knob.onDisplayedProportionChange = [this] (float) { updateDependentStates(); };
}

// Flips the switch record first, because pushToEngine reads the records to set the engine's bypass
// flags.
void SynthPanel::toggleSection (int index)
{
    Virodad::sectionSwitchToggle (switches, index);
    pushToEngine();
}

// Called with null when the engine goes away: the timer stops, refreshFromEngine returns early and
// the controls keep their last values. With an engine, the controls are loaded before the preset
// bar is told the name, and an empty name is shown as "Init".
void SynthPanel::onEngineBound (SynthEngine* engine)
{
    if (engine != nullptr)
        startTimerHz (25);
    else
        stopTimer();
    refreshFromEngine();
    if (engine != nullptr)
    {
        const auto name = engine->presetName.get();
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
}

// Copies the panel's controls into the engine, not just the one that moved, so every handler can
// share it. A control missing from refreshFromEngine would therefore overwrite the engine's value
// with a stale one at the next edit; the two methods have to list the same fields.
void SynthPanel::pushToEngine()
{
    auto* e = liveEngine();
    // While refreshing is set, the controls are half old and half new, and a push would write the
    // old half back over the engine's settings.
    if (e == nullptr || refreshing)
        return;
    for (size_t i = 0; i < 3; ++i)
    {
        auto& o = osc[i];
        // Converts the bar's id to the engine's numbering: 2 becomes 1, and 0 becomes -1.
        // refreshFromEngine adds the one back.
        e->fixed.waveform[i] = o.bar.getWaveform() - 1;
        e->stored.osc[i].pwm = (float) o.shape.getValue();
        e->stored.osc[i].octave = (float) o.octave.getValue();
        e->stored.osc[i].volume = (float) o.level.getValue();
        e->stored.osc[i].detune = (float) o.detune.getValue();
    }
    auto& s = e->stored;
    auto& f = e->fixed;
    s.oscMorph = (float) morphSlider.getValue();
    f.oscMorphOn = morphSwitch.getToggleState() ? 1 : 0;
    s.filterCutoff = (float) cutoff.getValue();
    s.filterResonance = (float) resonance.getValue();
    s.filterKeyTrack = (float) keyTrack.getValue();
    f.filterType = juce::roundToInt (filterMode.getValue());
    s.filterAttack = (float) filterEnv[0].getValue();
    s.filterDecay = (float) filterEnv[1].getValue();
    s.filterSustain = (float) filterEnv[2].getValue();
    s.filterRelease = (float) filterEnv[3].getValue();
    s.attack = (float) ampEnv[0].getValue();
    s.decay = (float) ampEnv[1].getValue();
    s.sustain = (float) ampEnv[2].getValue();
    s.release = (float) ampEnv[3].getValue();
    s.masterLevel = (float) master.getSlider().getValue();
    s.filterEnvAmount = (float) filterEnv[4].getValue();
    // The combo returns 0 when nothing is selected, and the engine is to have at least one voice.
    f.unisonVoices = juce::jmax (1, voices.getSelectedId());
    s.unisonSpread = (float) spread.getValue();
    s.portamentoTime = (float) glide.getValue();
    f.filterBypass = switches[0].off ? 1 : 0;
    f.filterEnvBypass = switches[1].off ? 1 : 0;
    f.ampEnvBypass = switches[2].off ? 1 : 0;
    s.vintage = (float) vintage.getValue();
    s.filterDrive = (float) drive.getValue();
    s.stereoWidth = (float) width.getValue();
    updateDependentStates();
    // The snapshot in shown is not updated here, so the panel's own edit also counts as a
    // difference and leads to one refresh on a later tick, once the mouse no longer holds it back.
    notifyParametersChanged();
}

// True when the engine differs from what the panel last showed, or when nothing has been shown
// yet. The comparisons stop at the first difference, with the preset name last. Because raw bytes
// are compared, 0.0 and -0.0 count as different, which costs no more than an extra refresh.
bool SynthPanel::engineSettingsMoved (const SynthEngine& engine) const
{
    // Plain 32-bit fields without padding: a byte compare is the change test.
    return !shown.valid || std::memcmp (&shown.stored, &engine.stored, sizeof (shown.stored)) != 0
           || std::memcmp (&shown.fixed, &engine.fixed, sizeof (shown.fixed)) != 0
           || std::memcmp (shown.amount, engine.matrix.amount, sizeof (shown.amount)) != 0
           || shown.presetName != engine.presetName.get();
}

// Takes the copy that engineSettingsMoved compares with. Anything added to one of these two
// methods must be added to the other, or the change goes unnoticed or the panel refreshes on tick
// after tick.
void SynthPanel::rememberShownSettings (const SynthEngine& engine)
{
    shown.stored = engine.stored;
    shown.fixed = engine.fixed;
    std::memcpy (shown.amount, engine.matrix.amount, sizeof (shown.amount));
    shown.presetName = engine.presetName.get();
    shown.valid = true;
}

// Loads the engine's settings into the controls without sending them back. Without an engine it
// leaves everything as it is.
void SynthPanel::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    ++engineRefreshCount;
    // The snapshot is taken before the controls are set: a setting that changes during the refresh
    // then still differs from it and is picked up on the next tick.
    rememberShownSettings (*e);
    // Holds off pushToEngine until the method returns, then restores the previous value by itself.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    for (int i = 0; i < 3; ++i)
    {
        auto& o = osc[(size_t) i];
        o.bar.setWaveform (e->fixed.waveform[i] + 1);
        PanelControls::showEngineValue (o.shape, e->stored.osc[i].pwm);
        PanelControls::showEngineValue (o.octave, e->stored.osc[i].octave);
        PanelControls::showEngineValue (o.level, e->stored.osc[i].volume);
        PanelControls::showEngineValue (o.detune, e->stored.osc[i].detune);
        // setWaveform is followed by an explicit update here, because the bar's onChange, which
        // does this for user changes, also pushes.
        updateShapeControls (i);
    }
    const auto& s = e->stored;
    const auto& f = e->fixed;
    PanelControls::showEngineValue (morphSlider, s.oscMorph);
    morphSwitch.setToggleState (f.oscMorphOn != 0, juce::dontSendNotification);
    PanelControls::showEngineValue (cutoff, s.filterCutoff);
    PanelControls::showEngineValue (resonance, s.filterResonance);
    PanelControls::showEngineValue (keyTrack, s.filterKeyTrack);
    PanelControls::showEngineValue (filterMode, f.filterType);
    // Listed in the index order of filterEnv, with the envelope amount last.
    const float filterValues[] = {s.filterAttack, s.filterDecay, s.filterSustain, s.filterRelease, s.filterEnvAmount};
    for (size_t k = 0; k < 5; ++k)
        PanelControls::showEngineValue (filterEnv[k], filterValues[k]);
    const float ampValues[] = {s.attack, s.decay, s.sustain, s.release};
    for (size_t k = 0; k < 4; ++k)
        PanelControls::showEngineValue (ampEnv[k], ampValues[k]);
    PanelControls::showFaderDb (master, s.masterLevel);
    Virodad::sectionSwitchSet (switches, 0, f.filterBypass != 0);
    Virodad::sectionSwitchSet (switches, 1, f.filterEnvBypass != 0);
    Virodad::sectionSwitchSet (switches, 2, f.ampEnvBypass != 0);
    // The combo offers only 1 to 7, so a stored 0 is shown as 1 and a stored 9 as 7. The engine's
    // own value is not altered by this.
    const int unison = juce::jlimit (1, 7, (int) f.unisonVoices);
    if (voices.getSelectedId() != unison)
        voices.setSelectedId (unison, juce::dontSendNotification);
    PanelControls::showEngineValue (spread, s.unisonSpread);
    PanelControls::showEngineValue (glide, s.portamentoTime);
    PanelControls::showEngineValue (vintage, s.vintage);
    PanelControls::showEngineValue (drive, s.filterDrive);
    PanelControls::showEngineValue (width, s.stereoWidth);
    // setDepths takes the cells as one flat array, row after row: with eight columns, row 2,
    // column 3 lands at 2 * 8 + 3 = 19.
    float depths[SynthModMatrix::rows * SynthModMatrix::columns];
    for (int r = 0; r < SynthModMatrix::rows; ++r)
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            depths[r * SynthModMatrix::columns + c] = e->matrix.amount[r][c];
    matrix.setDepths (depths);
    presetBar.syncSelectionToState (e->presetName.get());
    updateDependentStates();
}

// Follows changes that did not come from this panel and shows the live modulation. A muted panel
// does none of this.
void SynthPanel::onEngineTick (SynthEngine& engine)
{
    if (isMuted())
        return;
    // A refresh is held back only while a mouse button is down and the pointer is on, or dragging
    // from, this panel, because it could pull a control from under the user's hand. A drag
    // elsewhere does not delay it. The readouts below go on in either case.
    if ((!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || !isMouseOverOrDragging (true))
        && engineSettingsMoved (engine))
        refreshFromEngine();
    const auto& d = engine.getDisplayReadouts();
    // Must stay in the row order of synthMatrixConfig: velocity, key track, mod wheel, aftertouch,
    // pitch wheel.
    const float sources[] = {d.velocity.load(), d.key.load(), d.modWheel.load(), d.aftertouch.load(), d.pitchWheel.load()};
    matrix.setSourceValues (sources);
    // Moves the knobs' displayed values first, since updateDependentStates reads those effective
    // values.
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
    updateDependentStates();
}

// True when a knob sits at zero and nothing is about to move it: it is not held, has no pending
// mode and is not being modulated. The tolerance works on both sides of zero, so an envelope
// amount of -0.00005 is quiet and -0.01 is not.
bool SynthPanel::isQuietAtZero (MappedKnob& knob) const
{
    return !knob.isMouseButtonDown() && knob.getPendingMode() == 0 && !knob.isOwnedModulationActive()
           && std::abs (knob.getValue()) < 1.0e-4;
}

// Names the oscillators at a morph position, counting only those with volume. With 1 and 3
// sounding, 0.5 gives x = 0.5 and "1>3", and 1.0 gives "OSC 3". With all three, 0.5 gives x = 1
// exactly and "OSC 2". A single one is named at every position, and none gives "Off".
juce::String SynthPanel::morphReadoutText (double position) const
{
    std::vector<int> sounding;
    for (int i = 0; i < 3; ++i)
        if (osc[(size_t) i].level.getValue() > 0.0)
            sounding.push_back (i + 1);
    if (sounding.empty())
        return "Off";
    const int k = (int) sounding.size();
    // k sounding oscillators have k - 1 steps between them, so x counts steps: its whole part
    // picks the left neighbour and its fraction tells whether a blend is under way.
    const double x = (double) (k - 1) * juce::jlimit (0.0, 1.0, position);
    const int j = (int) std::floor (x);
    if (j >= k - 1 || x - (double) j <= 0.0)
        return "OSC " + juce::String (sounding[(size_t) juce::jmin (j, k - 1)]);
    return juce::String (sounding[(size_t) j]) + ">" + juce::String (sounding[(size_t) juce::jmin (j + 1, k - 1)]);
}

// Derives enabling, dimming, the morph readout and the curves from the controls. It runs on ticks
// as well as on edits, so it must not push to the engine, and the readout text and oscillator
// states are touched only when they change.
void SynthPanel::updateDependentStates()
{
    const bool morphOn = morphSwitch.getToggleState();
    // Stays at -1 when the morph is off or no oscillator has volume, and then no oscillator counts
    // as a follower.
    int firstSounding = -1;
    if (morphOn)
        for (int i = 0; i < 3 && firstSounding < 0; ++i)
            if (osc[(size_t) i].level.getValue() > 0.0)
                firstSounding = i;
    morphSlider.setAlpha (morphOn ? 1.0f : 0.45f);
    morphReadout.setAlpha (morphOn ? 1.0f : 0.45f);
    // Uses the effective value so that the readout moves with modulation, not just with the
    // slider.
    const auto readout = morphOn ? morphReadoutText (morphSlider.getEffectiveValue()) : juce::String ("Off");
    if (morphReadout.getText() != readout)
        morphReadout.setText (readout, juce::dontSendNotification);

    for (int i = 0; i < 3; ++i)
    {
        auto& o = osc[(size_t) i];
        // Modulation may carry the effective value past the knob's ends, so it is held to the same
        // 0.05 to 0.95 range.
        o.bar.setShape ((float) juce::jlimit (0.05, 0.95, o.shape.getEffectiveValue()));
        const bool silent = isQuietAtZero (o.level);
        // In a morph the first sounding oscillator sets the pitch, so the others lose their octave
        // and detune. If oscillator 1 is at zero and 2 sounds, then 1 and 3 follow 2.
        const bool follows = firstSounding >= 0 && i != firstSounding;
        if (silent != o.silent || follows != o.followsFirst)
        {
            o.silent = silent;
            o.followsFirst = follows;
            o.octave.setEnabled (!follows);
            o.detune.setEnabled (!follows);
            updateOscillatorDimming (i);
        }
    }

    // A single voice has nothing to spread, so the knob is switched off and dimmed along with its
    // caption.
    const bool unison = voices.getSelectedId() > 1;
    spread.setEnabled (unison);
    spread.setAlpha (unison ? 1.0f : 0.3f);
    spreadCaption.setAlpha (unison ? 1.0f : 0.3f);

    filterDisplay.setValues ((float) cutoff.getValue(), (float) resonance.getValue(), juce::roundToInt (filterMode.getValue()));
    ampEnvDisplay.setValues ((float) ampEnv[0].getValue(), (float) ampEnv[1].getValue(), (float) ampEnv[2].getValue(),
                             (float) ampEnv[3].getValue(), false);
    // The last argument tells the display that the amount is negative; the amp envelope has no
    // amount and passes false.
    filterEnvDisplay.setValues ((float) filterEnv[0].getValue(), (float) filterEnv[1].getValue(),
                                (float) filterEnv[2].getValue(), (float) filterEnv[3].getValue(),
                                filterEnv[4].getValue() < 0.0);
    updateSectionSwitches();
}

// Adapts the shape knob to the chosen waveform. The last id is remembered, so repeated calls, as
// from each refresh, cost nothing until the waveform changes.
void SynthPanel::updateShapeControls (int index)
{
    auto& o = osc[(size_t) index];
    const int id = o.bar.getWaveform();
    if (id == o.lastShapeWaveform)
        return;
    o.lastShapeWaveform = id;
    const auto info = waveformShapeInfo (id);
    o.captions[0].setText (info.label, juce::dontSendNotification);
    o.shape.setTooltip ("OSC " + juce::String (index + 1) + ": " + info.tooltip);
    o.shape.setEnabled (info.active);
    o.shapeActive = info.active;
    updateOscillatorDimming (index);
}

// Combines three reasons for dimming: silence gives 0.45, following another oscillator 0.3 on
// octave and detune, and a waveform without a shape control 0.3 on that knob. The lower value
// wins, so a silent follower shows its octave at 0.3 and its title at 0.45. The volume knob and
// its caption are left out, since that knob is what brings the oscillator back.
void SynthPanel::updateOscillatorDimming (int index)
{
    auto& o = osc[(size_t) index];
    const float c = o.silent ? 0.45f : 1.0f;
    o.bar.setMutedByPanel (o.silent);
    o.title.setAlpha (c);
    const float follow = o.followsFirst && c > 0.3f ? 0.3f : c;
    for (juce::Component* part : {(juce::Component*) &o.octave, (juce::Component*) &o.captions[1],
                                  (juce::Component*) &o.detune, (juce::Component*) &o.captions[3]})
        part->setAlpha (follow);
    o.captions[0].setAlpha (c);
    o.shape.setAlpha (juce::jmin (c, o.shapeActive ? 1.0f : 0.3f));
}

// Ties each section's display and title to the controls that belong to it. Drive is part of the
// filter section, so it goes off together with the filter. The records 0 to 2 match the indices
// passed to toggleSection.
void SynthPanel::bindSectionSwitches()
{
    using namespace Virodad;
    sectionSwitchBind (switches, 0, &filterDisplay, &filterDisplay.title);
    sectionSwitchAddControl (switches, 0, &cutoff, &cutoffCaption);
    sectionSwitchAddControl (switches, 0, &resonance, &resonanceCaption);
    sectionSwitchAddControl (switches, 0, &keyTrack, &keyTrackCaption);
    sectionSwitchAddControl (switches, 0, &drive, &driveCaption);
    sectionSwitchAddControl (switches, 0, &filterMode, &filterModeCaption);
    sectionSwitchBind (switches, 1, &filterEnvDisplay, &filterEnvDisplay.title);
    for (size_t k = 0; k < 5; ++k)
        sectionSwitchAddControl (switches, 1, &filterEnv[k], &filterEnvCaptions[k]);
    sectionSwitchBind (switches, 2, &ampEnvDisplay, &ampEnvDisplay.title);
    for (size_t k = 0; k < 4; ++k)
        sectionSwitchAddControl (switches, 2, &ampEnv[k], &ampEnvCaptions[k]);
    updateSectionSwitches();
}

void SynthPanel::updateSectionSwitches()
{
    // The spare last record carries "the envelope amount is zero".
    switches[4].off = isQuietAtZero (filterEnv[4]);
    Virodad::refreshSectionSwitches (switches);
}

// The pop-up can outlive this call and even the panel, so its callback holds a weak reference and
// looks up the bar afresh through the index.
void SynthPanel::openWaveformPicker (int index)
{
    auto& bar = osc[(size_t) index].bar;
    auto picker = std::make_unique<WaveformPickerPopup>();
    picker->setHiddenWaveforms (bar.excludedIds);
    picker->setAnimateHover (true);
    picker->setCurrentWaveform (bar.getWaveform());
    juce::WeakReference<SynthPanel> self (this);
    picker->onChoose = [self, index] (int id) {
        auto* panel = self.get();
        if (panel == nullptr)
            return;
        auto& b = panel->osc[(size_t) index].bar;
        // Picking the current waveform again is not an edit, so nothing is pushed or announced.
        if (id == b.getWaveform())
            return;
        // The bar is set first because its onChange handler reads the id back from it.
        b.setWaveform (id);
        if (b.onChange)
            b.onChange();
    };
    // The box gets no parent component, so its target area has to be in screen coordinates.
    const auto area = bar.getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (picker), area, nullptr);
    box.setLookAndFeel (&SynthWaveformCallOutLF::instance());
}

// The item ids are the semitone counts themselves, which lets the menu result be used directly as
// the range. Without an engine, 12 is ticked.
void SynthPanel::showSettingsMenu()
{
    juce::PopupMenu range;
    const int current = liveEngine() != nullptr ? liveEngine()->fixed.pitchBendRange : 12;
    for (int n = 1; n <= 24; ++n)
        range.addItem (n, juce::String (n) + (n == 1 ? " semitone" : " semitones"), true, n == current);
    juce::PopupMenu menu;
    menu.addSubMenu ("Pitch Wheel Range", range);
    // The menu returns at once and answers later, when the panel may already be gone.
    juce::WeakReference<SynthPanel> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton), [self] (int result) {
        if (auto* panel = self.get())
            panel->applyPitchBendRangeChoice (result);
    });
}

// A dismissed menu returns 0 and is dropped by the range test. No control of the panel holds this
// setting, so pushToEngine does not carry it and it is written here.
void SynthPanel::applyPitchBendRangeChoice (int result)
{
    auto* e = liveEngine();
    if (e == nullptr || result < 1 || result > 24)
        return;
    e->fixed.pitchBendRange = result;
    notifyParametersChanged();
}

// Works inwards from the edges: the preset bar on top, the fader strip and the filter and envelope
// column on the right, and the oscillators, morph and matrix in what is left. At a panel height of
// 300 the body is 300 - 8 - 22 = 270 pixels high.
void SynthPanel::resized()
{
    using MappedControlHelpers::layoutLabelledControlCentred;
    auto area = getLocalBounds().reduced (4);
    auto header = area.removeFromTop (22);
    settingsButton.setBounds (header.removeFromRight (22));
    settingsButton.refreshIconImages();
    header.removeFromRight (2);
    presetBar.setBounds (header);
    auto body = area;
    const int B = body.getHeight();

    // Master fader strip at the right edge.
    const int faderX = body.getRight() - 14;
    // Leaves 11 pixels above the fader and 14 below it for the caption.
    master.setBounds (faderX, body.getY() + 11, 14, juce::jmax (0, B - 11 - 14));
    // Wider than the fader: it ends at the panel's edge.
    masterCaption.setBounds (juce::jmin (faderX - 5, getWidth() - 24), body.getBottom() - 14, 24, 14);
    body.removeFromRight (14 + 6);

    // Right column. A rack lower than the column's least height (246) takes
    // the shortfall from the three displays and the gaps.
    auto right = body.removeFromRight (juce::jmin (176, body.getWidth()));
    body.removeFromRight (6);
    // Height above 246 is shared out: two thirds, up to 90 pixels, go to the displays and the rest
    // to the gaps. For B = 270, X is 24, E is 16, F is 5 and G is 24 - 16 + 12 = 20.
    const int X = juce::jmax (B - 246, 0);
    const int E = juce::jmin (2 * X / 3, 90), F = E / 3;
    const int shortfall = juce::jmax (0, 246 - B);
    // A shortfall eats the 12 pixels of gaps first, and only what remains is cut from the
    // displays. For B = 226 the shortfall is 20, so G is 0 and the displays give up 8.
    const int G = shortfall > 0 ? juce::jmax (0, 12 - shortfall) : X - E + 12;
    const int shrink = juce::jmax (0, shortfall - 12);
    // The last display takes the rounding remainder, so the cuts add up exactly: 8 is split into
    // 2, 2 and 4.
    const int displayCut[3] = {shrink / 3, shrink / 3, shrink - 2 * (shrink / 3)};
    // Splits G in the ratio 2:3:2:3:2, with the wider gaps between sections. Integer division may
    // lose a few pixels: 20 gives 3, 5, 3, 5 and 3.
    const int gaps[5] = {G * 2 / 12, G * 3 / 12, G * 2 / 12, G * 3 / 12, G * 2 / 12};
    int y = right.getY();
    // Each call moves y down, so the calls below must stay in top-to-bottom order. A row is at
    // least 12 pixels high even when the cuts ask for less.
    auto row = [&] (int h) {
        juce::Rectangle<int> r (right.getX(), y, right.getWidth(), juce::jmax (h, 12));
        y += r.getHeight();
        return r;
    };
    auto knobRow = [&] (juce::Rectangle<int> r, std::initializer_list<std::pair<juce::Component*, juce::Component*>> knobs,
                        int spacing) {
        int x = r.getX();
        for (auto [knob, caption] : knobs)
        {
            layoutLabelledControlCentred ({x, r.getY(), spacing, r.getHeight()}, *knob, *caption, 30, 10, 0);
            x += spacing;
        }
    };
    filterDisplay.setBounds (row (F + 40 - displayCut[0]));
    y += gaps[0];
    knobRow (row (40), {{&cutoff, &cutoffCaption}, {&resonance, &resonanceCaption}, {&drive, &driveCaption},
                        {&keyTrack, &keyTrackCaption}, {&filterMode, &filterModeCaption}}, 35);
    y += gaps[1];
    filterEnvDisplay.setBounds (row (F + 37 - displayCut[1]));
    y += gaps[2];
    knobRow (row (40), {{&filterEnv[0], &filterEnvCaptions[0]}, {&filterEnv[1], &filterEnvCaptions[1]},
                        {&filterEnv[2], &filterEnvCaptions[2]}, {&filterEnv[3], &filterEnvCaptions[3]},
                        {&filterEnv[4], &filterEnvCaptions[4]}}, 35);
    y += gaps[3];
    // Takes what the other two displays left of E: with E = 16 and F = 5 that is 6, giving 43
    // pixels.
    ampEnvDisplay.setBounds (row (E - 2 * F + 37 - displayCut[2]));
    y += gaps[4];
    // Kept by name because the left area's bottom knobs are lined up with it.
    const auto ampRow = row (40);
    knobRow (ampRow, {{&ampEnv[0], &ampEnvCaptions[0]}, {&ampEnv[1], &ampEnvCaptions[1]},
                      {&ampEnv[2], &ampEnvCaptions[2]}, {&ampEnv[3], &ampEnvCaptions[3]}}, 44);

    // Left area: three oscillator rows, the morph row, then the matrix over the
    // knob columns and the unison and output knobs in the bar column.
    const int A = body.getWidth();
    // The bar column gets 51% of the width but at least 70 pixels, and never more than there is.
    const int e = juce::jmin (A, juce::jmax (A * 51 / 100, 70));
    const int knobsX = body.getX() + e + 3;
    const int knobsW = juce::jmax (0, body.getRight() - knobsX);
    const int column = knobsW / 4;
    // The titles stand 3 pixels above their rows; below the morph band the
    // voices block and the bottom row need 80 pixels.
    const int rowHeight = juce::jlimit (20, 40, (B - 3 - 2 * 5 - 35 - 80) / 3);
    int oy = body.getY() + 3;
    for (auto& o : osc)
    {
        o.title.setBounds (body.getX(), oy - 3, juce::jmin (34, e), 11);
        o.bar.setBounds (body.getX(), oy + 5, e, juce::jmax (0, rowHeight - 5));
        juce::Component* knobs[] = {&o.shape, &o.octave, &o.level, &o.detune};
        for (int c = 0; c < 4; ++c)
        {
            const int cx = knobsX + c * column;
            // The last column absorbs the division remainder: 130 pixels make three columns of 32
            // and one of 34.
            const int cw = c == 3 ? knobsW - 3 * column : column;
            layoutLabelledControlCentred ({cx, oy, cw, rowHeight}, *knobs[c], o.captions[(size_t) c], 30, 10, 0);
        }
        oy += rowHeight + 5;
    }
    // Takes back the gap added after the last oscillator row.
    oy -= 5;
    // The morph band gives way before the 80 pixels reserved below it do, but does not shrink
    // under 20.
    const int band = juce::jlimit (20, 35, body.getBottom() - oy - 80);
    // Centres the 20-pixel slider 3 pixels below the middle of the band.
    const int morphY = oy + band / 2 + 3 - 10;
    const int switchW = juce::jmin (58, juce::jmax (0, e - 3));
    morphSwitch.setBounds (knobsX - 3 - switchW, morphY + 1, switchW, 18);
    morphSlider.setBounds (knobsX, morphY, juce::jmax (0, knobsW - 44), 20);
    morphReadout.setBounds (knobsX + knobsW - 40, morphY, 40, 20);
    const int lowerTop = oy + band;
    matrix.setBounds (knobsX, lowerTop, knobsW, juce::jmax (0, body.getBottom() - lowerTop));

    // Vintage, stereo and glide level with the amp knobs; above them the
    // voices caption and combo with the unison spread beside them.
    const int bottomY = juce::jmax (lowerTop, ampRow.getY());
    // Three cells with two gaps of 6 between them, which is where the 12 comes from. A bar column
    // of 120 gives cells of 36.
    const int cell = juce::jmin (44, juce::jmax (0, (e - 12) / 3));
    int bx = body.getX();
    for (auto [knob, caption] : {std::pair<juce::Component*, juce::Component*>{&vintage, &vintageCaption},
                                 {&width, &widthCaption}, {&glide, &glideCaption}})
    {
        layoutLabelledControlCentred ({bx, bottomY, cell, 40}, *knob, *caption, 30, 10, 0);
        bx += cell + 6;
    }
    // The block is 33 pixels high, made of an 11-pixel caption, a gap of 2 and a 20-pixel combo,
    // and it is centred between the morph band and the bottom knobs. It starts at the band's end
    // when there is no room to spare.
    const int blockTop = lowerTop + juce::jmax (0, (bottomY - lowerTop - 33) / 2);
    const int comboW = juce::jmin (49, juce::jmax (0, e - 7));
    voicesCaption.setBounds (body.getX() + 7, blockTop, comboW, 11);
    voices.setBounds (body.getX() + 7, blockTop + 13, comboW, 20);
    const int spreadX = voices.getRight() + 3;
    // The 40-pixel knob cell is centred on the 33-pixel voices block, so it starts 4 pixels above
    // it.
    layoutLabelledControlCentred ({spreadX, blockTop + 33 / 2 - 20, juce::jmin (44, juce::jmax (0, body.getX() + e - spreadX)), 40},
                                  spread, spreadCaption, 30, 10, 0);
}

// Looks up a section title by name, ignoring case and outer spaces. An unknown name returns false
// and leaves both outputs untouched; a known title with an empty hit area also returns false, but
// with the outputs filled in.
bool SynthPanel::findSectionTitleArea (const juce::String& name, juce::Component*& display, juce::Rectangle<float>& area)
{
    const auto key = name.trim().toLowerCase();
    std::pair<juce::Component*, Virodad::SectionTitleLabel::Style*> found{nullptr, nullptr};
    if (key == "filtertitle")
        found = {&filterDisplay, &filterDisplay.title};
    else if (key == "filterenvtitle")
        found = {&filterEnvDisplay, &filterEnvDisplay.title};
    else if (key == "ampenvtitle")
        found = {&ampEnvDisplay, &ampEnvDisplay.title};
    if (found.first == nullptr)
        return false;
    display = found.first;
    area = found.second->hitRect;
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

// Maps a name, ignoring case and outer spaces, to its control, with several aliases for many of
// them. Bare envelope names mean the amp envelope, and bare oscillator names the first oscillator.
// Table entries must be lower case, because only the requested name is converted. Unknown names
// give null.
juce::Component* SynthPanel::findControlByName (const juce::String& name)
{
    const auto key = name.trim().toLowerCase();
    const std::pair<const char*, juce::Component*> names[] = {
        {"cutoff", &cutoff}, {"resonance", &resonance}, {"keytrack", &keyTrack},
        {"mode", &filterMode}, {"filtermode", &filterMode}, {"type", &filterMode}, {"filtertype", &filterMode},
        {"attack", &ampEnv[0]}, {"decay", &ampEnv[1]}, {"sustain", &ampEnv[2]}, {"release", &ampEnv[3]},
        {"filterattack", &filterEnv[0]}, {"filterdecay", &filterEnv[1]}, {"filtersustain", &filterEnv[2]},
        {"filterrelease", &filterEnv[3]}, {"filterenv", &filterEnv[4]}, {"filterenvamount", &filterEnv[4]},
        {"amt", &filterEnv[4]}, {"filterenvamt", &filterEnv[4]}, {"volume", &master}, {"level", &master},
        {"osc", &osc[0].bar}, {"osc1", &osc[0].bar}, {"oscillator", &osc[0].bar}, {"osc2", &osc[1].bar},
        {"osc3", &osc[2].bar}, {"octave", &osc[0].octave}, {"osc1octave", &osc[0].octave},
        {"osc2octave", &osc[1].octave}, {"osc3octave", &osc[2].octave}, {"pw", &osc[0].shape}, {"pwm", &osc[0].shape},
        {"osc1pw", &osc[0].shape}, {"osc2pw", &osc[1].shape}, {"osc3pw", &osc[2].shape}, {"morphtoggle", &morphSwitch},
        {"morphon", &morphSwitch}, {"morph", &morphSlider}, {"detune", &osc[0].detune}, {"osc1detune", &osc[0].detune},
        {"osc2detune", &osc[1].detune}, {"osc3detune", &osc[2].detune}, {"osc1vol", &osc[0].level},
        {"osc1volume", &osc[0].level}, {"osc2vol", &osc[1].level}, {"osc2volume", &osc[1].level},
        {"osc3vol", &osc[2].level}, {"osc3volume", &osc[2].level}, {"voices", &voices}, {"unison", &voices},
        {"unisonvoices", &voices}, {"spread", &spread}, {"unisonspread", &spread}, {"vintage", &vintage},
        {"drive", &drive}, {"filterdrive", &drive}, {"stereo", &width}, {"width", &width}, {"stereowidth", &width},
        {"modmatrix", &matrix}, {"matrix", &matrix}};
    for (auto [n, c] : names)
        if (key == n)
            return c;
    return nullptr;
}

// Acts at most once per panel. A call without an engine, or with one that already has a name, does
// not use up that one time.
void SynthPanel::selectInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e == nullptr || initPresetRequested || !e->presetName.get().isEmpty())
        return;
    // Raised before the selection, so a call that comes back here while the preset loads returns
    // at once.
    initPresetRequested = true;
    presetBar.selectPresetByName ("Init");
}

void SynthPanel::seedFactoryPresets()
{
    // An existing folder is enough to stop here, even an empty one, so a deleted "Init" is not
    // written again as long as the folder remains.
    if (getInternalEffectPresetFolder ("synth").exists())
        return; // no engine is made when there is nothing to write
    // A freshly constructed engine supplies the default state, so "Init" follows the engine's
    // defaults without a second list of values.
    SynthEngine defaults;
    Virodad::installFactoryPresets ("synth", {{{"Init", Virodad::initPresetFromState (defaults.getState())}},
                                          {},
                                          Virodad::FactorySeedGuard::deviceFolder});
}
