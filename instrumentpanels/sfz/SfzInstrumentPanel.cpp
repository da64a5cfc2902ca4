/*
 * Links the controls of the SFZ panel to a sampler engine and carries values both ways. Binding an
 * engine builds the group controls from its config, fills them through refreshFromProcessor and
 * starts the timer behind the meters and status text. User changes go through edited, which only
 * notifies; captureState then turns the controls into a full state. The refreshing flag is shared
 * by these paths and keeps values written by code from being reported as edits. Loading a preset
 * takes its own route: it sets the controls, merges the preset's EQs into the captured state and
 * hands that to the engine itself.
 */
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"

#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

namespace
{
// Each number doubles as its combo box item id, so the selected id is the voice count itself. The
// values are positive, as JUCE reserves id 0 for no selection.
constexpr int polyphonyChoices[] = {8, 16, 32, 48, 64, 96, 128, 192};
const juce::Colour errorColour (0xffee6666);
} // namespace

SfzInstrumentPanel::SfzInstrumentPanel()
{
    const auto label = ThemePalette::instance().text.label;
    setupKnob (reverbKnob, "Reverb", 0.0, 1.0, 0.3,
               "Reverb amount. The mod wheel (CC1) adds reverb on top of this value.");
    setupKnob (maximizeKnob, "Maximize", 0.0, 1.0, 0.0,
               "Levels the instrument out and pushes it louder, for a denser, more upfront sound.");
    setupKnob (exciterKnob, "Exciter", 0.0, 1.0, 0.0, "Adds high harmonics for extra air and presence.");
    reverbKnob.parameterId = "reverb";
    maximizeKnob.parameterId = "maximize";
    exciterKnob.parameterId = "exciter";
    for (auto [caption, text] : {std::pair{&reverbLabel, "Reverb"}, std::pair{&maximizeLabel, "Maximize"},
                                 std::pair{&exciterLabel, "Exciter"}, std::pair{&volLabel, "Vol"}})
    {
        MappedControlHelpers::styleSmallLabel (*caption, text, label, 9.0f, false);
        addAndMakeVisible (*caption);
    }
    for (auto* knob : {&reverbKnob, &maximizeKnob, &exciterKnob})
    {
        knob->onValueChange = [this] { edited(); };
        addAndMakeVisible (*knob);
    }

    PanelControls::setupOutputFader (masterLevelSlider, 0.0, {});
    masterLevelSlider.getSlider().parameterId = "masterLevel";
    // A general id until an engine is bound; onEngineBound replaces it with one that contains the
    // instrument's id.
    masterLevelSlider.getSlider().setControllerTargetId ("instrument.sfz.masterLevel");
    masterLevelSlider.onValueChange = [this] (float) { edited(); };
    addAndMakeVisible (masterLevelSlider);

    for (int n : polyphonyChoices)
        polyBox.addItem (juce::String (n), n);
    // 64 is also the fallback in nearestPolyphony and captureState.
    polyBox.setSelectedId (64, juce::dontSendNotification);
    polyBox.setTooltip ("How many notes may sound at once. Lower values cost less CPU but cut off held notes sooner.");
    polyBox.onChange = [this] { edited(); };
    Virodad::ThemedControls::applyThemedComboLook (polyBox);
    addAndMakeVisible (polyBox);
    polyLabel.setText ("Poly", juce::dontSendNotification);
    polyLabel.setFont (juce::Font (10.0f));
    polyLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (polyLabel);

    variantBox.setTooltip ("Which variant of this instrument's sample set is loaded.");
    // This path can bypass edited, so it needs its own check of the refreshing flag.
    variantBox.onChange = [this] {
        if (refreshing)
            return;
        // An owner stores the choice and gives it to the engine itself: the
        // engine reports only a set it could load, so its answer would lose a
        // variant that is not installed.
        if (onVariantSelected)
            onVariantSelected (variantBox.getSelectedItemIndex());
        else
            edited();
    };
    Virodad::ThemedControls::applyThemedComboLook (variantBox);
    // Added hidden. onEngineBound shows the box and its label only when the config has more than
    // one variant to choose from.
    addChildComponent (variantBox);
    typeLabel.setText ("Type", juce::dontSendNotification);
    typeLabel.setFont (juce::Font (10.0f));
    typeLabel.setJustificationType (juce::Justification::centredRight);
    addChildComponent (typeLabel);

    masterEqButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    masterEqButton.setTooltip ("Open the master EQ for this instrument.");
    masterEqButton.onClick = [this] {
        if (onMasterEqRequested)
            onMasterEqRequested (PanelControls::popupTargetArea (masterEqButton));
    };
    addAndMakeVisible (masterEqButton);

    statusLabel.setFont (juce::Font (9.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (statusLabel);
}

// The timer stops first so that no tick reaches controls that are being taken down. Then the EQ
// buttons give up the shared look and feel they borrowed.
SfzInstrumentPanel::~SfzInstrumentPanel()
{
    stopTimer();
    masterEqButton.setLookAndFeel (nullptr);
    for (auto& s : strips)
        s->eqButton.setLookAndFeel (nullptr);
}

// Common setup for the fixed knobs and the group knobs. The step of 0.01 is set after the general
// setup, and the default is then written again without notifying. The colour callback keeps a
// reference to the knob, so a knob passed in here must not change its address.
void SfzInstrumentPanel::setupKnob (MappedKnob& knob, const juce::String& name, double min, double max, double def,
                                    const juce::String& tooltip)
{
    PanelControls::setupRotaryKnob (knob, name, min, max, def, tooltip);
    knob.setRange (min, max, 0.01);
    knob.setValue (def, juce::dontSendNotification);
    knob.customColours = [this, &knob] { applyKnobColours (knob); };
    knob.customColours();
}

// Copies colours out of the current palette, so the knob does not follow a theme change by itself;
// lookAndFeelChanged calls this again for that reason.
void SfzInstrumentPanel::applyKnobColours (MappedKnob& knob)
{
    const auto& p = ThemePalette::instance();
    knob.setColour (juce::Slider::rotarySliderFillColourId, p.accent.primary);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, p.knob.arcBackground);
    knob.setColour (juce::Slider::backgroundColourId, p.accent.primary.withAlpha (0.2f));
}

// Reapplies the palette to the fixed knobs, the fader and whichever group controls exist. A new
// knob with palette colours has to be added here too.
void SfzInstrumentPanel::lookAndFeelChanged()
{
    for (auto* knob : {&reverbKnob, &maximizeKnob, &exciterKnob})
        applyKnobColours (*knob);
    // The provider reads the palette whenever it is called, so it does not hold on to one theme's
    // colour.
    masterLevelSlider.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    masterLevelSlider.lookAndFeelChanged();
    for (auto& k : groupKnobs)
        applyKnobColours (k->knob);
    for (auto& s : strips)
    {
        applyKnobColours (s->level);
        MappedKnob::stylePanKnob (s->pan);
    }
}

// While muted, onEngineTick returns at once, so meters and status stand still. The single repaint
// here shows the change of mode.
void SfzInstrumentPanel::setVisualizersMuted (bool muted)
{
    if (visualizersMuted == muted)
        return;
    visualizersMuted = muted;
    repaint();
}

// Swaps the bar shown in the panel without taking ownership. The old bar is removed before the
// pointer changes, and null simply leaves the panel without a bar.
void SfzInstrumentPanel::setPresetBar (juce::Component* bar)
{
    if (presetBar == bar)
        return;
    if (presetBar != nullptr)
        removeChildComponent (presetBar);
    presetBar = bar;
    if (presetBar != nullptr)
        addAndMakeVisible (presetBar);
    resized();
}

// Common end point for control changes. Nothing is reported while values are being shown by code
// or when there is no live engine.
void SfzInstrumentPanel::edited()
{
    // The owner reads the whole panel back and stores it; the engine takes it
    // from the store, never from the panel.
    if (refreshing)
        return;
    if (liveEngine() != nullptr)
        notifyParametersChanged();
}

// Called with null to unbind, which only stops the ticks. For an engine other than the last one
// the controls are rebuilt; binding the same engine again just refreshes the values and restarts
// the timer.
void SfzInstrumentPanel::onEngineBound (SfzInstrumentProcessor* p)
{
    if (p == nullptr)
    {
        stopTimer();
        timerHz = 0;
        return;
    }
    if (p != boundProcessor)
    {
        boundProcessor = p;
        const auto& config = p->getConfig();
        variantBox.clear (juce::dontSendNotification);
        // Item ids start at 1 because a combo box uses 0 for no selection. The rest of the panel
        // works with the item index, which matches the index in config.variants.
        for (int i = 0; i < (int) config.variants.size(); ++i)
            variantBox.addItem (config.variants[(size_t) i].label, i + 1);
        const bool showVariants = config.variants.size() > 1;
        variantBox.setVisible (showVariants);
        typeLabel.setVisible (showVariants);
        // The group controls must exist before refreshFromProcessor below, which fills them by
        // index.
        if (config.elementOutputs)
            createMixerStrips (config);
        else
            createGroupKnobs (config);
        // A second engine of the same instrument keeps the existing bar; only another instrument
        // id or a missing bar leads to a new one.
        if (instrumentId != config.id || ownPresetBar == nullptr)
            makePresetBar (config.id);
        instrumentId = config.id;
        masterLevelSlider.getSlider().setControllerTargetId ("instrument." + instrumentId + ".masterLevel");
    }
    refreshFromProcessor();
    hasGroups = !p->getConfig().groups.empty();
    // Group meters need a smooth rate, while the status text alone gets by with a slow one. In
    // whole milliseconds the intervals are 1000 / 30 = 33 and 1000 / 4 = 250.
    timerHz = hasGroups ? 30 : 4;
    startTimer (1000 / timerHz);
}

// Creates the bar for one instrument and connects it both ways: it asks the panel for the state to
// save and hands loaded presets to applyPresetState.
void SfzInstrumentPanel::makePresetBar (const juce::String& deviceId)
{
    auto bar = std::make_unique<PresetBar> (deviceId, true);
    // A rebuilt list never loads "Init" over the instrument's own sound.
    bar->selectInitWhenEmpty = false;
    bar->getCurrentState = [this] { return getPresetBarState(); };
    bar->onLoadState = [this] (const juce::var& preset) { applyPresetState (preset); };
    setPresetBar (bar.get());
    ownPresetBar = std::move (bar); // the old bar goes after it left the panel
}

// Ends the ticks but leaves the controls with their last values. Binding an engine starts the
// timer again.
void SfzInstrumentPanel::onEngineLost()
{
    juce::Logger::writeToLog ("[SfzInstrumentPanel] timerCallback: processor was destroyed, stopping timer");
    stopTimer();
    timerHz = 0;
}

// Picks the listed count closest to the request. The strict comparison keeps the earlier candidate
// on a tie, and 64 is the first candidate: 40 gives 32, 56 gives 64, and 500 ends at the largest,
// 192.
int SfzInstrumentPanel::nearestPolyphony (int voices)
{
    int best = 64;
    for (int n : polyphonyChoices)
        if (std::abs (n - voices) < std::abs (best - voices))
            best = n;
    return best;
}

// Shows the engine's state in the controls without sending anything back. Values for groups are
// looked up by name, while controls and config groups are paired by index.
void SfzInstrumentPanel::refreshFromProcessor()
{
    auto* p = liveEngine();
    if (p == nullptr)
        return;
    // Blocks edited and the variant callback for the whole method, and restores the previous flag
    // value on every way out.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    const auto s = instrumentFxStateFromVar (p->getState());
    const auto& config = p->getConfig();
    PanelControls::showEngineValue (reverbKnob, s.reverb);
    PanelControls::showEngineValue (maximizeKnob, s.maximize);
    PanelControls::showEngineValue (exciterKnob, s.exciter);
    PanelControls::showFaderDb (masterLevelSlider, s.masterGainDb);
    presetName = s.presetName;
    if (ownPresetBar != nullptr)
        ownPresetBar->showPresetForState (presetName.isEmpty() ? juce::String ("Init") : presetName);

    // Both limits are checked because the strips were built from a config at binding time and the
    // list read here comes from the engine now.
    for (size_t i = 0; i < strips.size() && i < config.groups.size(); ++i)
    {
        auto& strip = *strips[i];
        const auto& id = config.groups[i].name;
        // Entry 0 is the level and entry 1 the pan. A group the state does not mention leaves its
        // strip's two knobs untouched.
        if (const auto* e = findByName (s.groupElements, id))
        {
            PanelControls::showEngineValue (strip.level, (*e)[0]);
            PanelControls::showEngineValue (strip.pan, (*e)[1]);
        }
        // Routing differs from the knobs: a group without an entry is reset to the instrument
        // output.
        const auto* targets = findByName (s.groupOutputTargets, id);
        strip.targets = normaliseOutputTargets (targets != nullptr ? *targets : std::vector<juce::int64>{-1});
        refreshStripTooltip (strip);
    }
    for (size_t i = 0; i < groupKnobs.size() && i < config.groups.size(); ++i)
    {
        // A group with no stored gain shows its default level.
        const auto* gain = findByName (s.groupGains, config.groups[i].name);
        PanelControls::showEngineValue (groupKnobs[i]->knob, gain != nullptr ? *gain : config.groups[i].defaultLevel);
    }

    // A set asked for but not installed stays the selection while the loaded one plays.
    const auto failed = p->getFailedSfzName();
    const auto loaded = failed.isNotEmpty() ? failed : p->getCurrentSfzName();
    for (int i = 0; i < (int) config.variants.size(); ++i)
        if (config.variants[(size_t) i].sfzFile == loaded)
            variantBox.setSelectedItemIndex (i, juce::dontSendNotification);

    const int voices = p->getNumVoices();
    // A count outside the list shows as its nearest neighbour, so an engine with 100 voices reads
    // 96.
    polyBox.setSelectedId (polyBox.indexOfItemId (voices) >= 0 ? voices : nearestPolyphony (voices),
                           juce::dontSendNotification);
}

// Builds a complete state from what the controls show and asks the engine for what they do not.
// With no live engine the result stops at the fixed controls, the voice count and the preset name,
// with no sample set, group values or EQ filled in.
InstrumentFxState SfzInstrumentPanel::captureState()
{
    InstrumentFxState s;
    s.reverb = (float) reverbKnob.getValue();
    s.maximize = (float) maximizeKnob.getValue();
    s.exciter = (float) exciterKnob.getValue();
    s.masterGainDb = (float) masterLevelSlider.getSlider().getValue();
    // With nothing selected the id is 0, which is no usable voice count.
    s.numVoices = polyBox.getSelectedId() > 0 ? polyBox.getSelectedId() : 64;
    s.presetName = presetName;
    auto* p = liveEngine();
    if (p == nullptr)
        return s;
    const auto& config = p->getConfig();
    const int variant = variantBox.getSelectedItemIndex();
    // The selected variant takes precedence over the loaded file, so one that was asked for but
    // could not be loaded is still stored. Without a selection the engine's current file is used.
    s.sfzFile = variant >= 0 && variant < (int) config.variants.size() ? config.variants[(size_t) variant].sfzFile
                                                                        : p->getCurrentSfzName();
    for (size_t i = 0; i < strips.size() && i < config.groups.size(); ++i)
    {
        // Starts from the engine's own values, because the strip shows only the first two. The
        // others, which include the group EQ, would be lost if the element were built from the
        // knobs alone.
        auto element = p->getElementSettings ((int) i);
        element[0] = (float) strips[i]->level.getValue();
        element[1] = (float) strips[i]->pan.getValue();
        s.groupElements.emplace_back (config.groups[i].name, element);
        s.groupOutputTargets.emplace_back (config.groups[i].name, normaliseOutputTargets (strips[i]->targets));
    }
    for (size_t i = 0; i < groupKnobs.size() && i < config.groups.size(); ++i)
        s.groupGains.emplace_back (config.groups[i].name, (float) groupKnobs[i]->knob.getValue());
    // The panel shows no master EQ of its own: the processor's values stay.
    s.eq = instrumentFxStateFromVar (p->getState()).eq;
    return s;
}

// Loads a preset in three steps: show its values in the controls, capture the panel as a full
// state, then merge in the EQs that no control shows. The engine gets the merged state, not the
// preset itself.
void SfzInstrumentPanel::applyPresetState (const juce::var& v)
{
    const auto preset = instrumentFxStateFromVar (v);
    auto* p = liveEngine();
    {
        // The flag covers only the writing of controls. The scope closes before the state is
        // captured and passed on.
        const juce::ScopedValueSetter<bool> quiet (refreshing, true);
        // A preset that names no sample set, or one this instrument does not list, leaves the
        // current variant selected.
        if (p != nullptr && preset.sfzFile.isNotEmpty())
        {
            const auto& variants = p->getConfig().variants;
            for (int i = 0; i < (int) variants.size(); ++i)
                if (variants[(size_t) i].sfzFile == preset.sfzFile)
                {
                    variantBox.setSelectedItemIndex (i, juce::dontSendNotification);
                    break;
                }
        }
        reverbKnob.setValue (preset.reverb, juce::dontSendNotification);
        maximizeKnob.setValue (preset.maximize, juce::dontSendNotification);
        exciterKnob.setValue (preset.exciter, juce::dontSendNotification);
        PanelControls::showFaderDb (masterLevelSlider, preset.masterGainDb);
        if (p != nullptr)
        {
            const auto& groups = p->getConfig().groups;
            // A group missing from the preset goes to its default level and centre pan, whereas
            // refreshFromProcessor would leave the strip alone. The strips' output targets are not
            // touched, so loading a preset keeps the current routing.
            for (size_t i = 0; i < strips.size() && i < groups.size(); ++i)
            {
                const auto* e = findByName (preset.groupElements, groups[i].name);
                strips[i]->level.setValue (e != nullptr ? (*e)[0] : groups[i].defaultLevel, juce::dontSendNotification);
                strips[i]->pan.setValue (e != nullptr ? (*e)[1] : 0.0f, juce::dontSendNotification);
            }
            for (size_t i = 0; i < groupKnobs.size() && i < groups.size(); ++i)
            {
                const auto* g = findByName (preset.groupGains, groups[i].name);
                groupKnobs[i]->knob.setValue (g != nullptr ? *g : groups[i].defaultLevel, juce::dontSendNotification);
            }
        }
        // The bar's name for the preset it loaded; the file's own otherwise.
        const auto chosen = ownPresetBar != nullptr && ownPresetBar->getSelectedIndex() >= 0
                                ? ownPresetBar->getSelectedPresetName()
                                : juce::String();
        // Must be set before captureState, which copies it into the state.
        presetName = chosen.isNotEmpty() ? chosen : preset.presetName;
    }
    // Without an engine the controls still show the preset, but nothing is stored or reported.
    if (p == nullptr)
        return;
    // The panel's values with the preset's EQs; the preset's voice count is not taken.
    auto state = captureState();
    // captureState filled in the engine's present master EQ, which the preset's now replaces.
    state.eq = preset.eq;
    // Only strips carry group EQs; a knob instrument stores group gains alone.
    for (const auto& [name, values] : preset.groupElements)
    {
        if (strips.empty())
            continue;
        auto it = std::find_if (state.groupElements.begin(), state.groupElements.end(),
                                [&] (const auto& e) { return e.first == name; });
        // The preset may name a group that has no strip here. It gets a new element with the level
        // set to 1, so its EQ values still have somewhere to go.
        if (it == state.groupElements.end())
        {
            auto fresh = InstrumentFxState::defaultElement();
            fresh[0] = 1.0f;
            state.groupElements.emplace_back (name, fresh);
            it = std::prev (state.groupElements.end());
        }
        // Begins at 2 because entries 0 and 1, level and pan, already came from the strips. For a
        // newly added element they stay at the values given above.
        for (size_t k = 2; k < values.size(); ++k)
            it->second[k] = values[k];
    }
    // The engine must have the state before the owner is told: captureState reads the EQ values
    // back from the engine, so a notification sent first would store the old ones.
    p->setState (instrumentFxStateToVar (state));
    notifyParametersChanged();
    if (onPresetStateApplied)
        onPresetStateApplied (state);
}

// Chooses one of three messages in order of weight: a missing sample set, then loading progress,
// then the voice count. A failed name alone is not enough for the first; the sound must also be
// reported as not installed.
void SfzInstrumentPanel::refreshStatus (SfzInstrumentProcessor& p)
{
    const auto& palette = ThemePalette::instance();
    juce::String text;
    juce::Colour colour;
    if (p.getFailedSfzName().isNotEmpty() && !p.isSoundInstalled())
    {
        text = "not found";
        colour = errorColour;
    }
    else if (const float progress = p.getLoadProgress(); progress < 1.0f)
    {
        // The cast cuts off the fraction, so a progress of 0.426 reads 42%.
        text = juce::String ((int) (progress * 100.0f)) + "%";
        colour = palette.text.bright;
    }
    else
    {
        text = juce::String (p.getActiveVoiceCount()) + "/" + juce::String (p.getNumVoices()) + " voices";
        colour = palette.text.label;
    }
    if (statusLabel.getText() != text)
        statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);
}

