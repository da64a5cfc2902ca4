/*
 * Connects a row of drum voice strips, a master section and a preset bar to one drum engine. User
 * edits go into the engine's fields through the callbacks set up in the constructor and end in
 * notifyParametersChanged; in the other direction the tick re-reads the strips, the master
 * controls and the trigger counts. The callbacks that write to the engine ask liveEngine() at the
 * moment of use, so they need no rewiring when it changes, while the note input is set again on
 * each bind. `shownOutputGain` and `seenTriggerCounts` hold what was last shown or seen, so that
 * just differences are acted on.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"

#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/FactoryPresets.h"
#include "effects/editors/PresetFolders.h"
#include "instruments/analogdrums/AnalogDrumsParameters.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

AnalogDrumsPanel::AnalogDrumsPanel()
{
    modMatrixButton.setButtonText ("Mod Matrix");
    modMatrixButton.setTooltip ("Route pitch bend, mod wheel and aftertouch, and group the hi-hats.");
    modMatrixButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    modMatrixButton.onClick = [this] { showPerformanceEditor(); };
    addAndMakeVisible (modMatrixButton);
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto& s = strips[i];
        s.onEdited = [this] { notifyParametersChanged(); };
        s.onNoteChanged = [this] (int voice, int note) {
            auto* e = liveEngine();
            if (e == nullptr || voice < 0 || voice >= AnalogDrumsEngine::strips)
                return;
            e->voiceNote[(size_t) voice] = juce::jlimit (0, 127, note);
            notifyParametersChanged();
        };
        s.onPreview = [this] (int voice) {
            if (auto* e = liveEngine())
                e->previewStrip (voice);
        };
        s.onModelChanged = [this] (int voice, int model) {
            auto* e = liveEngine();
            if (e == nullptr || voice < 0 || voice >= AnalogDrumsEngine::strips)
                return;
            // The number of models depends on the voice's category. The inner jmax keeps the upper
            // limit at 0 when a category has none, since jlimit needs its lower bound not to
            // exceed its upper one.
            const int count = AnalogDrums::modelCount (AnalogDrumsEngine::categoryOf[voice]);
            e->voiceModel[(size_t) voice] = juce::jlimit (0, juce::jmax (0, count - 1), model);
            notifyParametersChanged();
        };
        s.onShowOutputMenu = [this] (int voice) { showVoiceOutputMenu (voice); };
        s.onShowEq = [this] (int voice, juce::Rectangle<int> anchor) { showVoiceEqPopup (voice, anchor); };
        // Built from the notes the strips show at the time of the call. A negative note is left
        // out, and a note shared by two other strips appears twice.
        s.notesUsedByOtherVoices = [this] (int voice) {
            std::vector<int> notes;
            for (int v = 0; v < AnalogDrumsEngine::strips; ++v)
                if (v != voice && strips[(size_t) v].note >= 0)
                    notes.push_back (strips[(size_t) v].note);
            return notes;
        };
        addAndMakeVisible (s);
    }

    PanelControls::setupOutputFader (outputSlider, 0.0, "Output level of the instrument.");
    outputSlider.onValueChange = [this] (float) {
        auto* e = liveEngine();
        if (e == nullptr)
            return;
        const double db = outputSlider.getSlider().getValue();
        // Decibels to linear gain: -6 dB gives 10^-0.3, about 0.50. At -99.999 dB and below the
        // gain is exactly 0 instead of a tiny remainder.
        const float gain = db <= -99.999 ? 0.0f : (float) std::pow (10.0, db * 0.05);
        // Recorded along with the engine's value, so the next tick finds both equal and does not
        // move the fader the user is holding.
        shownOutputGain = gain;
        e->masterVolume = gain;
        notifyParametersChanged();
    };
    addAndMakeVisible (outputSlider);
    volumeLabel.setText ("VOL", juce::dontSendNotification);
    volumeLabel.setFont (juce::Font (9.0f, juce::Font::bold));
    volumeLabel.setColour (juce::Label::textColourId, juce::Colour (0xff555558));
    volumeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (volumeLabel);
    Virodad::ThemedControls::setupInstrumentButton (masterEqButton, "Master EQ");
    masterEqButton.setTooltip ("Open the master EQ for this instrument.");
    masterEqButton.onClick = [this] { showMasterEqPopup(); };
    addAndMakeVisible (masterEqButton);

    namespace P = AnalogDrums::Parameters;
    setupKnob (cutoffKnob, P::masterCutoff,
               "Master low-pass cutoff. Controllers reach it through the Mod Matrix. Instrument Output only.");
    setupKnob (resonanceKnob, P::masterReso, "Resonance of the kit filter - emphasises the frequencies right at the cutoff.");
    setupKnob (chorusKnob, P::chorus, "Widens and thickens the whole kit.");
    setupKnob (enhanceKnob, P::maximize, "Adds tonal clarity and weight. This enhancement does not limit peaks.");
    // The skew is worked out from the knob's current range, so this has to follow setupKnob. It
    // puts 2000 at the middle of the travel.
    cutoffKnob.setSkewFactorFromMidPoint (2000.0);
    resonanceKnob.setSkewFactorFromMidPoint (1.0);
    // The member pointer says which engine field a knob writes, so one lambda serves all four
    // knobs.
    const std::tuple<MappedKnob*, const char*, const char*, float AnalogDrumsEngine::*> masters[] = {
        {&cutoffKnob, P::masterCutoff.id, "instrument/analogdrums/cutoff", &AnalogDrumsEngine::masterCutoff},
        {&resonanceKnob, P::masterReso.id, "instrument/analogdrums/reso", &AnalogDrumsEngine::masterReso},
        {&chorusKnob, P::chorus.id, "instrument/analogdrums/chorus", &AnalogDrumsEngine::chorusAmount},
        {&enhanceKnob, P::maximize.id, "instrument/analogdrums/maximize", &AnalogDrumsEngine::maxAmount}};
    for (auto [knob, id, controllerId, field] : masters)
    {
        knob->parameterId = id;
        knob->setControllerTargetId (controllerId);
        knob->onValueChange = [this, k = knob, f = field] { writeMasterParameter (f, *k); };
    }
    styleCaption (*this, cutoffLabel, "Cutoff");
    styleCaption (*this, resonanceLabel, "Resonance");
    styleCaption (*this, chorusLabel, "Chorus");
    styleCaption (*this, enhanceLabel, "Enhance");
    Virodad::wirePresetBarLoad (presetBar, [this] { return liveEngine(); },
                                [this] (auto& e, const juce::var& preset, const juce::String& name)
                                {
                                    e.applyStateKeepingOutputTargets (preset);
                                    // The name has to be stored before the refresh, which passes
                                    // it to the preset bar to match the selection.
                                    e.presetName = name;
                                    refreshFromEngine();
                                    notifyParametersChanged();
                                });
    // Presets carry the sound, never the routing of this project.
    presetBar.getCurrentState = [this] {
        auto* e = liveEngine();
        return e != nullptr ? AnalogDrumsEngine::stateWithoutOutputTargets (e->getState()) : juce::var();
    };
    addAndMakeVisible (presetBar);
    seedFactoryPresets();
    presetBar.loadSelectedPreset();
    refreshThemedKnobColours();
    setSize (panelWidth, 300);
}

AnalogDrumsPanel::~AnalogDrumsPanel()
{
    stopTimer();
    finishEditorDrag();
    closeCallOuts (nullptr);
    // The look-and-feel is a shared object that the button does not own, so it is taken off before
    // the button is destroyed.
    modMatrixButton.setLookAndFeel (nullptr);
}

void AnalogDrumsPanel::setupKnob (MappedKnob& knob, const AnalogDrums::Parameters::Parameter& parameter,
                                  const juce::String& tooltip)
{
    PanelControls::setupRotaryKnob (knob, parameter.name, parameter.min, parameter.max, parameter.defaultValue, tooltip);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff333336));
    knob.customColours = [this] { applyMasterKnobColours(); };
    addAndMakeVisible (knob);
}

void AnalogDrumsPanel::writeMasterParameter (float AnalogDrumsEngine::*field, MappedKnob& knob)
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    e->*field = (float) knob.getValue();
    notifyParametersChanged();
}

void AnalogDrumsPanel::applyMasterKnobColours()
{
    const auto& palette = ThemePalette::instance();
    const std::pair<MappedKnob*, float> knobs[] = {{&cutoffKnob, 0.05f}, {&resonanceKnob, 0.35f}, {&chorusKnob, 0.65f}, {&enhanceKnob, 0.95f}};
    for (auto [knob, t] : knobs)
    {
        const auto c = drumKitPaletteColourAt (t);
        knob->setColour (juce::Slider::rotarySliderFillColourId, c.withMultipliedSaturation (1.35f));
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
        knob->setColour (juce::Slider::thumbColourId, c.withMultipliedSaturation (1.45f).withMultipliedBrightness (1.04f));
    }
}

void AnalogDrumsPanel::refreshThemedKnobColours()
{
    for (auto& s : strips)
        s.applyThemeColours();
    applyMasterKnobColours();
    outputSlider.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    outputSlider.lookAndFeelChanged();
    repaint();
}

void AnalogDrumsPanel::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    for (int i = 0; i < AnalogDrumsEngine::strips; ++i)
        strips[(size_t) i].bindVoice (e, i, e->voiceNote[(size_t) i], e->voiceModel[(size_t) i]);
    // -1 matches no gain the fader can give, so the call below sets the fader again even if the
    // volume is unchanged.
    shownOutputGain = -1.0f;
    updateMasterControlsFromEngine (*e);
    presetBar.syncSelectionToState (e->presetName);
}

void AnalogDrumsPanel::updateMasterControlsFromEngine (AnalogDrumsEngine& e)
{
    if (!(e.masterVolume == shownOutputGain))
    {
        shownOutputGain = e.masterVolume;
        // Linear gain to decibels: 0.5 gives about -6.0. Gains of 0.0001 or less skip the
        // logarithm, which has no finite value at 0.
        const double db = juce::jlimit (-60.0, 6.0, e.masterVolume <= 0.0001f ? -100.0 : 20.0 * std::log10 ((double) e.masterVolume));
        outputSlider.getSlider().setValue (db, juce::dontSendNotification);
        outputSlider.refreshTooltip();
    }
    const std::pair<MappedKnob*, float> values[] = {
        {&cutoffKnob, e.masterCutoff}, {&resonanceKnob, e.masterReso}, {&chorusKnob, e.chorusAmount}, {&enhanceKnob, e.maxAmount}};
    // Only a real difference is written, and without notification, so reading the engine back does
    // not set off writeMasterParameter.
    for (auto [knob, value] : values)
        if (std::abs (knob->getValue() - value) > 1.0e-9)
            knob->setValueFromHost (value, juce::dontSendNotification);
}

void AnalogDrumsPanel::engineAboutToChange()
{
    finishEditorDrag();
}

void AnalogDrumsPanel::onEngineBound (AnalogDrumsEngine* engine)
{
    for (auto& s : strips)
    {
        if (engine == nullptr)
        {
            s.pollNoteInput = nullptr;
            continue;
        }
        // The engine's played notes, oldest first; the queue's one reader is whichever picker is open.
        s.pollNoteInput = [ref = makeInstrumentEngineRef (engine)] (const NoteSelector::NoteSink& sink) {
            // The lambda holds a reference object, not a raw pointer, so a poll after the engine
            // has gone finds null and does nothing.
            auto* e = ref.get();
            if (e == nullptr)
                return;
            auto& queue = e->getNoteEvents();
            // The count is taken once. Notes that arrive during the loop stay queued for the next
            // poll, because markRead() retires just this many. Without a sink the waiting notes
            // are dropped.
            const int ready = queue.getNumReady();
            for (int i = 0; i < ready; ++i)
                if (sink)
                    sink (queue.peek (i).note, queue.peek (i).velocity);
            queue.markRead (ready);
        };
    }
    refreshFromEngine();
    closeCallOuts (engine);
    if (engine != nullptr)
    {
        const auto name = engine->presetName;
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
    // Starting from the engine's current counts keeps hits played before the bind from flashing
    // the strips.
    for (int i = 0; i < AnalogDrumsEngine::strips; ++i)
        seenTriggerCounts[(size_t) i] = engine != nullptr ? engine->getTriggerCount (i) : 0;
    if (engine != nullptr)
        startTimerHz (30);
    else
        stopTimer();
}

void AnalogDrumsPanel::onEngineTick (AnalogDrumsEngine& engine)
{
    if (auto* editor = performanceEditor.get())
        editor->refresh();
    for (auto& s : strips)
        s.refreshFromEngine();
    updateMasterControlsFromEngine (engine);
    for (int i = 0; i < AnalogDrumsEngine::strips; ++i)
    {
        auto& s = strips[(size_t) i];
        const bool quiet = isMuted() || s.flashesSuppressed;
        // The count is stored even when the strip is quiet, so hits played while muted do not
        // flash on unmuting. Several hits between two ticks make one flash.
        if (const int count = engine.getTriggerCount (i); count != seenTriggerCounts[(size_t) i])
        {
            seenTriggerCounts[(size_t) i] = count;
            if (!quiet)
            {
                s.flashStartMs = juce::Time::getMillisecondCounterHiRes();
                s.repaint (s.flashArea());
            }
        }
        if (!quiet && s.flashStartMs > 0.0)
        {
            // A start time of 0.0 means no flash is running. The repaint below also runs on the
            // tick that resets it, so the strip is drawn once more with the flash over.
            if (juce::Time::getMillisecondCounterHiRes() - s.flashStartMs >= 180.0)
                s.flashStartMs = 0.0;
            s.repaint (s.flashArea());
        }
    }
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
}

void AnalogDrumsPanel::onEngineLost()
{
    stopTimer();
    finishEditorDrag();
    closeCallOuts (nullptr);
}

void AnalogDrumsPanel::onMutedChanged (bool muted)
{
    for (auto& s : strips)
    {
        if (s.flashesSuppressed == muted)
            continue;
        s.flashesSuppressed = muted;
        // The tick skips quiet strips, so a flash under way has to be ended here or it would stay
        // on screen.
        if (muted && s.flashStartMs > 0.0)
        {
            s.flashStartMs = 0.0;
            s.repaint (s.flashArea());
        }
    }
}

void AnalogDrumsPanel::setOutputTargetChoices (std::vector<OutputTargetChoice> busTracks,
                                               std::vector<OutputTargetChoice> audioOutputs)
{
    busTrackTargets = std::move (busTracks);
    audioInterfaceTargets = std::move (audioOutputs);
}

// Only the lines between the strips: the rack slot behind the panel draws its background.
void AnalogDrumsPanel::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().reduced (4);
    // Repeats the geometry of resized(): 4 of inset, 22 + 4 above the strips, 32 for the fader
    // column and a tenth of the rest per strip. A change in one has to be made in both. With r 692
    // wide, the strips are 66 wide and the lines fall at x = 70, 136 and so on.
    const int top = r.getY() + 26, width = r.getWidth() - 32, stripWidth = width / 10;
    const int bottom = r.getY() + 26 + (r.getHeight() - 26 - 68);
    g.setColour (juce::Colour (0xff2a2d35));
    for (int k = 1; k <= 9; ++k)
        g.fillRect (r.getX() + k * stripWidth, top + 2, 1, juce::jmax (0, bottom - top - 4));
}

void AnalogDrumsPanel::resized()
{
    auto r = getLocalBounds().reduced (4);
    presetBar.setBounds (r.removeFromTop (22).reduced (4, 0));
    r.removeFromTop (4);
    auto column = r.removeFromRight (32);
    column.removeFromTop (4);
    volumeLabel.setBounds (column.removeFromBottom (14));
    column.removeFromBottom (2);
    outputSlider.setBounds (column.reduced (9, 2));
    // The master row gives up to 20 px (its knobs stay 24) before the strips go below their full height.
    const int master = juce::jlimit (juce::jmin (48, r.getHeight()), 68, r.getHeight() - AnalogDrumsVoiceStrip::fullHeight);
    layoutMasterRow (r.removeFromBottom (master).reduced (8, 6));
    const int share = r.getWidth() / 10;
    for (auto& s : strips)
        s.setBounds (r.removeFromLeft (share));
}

void AnalogDrumsPanel::layoutMasterRow (juce::Rectangle<int> row)
{
    const int h = row.getHeight();
    auto buttons = row.removeFromRight (juce::jmin (row.getWidth(), 112));
    modMatrixButton.setBounds (buttons.removeFromTop (juce::jmin (h, 25)).reduced (2, 0));
    // removeFromTop has already cut off the first button's 25, so this one is centred in what is
    // left: 31 of a row of 56.
    masterEqButton.setBounds (buttons.withSizeKeepingCentre (juce::jmin (106, buttons.getWidth()), juce::jmin (24, buttons.getHeight())));
    // 12 is kept for the label: a row of 56 gives knobs of 44, a row of 36 gives 24. Anything that
    // would come out under 25 is set to 24, so a lower row keeps knobs of that size.
    int k = juce::jmin (h - 12, 44);
    if (k < 25)
        k = 24;
    auto knobs = row.removeFromTop (juce::jmin (h, k + 12));
    const int cell = knobs.getWidth() / 4;
    const std::pair<MappedKnob*, juce::Label*> cells[] = {
        {&cutoffKnob, &cutoffLabel}, {&resonanceKnob, &resonanceLabel}, {&chorusKnob, &chorusLabel}, {&enhanceKnob, &enhanceLabel}};
    for (auto [knob, label] : cells)
        MappedControlHelpers::layoutLabelledControlCentred (knobs.removeFromLeft (cell), *knob, *label, k, 12, 0);
}

// Selects the preset at most once per panel, and only for an engine that has no preset name, so a
// named one is not replaced. A call without an engine leaves the flag unset, and a later call can
// still go through.
void AnalogDrumsPanel::loadInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e == nullptr || initPresetRequested || !e->presetName.isEmpty())
        return;
    initPresetRequested = true;
    presetBar.selectPresetByName ("Init");
}

// The folder's existence is the whole test: once it is there nothing is written, so presets
// deleted or edited in it stay that way.
void AnalogDrumsPanel::seedFactoryPresets()
{
    if (getInternalEffectPresetFolder ("analogdrums").exists())
        return; // no engine is made when there is nothing to write
    // Without a preset folder the engine finds no "Init" to read: its built-in defaults.
    AnalogDrumsEngine defaults;
    // Output targets are taken out of the state, as they are for presets saved from the bar.
    Virodad::installFactoryPresets (
        "analogdrums",
        {{{"Init", Virodad::initPresetFromState (AnalogDrumsEngine::stateWithoutOutputTargets (defaults.getState()))}},
         {},
         Virodad::FactorySeedGuard::deviceFolder});
}
