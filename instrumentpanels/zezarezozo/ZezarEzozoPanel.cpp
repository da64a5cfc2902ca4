/*
 * Builds the synthesizer's panel and keeps it in step with the engine in both directions. A
 * control's callback writes to the engine at once, while onParameterChanged is held back until a
 * drag ends, so one drag gives one report. In the other direction refreshFromProcessor reads the
 * whole engine state into the controls with the refreshing flag set, which keeps the callbacks
 * from writing it back. A 25 Hz timer closes drags whose end was lost, picks up changes made by
 * the engine and moves the displays with modulated values.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoPanel.h"

#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/PanelControls.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoFactoryPresets.h"
#include "instruments/zezarezozo/ToneImport.h"
#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
// One source row and three destination columns. The column order is a contract: onDepthChanged and
// updateAftertouchMatrix both address filter, pitch and level as columns 0, 1 and 2.
ModMatrixComponent::Config makeAftertouchMatrixDefinition()
{
    ModMatrixComponent::Config c;
    c.sources = {{"AFT", "AFTER"}};
    c.destinations = {{"VCF", "Filter Cutoff"}, {"DCO", "Pitch Vibrato"}, {"VCA", "Output Level"}};
    c.bipolar = false;
    c.labelWidth = 36;
    c.compactLabelWidth = 32;
    c.compactHeaderHeight = 32;
    c.tooltip = "How far channel aftertouch reaches each destination. Drag a cell to set the depth; double-click or "
                "right-click resets it.";
    c.compactTooltip = c.tooltip;
    return c;
}

// The int selections arrive as -1 until a tone gave them; HPF 1 is the flat position.
int shownSelection (int value, int unset = 0) { return value < 0 ? unset : value; }

// Clamps to the parameter's range before it reaches the engine: 140 is sent as 127, or as 12 for a
// maximum of 12.
void setFloat (Engine& e, const char* key, float value, float maximum = 127.0f)
{
    e.setParameter (key, juce::jlimit (0.0f, maximum, value));
}

// Indexed like envSliders and envLabels, and like the slider numbers EnvelopeDisplay highlights;
// reordering one means reordering all of them.
constexpr const char* envKeys[8] = {"envT1", "envL1", "envT2", "envL2", "envT3", "envL3", "envT4", "envKeyFollow"};
} // namespace

// Mode 0 and unknown values both read as Normal.
juce::String dcoEnvModeName (int mode)
{
    switch (mode)
    {
        case 1: return "Inverted";
        case 2: return "Normal + velocity";
        case 3: return "Inverted + velocity";
        default: return "Normal";
    }
}

// Differs from the oscillator's list at mode 3, which here leaves the envelope out, so the two
// functions can't be merged.
juce::String vcfEnvModeName (int mode)
{
    switch (mode)
    {
        case 1: return "Inverted";
        case 2: return "Normal + velocity";
        case 3: return "Velocity only (no envelope)";
        default: return "Normal";
    }
}

// The order matters in places: the preset bar gets its load handler and its presets before the
// first load, and the size is set last.
Panel::Panel() : UiClockedTimer (this, UiClockedTimer::ownerBound), aftertouch (makeAftertouchMatrixDefinition())
{
    Virodad::wirePresetBarLoad (presetBar, [this] { return liveEngine(); },
                                [this] (auto& e, const juce::var& preset, const juce::String& name)
                                {
                                    // State and name go in before the refresh, because the refresh
                                    // reads both back, the name to select the matching entry in
                                    // the bar.
                                    e.setState (preset);
                                    e.setPresetName (name);
                                    refreshFromProcessor();
                                    if (auto changed = onParameterChanged)
                                        changed();
                                });
    addAndMakeVisible (presetBar);
    Virodad::installFactoryPresets (presetId, {factoryPresets()});
    presetBar.loadSelectedPreset();

    int size = 0;
    // If the resource is absent or can't be decoded, the button simply goes without an image and
    // still opens the menu.
    if (const auto* data = BinaryData::getBinaryResource ("hamburger_png", size); data != nullptr && size > 0)
        if (auto icon = juce::ImageCache::getFromMemory (data, size); icon.isValid())
            menuButton.setSourceImage (icon, {0.7f, {}}, {1.0f, {}}, {1.0f, juce::Colours::white.withAlpha (0.2f)});
    menuButton.setTooltip ("Menu");
    menuButton.onClick = [this] { showPanelMenu(); };
    addAndMakeVisible (menuButton);

    startTimerHz (25);

    setupSectionLabel (dcoLabel, "DCO");
    setupSelectors();
    // An empty parameter id, as here, marks a knob that no modulator can take. The whole-number
    // selections go through setters of their own, and lround guards against a value such as 1.9999
    // being cut down to 1.
    setupValueKnob (dcoRange, dcoRangeLabel, "DCO Range", "DCO Range", {}, "instrument/zezar-ezozo/dco-range",
                    "Oscillator footage: 4', 8', 16', 32' - each step drops the pitch an octave", 1,
                    [] (Engine& e, float v) { e.setDcoRange ((int) std::lround (v)); }, 3);
    setupValueKnob (dcoLfoMod, dcoLfoModLabel, "DCO LFO Mod", "DCO LFO", "dcoLfoMod", "instrument/zezar-ezozo/dco-lfo-mod",
                    "How far the LFO detunes the oscillators - the vibrato depth", 0,
                    [] (Engine& e, float v) { setFloat (e, "dcoLfoMod", v); }, 127);
    setupValueKnob (dcoEnvMod, dcoEnvModLabel, "DCO Env Mod", "DCO Env", "dcoEnvMod", "instrument/zezar-ezozo/dco-env-mod",
                    "How far the envelope sweeps the oscillators' pitch", 0,
                    [] (Engine& e, float v) { setFloat (e, "dcoEnvMod", v); }, 127);
    setupValueKnob (subLevel, subLevelLabel, "DCO Sub Level", "Level", {}, "instrument/zezar-ezozo/dco-sub-level",
                    "Level of the sub oscillator, 0-3. At 0 the sub is not sounded at all", 0,
                    [] (Engine& e, float v) { e.setDcoSubLevel ((int) std::lround (v)); }, 3);
    setupValueKnob (noiseLevel, noiseLevelLabel, "DCO Noise Level", "Level", {}, "instrument/zezar-ezozo/dco-noise-level",
                    "Level of the noise source, 0-3. At 0 no noise is mixed in at all", 0,
                    [] (Engine& e, float v) { e.setDcoNoiseLevel ((int) std::lround (v)); }, 3);
    addAndMakeVisible (dcoEnvMode);
    // A starting picture only; updateDisplays replaces it with the engine's cutoff once there is
    // an engine.
    filterDisplay.setValues (1000.0f, 0.0f, SynthFilterVisualizer::lowPass);
    addAndMakeVisible (filterDisplay);
    setupSectionLabel (filterLabel, "FILTER");
    filterLabel.setJustificationType (juce::Justification::topRight);
    // The label lies over the display, so it lets mouse events through to what is underneath and
    // is brought to the front to stay visible.
    filterLabel.setInterceptsMouseClicks (false, false);
    filterLabel.toFront (false);

    setupValueKnob (hpf, hpfLabel, "VCF HPF", "HPF", {}, "instrument/zezar-ezozo/hpf",
                    "High-pass position: 1 is flat, 0 boosts the bass, 2 and 3 cut it progressively", 1,
                    [] (Engine& e, float v) { e.setHpfCutoff ((int) std::lround (v)); }, 3);
    setupValueKnob (cutoff, cutoffLabel, "VCF Cutoff", "Cutoff", "cutoff", "instrument/zezar-ezozo/cutoff",
                    "Filter cutoff - the corner the tone is filtered at", 127,
                    [] (Engine& e, float v) { setFloat (e, "cutoff", v); }, 127);
    setupValueKnob (resonance, resonanceLabel, "VCF Resonance", "Res", "resonance", "instrument/zezar-ezozo/resonance",
                    "Filter resonance - emphasis at the cutoff corner", 0,
                    [] (Engine& e, float v) { setFloat (e, "resonance", v); }, 127);
    setupValueKnob (vcfLfoMod, vcfLfoModLabel, "VCF LFO Mod", "LFO", "vcfLfoMod", "instrument/zezar-ezozo/vcf-lfo-mod",
                    "How far the LFO sweeps the filter cutoff", 0,
                    [] (Engine& e, float v) { setFloat (e, "vcfLfoMod", v); }, 127);
    setupValueKnob (vcfEnvMod, vcfEnvModLabel, "VCF Env Mod", "Env", "vcfEnvMod", "instrument/zezar-ezozo/vcf-env-mod",
                    "How far the envelope opens the filter cutoff", 0,
                    [] (Engine& e, float v) { setFloat (e, "vcfEnvMod", v); }, 127);
    setupValueKnob (vcfKeyFollow, vcfKeyFollowLabel, "VCF Key Follow", "KFlw", "vcfKeyFollow",
                    "instrument/zezar-ezozo/vcf-key-follow",
                    "Filter key follow - how far the played note lifts the cutoff (latched when the note starts)", 0,
                    [] (Engine& e, float v) { setFloat (e, "vcfKeyFollow", v); }, 127);
    addAndMakeVisible (vcfEnvMode);

    setupSectionLabel (lfoLabel, "LFO");
    setupValueKnob (lfoRate, lfoRateLabel, "LFO Rate", "Rate", "lfoRate", "instrument/zezar-ezozo/lfo-rate",
                    "LFO speed - it drives both the pitch vibrato and the VCF sweep", 0,
                    [] (Engine& e, float v) { setFloat (e, "lfoRate", v); }, 127);
    setupValueKnob (lfoDelay, lfoDelayLabel, "LFO Delay", "Delay", "lfoDelay", "instrument/zezar-ezozo/lfo-delay",
                    "How long the LFO takes to fade in after a phrase starts", 0,
                    [] (Engine& e, float v) { setFloat (e, "lfoDelay", v); }, 127);
    setupSectionLabel (pwmLabel, "PWM");
    setupValueKnob (pwmDepth, pwmDepthLabel, "PWM Depth", "Depth", "pwmDepth", "instrument/zezar-ezozo/pwm-depth",
                    "How far the pulse width is swept. At zero the pulse holds its fixed shape", 0,
                    [] (Engine& e, float v) { setFloat (e, "pwmDepth", v); }, 127);
    setupValueKnob (pwmRate, pwmRateLabel, "PWM Rate", "Rate", "pwmRate", "instrument/zezar-ezozo/pwm-rate",
                    "Speed of the width sweep. At zero the width holds still at the depth setting", 0,
                    [] (Engine& e, float v) { setFloat (e, "pwmRate", v); }, 127);
    setupSectionLabel (chorusLabel, "CHORUS");
    setupValueKnob (chorusRate, chorusRateLabel, "Chorus Rate", "Rate", "chorusRate", "instrument/zezar-ezozo/chorus-rate",
                    "Chorus sweep speed (the sweep depth follows it, as measured)", 0,
                    [] (Engine& e, float v) { setFloat (e, "chorusRate", v); }, 127);
    setupValueKnob (vcaLevel, vcaLevelLabel, "VCA Level", "Level", "vcaLevel", "instrument/zezar-ezozo/vca-level",
                    "Output level of the amplifier stage", 127, [] (Engine& e, float v) { setFloat (e, "vcaLevel", v); },
                    127);
    addAndMakeVisible (vcaMode);
    // The maximum of 12 is given twice, once as the clamp for the engine and once as the knob's
    // range; the two have to agree.
    setupValueKnob (benderRange, benderRangeLabel, "Bender Range", "Bender Range", {},
                    "instrument/zezar-ezozo/bender-range",
                    "How far the pitch wheel bends, in semitones - the value is the semitone count exactly", 2,
                    [] (Engine& e, float v) { setFloat (e, "benderRange", v, 12.0f); }, 12);
    setupSectionLabel (portamentoLabel, "PORTAMENTO");
    setupValueKnob (portamentoTime, portamentoTimeLabel, "Portamento Time", "Time", {}, "instrument/zezar-ezozo/portamento",
                    "How long a new note takes to slide from the note before it - the switch beside it decides "
                    "whether it slides at all",
                    0, [] (Engine& e, float v) { setFloat (e, "portamento", v); }, 127);
    setupSectionLabel (matrixLabel, "MOD MATRIX");
    setupSwitchesAndMatrix();

    addAndMakeVisible (envelopeDisplay);
    setupSectionLabel (envelopeLabel, "ENVELOPE");
    envelopeLabel.setJustificationType (juce::Justification::topRight);
    envelopeLabel.setInterceptsMouseClicks (false, false);
    envelopeLabel.toFront (false);
    envelopeDisplay.setTooltip ("The envelope the seven sliders shape, in real time - the line marks key release");
    const char* envTips[8] = {"Envelope attack time", "Envelope attack level", "Envelope break time",
                              "Envelope break level", "Envelope decay time", "Envelope sustain level",
                              "Envelope release time", "Envelope key follow (higher keys play a faster envelope)"};
    const char* envNames[8] = {"T1", "L1", "T2", "L2", "T3", "L3", "T4", "KFL"};
    for (int i = 0; i < 8; ++i)
        setupEnvSlider (i, envNames[i], envTips[i]);
    addAndMakeVisible (chorusSwitch);
    setupFader();

    // These read the positions of the selectors and switches, so they run after all of those have
    // been set up.
    updatePwmLinks();
    updateChorusEnablement();
    updatePortamentoEnablement();
    // Setting the size triggers resized() straight away, by which time every control has to be in
    // place.
    setSize (panelWidth, 300);
}

// A drag still open is reported first, so its last values aren't lost, and the timer is stopped
// before any member goes away.
Panel::~Panel()
{
    finishCutOffDrags();
    stopTimer();
}

void Panel::setupSelectors()
{
    // One row per selector, with the engine setter as a member pointer, so that the three share a
    // single callback body.
    const struct
    {
        WaveSelector* selector;
        const char* title;
        const char* tooltip;
        void (Engine::*setter) (int);
    } waves[] = {
        {&saw, "SAW", "Saw waveform - the arrows step through the six shapes, as numbered on the hardware", &Engine::setSawWave},
        {&pulse, "PULSE", "Pulse waveform - the last position is the dynamic one, whose width the PWM knobs drive",
         &Engine::setPulseWave},
        {&sub, "SUB", "Sub oscillator waveform - the arrows step through the six shapes, as numbered on the hardware",
         &Engine::setSubWave}};
    for (const auto& w : waves)
    {
        w.selector->setTitle (w.title);
        w.selector->setTooltip (w.tooltip);
        // The setter is captured by copy because the table is local to this method and gone by the
        // time the callback runs.
        w.selector->onChange = [this, setter = w.setter] (int p) {
            auto* e = liveEngine();
            if (refreshing || e == nullptr)
                return;
            (e->*setter) (p);
            // A new waveform can change whether the PWM knobs have any effect; the full refresh
            // brings their enabled state up to date through updatePwmLinks.
            refreshFromProcessor();
            report();
        };
        addAndMakeVisible (*w.selector);
    }
    noise.setTitle ("NOISE");
    noise.setTooltip ("Noise waveform - a single fixed shape (the arrows have nothing to step through); its level is "
                      "the knob to the right");
    addAndMakeVisible (noise);

    dcoEnvMode.setTitle ("ENV MODE");
    // Unlike a waveform, a mode affects no other control, so updating the tooltip is enough and no
    // refresh follows.
    dcoEnvMode.onChange = [this] (int p) {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        e->setDcoEnvMode (p);
        updateDcoEnvModeTooltip (p);
        report();
    };
    updateDcoEnvModeTooltip (0);
    vcfEnvMode.setTitle ("ENV MODE");
    vcfEnvMode.onChange = [this] (int p) {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        e->setVcfEnvMode (p);
        updateVcfEnvModeTooltip (p);
        report();
    };
    updateVcfEnvModeTooltip (0);
    vcaMode.setValueText ("VCA MODE");
    vcaMode.setTooltip ("0 envelope, 1 gate, 2 envelope + velocity, 3 gate + velocity");
    vcaMode.onChange = [this] (int p) {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        // This mode has no setter of its own and travels as a float parameter;
        // refreshFromProcessor rounds it back to a whole number.
        e->setParameter ("vcaEnvMode", (float) juce::jlimit (0, 3, p));
        updateVcaModeTitle (p);
        report();
    };
    vcaMode.setTitle ("ENV");
}

// Both switches share one click handler, driven by a table of engine key and enablement method.
void Panel::setupSwitchesAndMatrix()
{
    const struct
    {
        juce::TextButton* button;
        const char* tooltip;
        const char* key;
        void (Panel::*enablement)();
    } switches[] = {
        {&chorusSwitch, "The Alpha Juno chorus (the Rate knob sets its speed)", "chorusOn", &Panel::updateChorusEnablement},
        {&portamentoSwitch, "Portamento on/off - a new note slides from the note before it", "portamentoOn",
         &Panel::updatePortamentoEnablement}};
    for (const auto& s : switches)
    {
        ThemedControls::setupInstrumentToggle (*s.button, "On");
        s.button->setTooltip (s.tooltip);
        // The table row is copied into the callback, since the table itself ends with this method.
        s.button->onClick = [this, s] {
            (this->*s.enablement)();
            auto* e = liveEngine();
            if (refreshing || e == nullptr)
                return;
            e->setParameter (s.key, s.button->getToggleState() ? 1.0f : 0.0f);
            report();
        };
    }
    addAndMakeVisible (portamentoSwitch);

    addAndMakeVisible (aftertouch);
    // The matrix works in 0..1 and the engine in 0..127, so a cell at 0.5 sends 63.5. The value
    // goes out on each change, the report only when no drag is running.
    aftertouch.onDepthChanged = [this] (int, int column, float value) {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        const float depth = juce::jlimit (0.0f, 127.0f, value * 127.0f);
        static constexpr const char* keys[3] = {"vcfAfterMod", "dcoAfterMod", "vcaAfterMod"};
        // Has to come before the array access below, which has just three entries.
        if (column < 0 || column > 2)
            return;
        e->setParameter (keys[column], depth);
        if (!knobDragging)
            report();
    };
    aftertouch.onGesture = [this] (bool starting) {
        if (starting)
            knobDragging = true;
        else if (knobDragging)
            dragEnded (knobDragging);
    };
}

void Panel::setupFader()
{
    PanelControls::setupOutputFader (output, 0.0, "Output level of the instrument.");
    auto& slider = output.getSlider();
    slider.parameterId = "masterLevel";
    // The level is taken from the slider rather than from the callback's argument, then limited to
    // -60..6 dB.
    output.onValueChange = [this] (float) {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        e->setParameter ("masterLevel", (float) juce::jlimit (-60.0, 6.0, output.getSlider().getValue()));
        if (!faderDragging)
            report();
    };
    output.onGesture = [this] (bool starting)
    {
        if (starting)
            faderDragging = true;
        else
            dragEnded (faderDragging);
    };
    addAndMakeVisible (output);
    MappedControlHelpers::styleSmallLabel (outputLabel, "Vol", juce::Colours::transparentBlack, 11.0f, false);
    outputLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (outputLabel);
}

// The common wiring of a knob: range, start value, modulation id, controller id and callbacks.
// What differs between knobs is the apply function, which carries the value to the engine and is
// run only with a live engine and outside a refresh.
void Panel::setupValueKnob (MappedKnob& knob, juce::Label& label, const juce::String& name, const juce::String& labelText,
                            const juce::String& parameterId, const juce::String& controllerId,
                            const juce::String& tooltip, double defaultValue, Apply apply, double maximum)
{
    PanelControls::setupRotaryKnob (knob, name, 0.0, maximum, defaultValue, tooltip);
    // Whole steps only. The range is set before the value, which would otherwise be limited by the
    // previous range.
    knob.setRange (0.0, maximum, 1.0);
    // The start value is set silently, so building the panel doesn't write defaults into an
    // engine.
    knob.setValue (defaultValue, juce::dontSendNotification);
    knob.parameterId = parameterId;
    // Only a knob that names an engine parameter can take a modulator.
    knob.notModulatable = parameterId.isEmpty();
    knob.setControllerTargetId (controllerId);
    knob.onValueChange = [this, &knob, apply = std::move (apply)] {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        apply (*e, (float) knob.getValue());
        // Lets the curves follow the hand at once instead of waiting up to 40 ms for the next
        // timer tick.
        updateDisplays();
        if (!knobDragging)
            report();
    };
    // The aftertouch matrix shares this flag with the knobs, while fader and envelope sliders have
    // their own.
    knob.onDragStart = [this] { knobDragging = true; };
    knob.onDragEnd = [this] { dragEnded (knobDragging); };
    addAndMakeVisible (knob);
    MappedControlHelpers::styleSmallLabel (label, labelText, juce::Colours::transparentBlack, 11.5f, false);
    addAndMakeVisible (label);
}

// Wires one of the eight sliders; the index picks the slider, its label and its engine key.
void Panel::setupEnvSlider (int index, const juce::String& name, const juce::String& tooltip)
{
    auto& slider = envSliders[(size_t) index];
    const auto& palette = ThemePalette::instance();
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.getProperties().set ("simpleLinear", true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setColour (juce::Slider::trackColourId, palette.accent.primary);
    slider.setColour (juce::Slider::backgroundColourId, palette.knob.arcBackground);
    slider.setName (name);
    slider.setTooltip (tooltip);
    slider.parameterId = envKeys[index];
    // The controller id is derived from the short name, so T1 becomes env-t1; the last slider is
    // spelled out instead. Changing a name in envNames would therefore change its id too.
    slider.setControllerTargetId ("instrument/zezar-ezozo/" + juce::String (index == 7 ? "env-key-follow" : "env-" + name.toLowerCase()));
    slider.onValueChange = [this, index] {
        auto* e = liveEngine();
        if (refreshing || e == nullptr)
            return;
        // The slider is looked up by index at call time, so the callback needs only the panel and
        // a number.
        setFloat (*e, envKeys[index], (float) envSliders[(size_t) index].getValue());
        updateDisplays();
        if (!envSliderDragging)
            report();
    };
    slider.onDragStart = [this] { envSliderDragging = true; };
    slider.onDragEnd = [this] { dragEnded (envSliderDragging); };
    auto& label = envLabels[(size_t) index];
    MappedControlHelpers::styleSmallLabel (label, name, juce::Colours::transparentBlack, 10.5f, false);
    addAndMakeVisible (label);
    addAndMakeVisible (slider);
}

void Panel::setupSectionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (9.5f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, ThemePalette::instance().text.muted);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

// The callback is copied before it is called, so it stays alive even if the call replaces
// onParameterChanged.
void Panel::report()
{
    if (auto callback = onParameterChanged)
        callback();
}

// Takes the flag by reference so that each kind of drag can use it. The flag is cleared first and
// in any case, so a drag can't stay open because the engine has gone, and the callback already
// finds the drag finished.
void Panel::dragEnded (bool& flag)
{
    flag = false;
    if (!refreshing && liveEngine() != nullptr)
        report();
}

void Panel::finishCutOffDrags()
{
    // The drag's end will never come: report what the engine already plays, once.
    if (!(faderDragging || envSliderDragging || knobDragging))
        return;
    // Two flags are cleared directly and only the third goes through dragEnded, so several open
    // drags still give one report.
    faderDragging = envSliderDragging = false;
    dragEnded (knobDragging);
}

// A null engine is allowed: the refresh then returns at once and the controls keep what they
// showed.
void Panel::setEngine (Engine* engine)
{
    // Must happen before the reference changes, so that the report for an open drag is made while
    // the engine it edited is still the current one.
    if (engineRef.engine != engine)
        finishCutOffDrags();
    engineRef = makeInstrumentEngineRef (engine);
    refreshFromProcessor();
}

// Only an engine with neither a tone nor a preset name gets the starting preset, so a state
// already loaded isn't overwritten.
void Panel::loadInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e != nullptr && !e->hasTone() && e->getPresetName().isEmpty())
        presetBar.selectPresetByName ("Init");
}

void Panel::timerCallback()
{
    // A control that lost the mouse never sees its drag end.
    if ((faderDragging || envSliderDragging || knobDragging) && juce::Desktop::getInstance().getNumDraggingMouseSources() == 0)
        finishCutOffDrags();
    // A note the engine started may have moved what the panel shows.
    if (auto* e = liveEngine(); e != nullptr && e->consumeStateChanged())
        refreshFromProcessor();
    // Needed on each tick, because a modulated value moves without any control's callback being
    // called.
    updateDisplays();
    updateAftertouchMatrix();
}

// Copies the engine's state into the controls. Without an engine it returns before the flag is
// set, so the controls can't be left locked.
void Panel::refreshFromProcessor()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    refreshing = true;
    // No knob position is -2, so updateDisplays is made to fetch the high-pass curve again even if
    // the knob hasn't moved.
    lastHpfPosition = -2;
    presetBar.syncSelectionToState (e->getPresetName());
    PanelControls::showFaderDb (output, e->getParameter ("masterLevel"));
    // Knobs whose engine value is shown as it is. The whole-number selections follow separately,
    // since they can be unset.
    const struct
    {
        MappedKnob* knob;
        const char* key;
    } floats[] = {{&cutoff, "cutoff"},         {&resonance, "resonance"},   {&vcfLfoMod, "vcfLfoMod"},
                  {&vcfEnvMod, "vcfEnvMod"},   {&vcfKeyFollow, "vcfKeyFollow"}, {&chorusRate, "chorusRate"},
                  {&lfoRate, "lfoRate"},       {&lfoDelay, "lfoDelay"},     {&pwmDepth, "pwmDepth"},
                  {&pwmRate, "pwmRate"},       {&vcaLevel, "vcaLevel"},     {&portamentoTime, "portamento"},
                  {&benderRange, "benderRange"}, {&dcoLfoMod, "dcoLfoMod"}, {&dcoEnvMod, "dcoEnvMod"}};
    for (const auto& f : floats)
        PanelControls::showEngineValue (*f.knob, e->getParameter (f.key));
    for (int i = 0; i < 8; ++i)
        PanelControls::showEngineValue (envSliders[(size_t) i], e->getParameter (envKeys[i]));
    const int vcfMode = shownSelection (e->getVcfEnvMode());
    vcfEnvMode.setPosition (vcfMode, false);
    updateVcfEnvModeTooltip (vcfMode);
    // Set without notification, so the click handler doesn't run; that is why the enablement has
    // to be updated by hand, here and for the chorus.
    portamentoSwitch.setToggleState (e->getParameter ("portamentoOn") >= 0.5f, juce::dontSendNotification);
    updatePortamentoEnablement();
    const int vca = (int) std::lround (e->getParameter ("vcaEnvMode"));
    vcaMode.setPosition (vca, false);
    updateVcaModeTitle (vca);
    chorusSwitch.setToggleState (e->getParameter ("chorusOn") >= 0.5f, juce::dontSendNotification);
    updateChorusEnablement();

    PanelControls::showEngineValue (dcoRange, shownSelection (e->getDcoRange()));
    const int dcoMode = shownSelection (e->getDcoEnvMode());
    dcoEnvMode.setPosition (dcoMode, false);
    updateDcoEnvModeTooltip (dcoMode);
    // Unset shows as position 1 here and as 0 in the others: a stored -1 becomes 1, while a stored
    // 0 stays 0.
    PanelControls::showEngineValue (hpf, shownSelection (e->getHpfCutoff(), 1));
    PanelControls::showEngineValue (subLevel, shownSelection (e->getDcoSubLevel()));
    PanelControls::showEngineValue (noiseLevel, shownSelection (e->getDcoNoiseLevel()));
    saw.setPosition (shownSelection (e->getSawWave()), false);
    pulse.setPosition (shownSelection (e->getPulseWave()), false);
    sub.setPosition (shownSelection (e->getSubWave()), false);

    // Reads the saw and pulse positions set just above, so it can't move further up.
    updatePwmLinks();
    updateDisplays();
    updateAftertouchMatrix();
    // Cleared only after the last control has been set; earlier, a callback could send a
    // half-refreshed panel back to the engine.
    refreshing = false;
    repaint();
}

// Feeds the pictures from the controls' effective values, so they show modulation as well as the
// set position. It runs on each tick and after each knob or slider change, hence the comparisons
// before the costlier steps.
void Panel::updateDisplays()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    filterDisplay.setValues ((float) e->getCutoffHz (cutoff.getEffectiveValue()),
                             (float) (resonance.getEffectiveValue() / 127.0), SynthFilterVisualizer::lowPass);
    // The level knobs run from 0 to 3, so position 2 gives about 0.67.
    sub.setLevel ((float) (subLevel.getEffectiveValue() / 3.0));
    noise.setLevel ((float) (noiseLevel.getEffectiveValue() / 3.0));
    const std::pair<WaveSelector*, MappedKnob*> dimPairs[] = {
        {&sub, &subLevel}, {&noise, &noiseLevel}, {&dcoEnvMode, &dcoEnvMod}, {&vcfEnvMode, &vcfEnvMod}, {&vcaMode, &vcaLevel}};
    for (const auto& [selector, knob] : dimPairs)
    {
        // hasAutomation is a callable that may be empty, so its presence is tested before it is
        // called.
        const bool automated = knob->hasAutomation && knob->hasAutomation();
        // A section is dimmed when its knob stands at 0 and nothing can lift it from there. With a
        // modulator or automation attached it stays lit, even at 0.
        selector->setSectionOff (std::lround (knob->getValue()) <= 0 && !knob->hasOwnedModulator && !automated);
    }
    const int p = (int) std::lround (hpf.getValue());
    // The response is requested only when the position changes, and the display is repainted only
    // if the new curve differs from the one shown.
    if (p != lastHpfPosition)
    {
        lastHpfPosition = p;
        auto curve = e->getHpfResponse (p);
        if (curve != filterDisplay.overlay)
        {
            filterDisplay.overlay = std::move (curve);
            filterDisplay.repaint();
        }
    }
    const auto level = [] (const MappedKnob& k) { return (float) k.getEffectiveValue(); };
    // Seven sliders make the shape; the eighth, key follow, isn't part of it and only takes part
    // in the highlight below.
    envelopeDisplay.setShape (e->getEnvelopeShape (level (envSliders[0]), level (envSliders[1]), level (envSliders[2]),
                                                   level (envSliders[3]), level (envSliders[4]), level (envSliders[5]),
                                                   level (envSliders[6])));
    int highlighted = -1;
    // The search runs from the top and ends at the first hit, so if two sliders count as hovered
    // or dragged, the higher index wins.
    for (int i = 7; i >= 0 && highlighted < 0; --i)
    {
        const auto& s = envSliders[(size_t) i];
        if (s.isMouseOverOrDragging())
            highlighted = i;
    }
    envelopeDisplay.setHighlightedSlider (highlighted);
}

// Brings the matrix in line with the engine, whatever changed the depths. The order of the three
// values is that of the columns.
void Panel::updateAftertouchMatrix()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    const float depths[3] = {e->getParameter ("vcfAfterMod") / 127.0f, e->getParameter ("dcoAfterMod") / 127.0f,
                             e->getParameter ("vcaAfterMod") / 127.0f};
    bool changed = false;
    for (int c = 0; c < 3; ++c)
        changed = changed || std::abs (aftertouch.getDepth (0, c) - depths[c]) > 1.0e-6f;
    if (changed)
        aftertouch.setDepths (depths);
    const float pressure = e->getChannelPressure();
    // Pressure moves of 0.004 or less are left out, which saves updates that could hardly be seen.
    if (std::abs (aftertouch.getSourceValue (0) - pressure) > 0.004f)
        aftertouch.setSourceValues (&pressure);
}

// The PWM controls are enabled as soon as one of the two waveforms uses them, and greyed out when
// neither does. The first argument tells the selectors apart, 0 for saw and 1 for pulse.
void Panel::updatePwmLinks()
{
    sawUsesPwm = pictureUsesPwm (0, saw.getPosition());
    pulseUsesPwm = pictureUsesPwm (1, pulse.getPosition());
    const bool on = sawUsesPwm || pulseUsesPwm;
    for (auto* c : std::initializer_list<juce::Component*> {&pwmLabel, &pwmDepth, &pwmRate, &pwmDepthLabel, &pwmRateLabel})
        c->setEnabled (on);
    repaint();
}

// Follows the button and not the engine, so callers set the button first.
void Panel::updateChorusEnablement()
{
    const bool on = chorusSwitch.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> {&chorusRate, &chorusRateLabel, &chorusLabel})
        c->setEnabled (on);
}

// Same pattern as for the chorus: the time knob and both labels go grey while the switch is off,
// but the knob keeps its value.
void Panel::updatePortamentoEnablement()
{
    const bool on = portamentoSwitch.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> {&portamentoTime, &portamentoTimeLabel, &portamentoLabel})
        c->setEnabled (on);
}

// Has to be called wherever the position changes, because setting it from a refresh doesn't run
// onChange.
void Panel::updateDcoEnvModeTooltip (int mode)
{
    dcoEnvMode.setTooltip ("What the envelope does to the pitch: sweep up or down, and whether key velocity scales it"
                           " - "
                           + dcoEnvModeName (mode));
}

void Panel::updateVcfEnvModeTooltip (int mode)
{
    vcfEnvMode.setTooltip ("What the envelope does to the filter cutoff: open or close it, and whether key velocity "
                           "scales that - "
                           + vcfEnvModeName (mode));
}

// The lowest bit decides the title: modes 0 and 2 show ENV, 1 and 3 show GATE. Velocity isn't
// visible in the title, only in the tooltip's list.
void Panel::updateVcaModeTitle (int mode)
{
    vcaMode.setTitle (mode % 2 != 0 ? "GATE" : "ENV");
}
} // namespace Virodad::ZezarEzozo