// One timer step: take over changes from the engine, update the status, then the meters, and
// repaint only the areas that need it.
void SfzInstrumentPanel::onEngineTick (SfzInstrumentProcessor& p)
{
    // A muted or hidden panel does no work at all. The engine is not asked for its change flag
    // either, so this tick does not use it up unseen.
    if (visualizersMuted || !Virodad::isShowingCached (*this))
        return;
    // A preview note the engine played may have moved what the panel shows.
    if (p.consumeStateChanged())
        refreshFromProcessor();
    // With neither a loaded nor a failed set there is nothing to meter, so the rest of the tick is
    // skipped.
    if (p.getCurrentSfzName().isEmpty() && p.getFailedSfzName().isEmpty())
    {
        statusLabel.setText ("No SFZ loaded", juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, errorColour);
        return;
    }
    refreshStatus (p);
    const double now = juce::Time::getMillisecondCounterHiRes();
    bool moved = false;
    for (auto& s : strips)
    {
        const float before = s->meter.decayedPeakDb (now);
        // Only group indices 0 to 15 are read from the engine. A strip beyond that gets a peak of
        // 0 and no hits.
        s->meter.update (s->groupIndex < 16 ? p.getGroupPeak (s->groupIndex) : 0.0f, now);
        const int hits = s->groupIndex < 16 ? p.getGroupHits (s->groupIndex) : 0;
        // The hit count is compared for any difference. Several hits between two ticks therefore
        // start one flash, and a new hit during a flash starts its time over.
        if (hits != s->lastHits)
        {
            s->lastHits = hits;
            s->flashStartMs = now;
        }
        // Read before the flash is switched off below, so the tick on which it expires still
        // repaints and clears the highlight. A start time of 0 means no flash.
        const bool flashing = s->flashStartMs > 0.0;
        if (flashing && now - s->flashStartMs >= 180.0)
            s->flashStartMs = 0.0;
        // Differences of up to 0.05 dB would hardly show, so they cause no repaint.
        if (flashing || std::abs (s->meter.decayedPeakDb (now) - before) > 0.05f)
        {
            // The name is included because it sits beside the meter in the repainted area, with
            // two extra pixels on its left and right.
            repaint (s->meterBounds.getUnion (s->name.getBounds().expanded (2, 0)));
            moved = true;
        }
    }
    for (auto& k : groupKnobs)
    {
        // The group knobs get the same metering as the strips, without the flash on a hit.
        const float before = k->meter.decayedPeakDb (now);
        k->meter.update (k->groupIndex < 16 ? p.getGroupPeak (k->groupIndex) : 0.0f, now);
        if (std::abs (k->meter.decayedPeakDb (now) - before) > 0.05f)
        {
            repaint (k->meterBounds);
            moved = true;
        }
    }
    // Counts ticks that repainted something, not the number of areas: three moving meters in one
    // tick add one.
    if (moved)
        ++tickRepaints;
    // Runs on each tick that gets this far, whether or not a meter moved, and comes after any full
    // refresh above.
    Virodad::syncMappedKnobsFromProcessor (*this, &p);
}
