/*
 * Edits a sub synth engine through knobs, a waveform control, two section switches and an output
 * fader. pushToEngine writes the knobs, switches and fader to the engine in one go,
 * refreshFromEngine reads them back, and the refreshing flag keeps the second from setting off the
 * first. Waveform and retrigger changes are also written directly by their own callbacks. Changes
 * during a drag reach the engine at once but are reported once, when the drag ends. A timer tick
 * follows changes made elsewhere and redraws the filter and envelope displays from the knobs'
 * effective values.
 */
#include "instrumentpanels/sub/SubPanel.h"

#include "instrumentpanels/common/ColumnFit.h"
#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/FactoryPresets.h"
#include "effects/editors/PresetFolders.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace
{
constexpr float defaultOutputDb = -1.9382f; // 20 log10 (0.8)


// Turns decibels into gain, with the bottom of the scale as true silence. -20 gives 0.1, while
// -100 gives exactly 0; the limit sits just above -100 so that small rounding does not miss it.
float linearFromDb (double db)
{
    return db <= -99.999 ? 0.0f : (float) std::pow (10.0, db / 20.0);
}
} // namespace

SubPanel::SubPanel()
{
    // The last callback brings the controls in line with the engine before it reports the change,
    // so a listener finds panel and engine in agreement.
    Virodad::wireEnginePresetBar (presetBar, [this] { return liveEngine(); }, [this] {
        refreshFromEngine();
        notifyParametersChanged();
    });
    addAndMakeVisible (presetBar);
    // Seeding comes before the load, so the preset folder has been filled when the bar loads its
    // selection.
    seedFactoryPresets();
    presetBar.loadSelectedPreset();

    waveform.onChange = [this] {
        if (auto* e = liveEngine())
        {
            // Written here because pushToEngine leaves the waveform out.
            e->waveform = waveform.getWaveform();
            notifyParametersChanged();
        }
    };
    waveform.onOpenPicker = [this] { openWaveformPicker(); };
    addAndMakeVisible (waveform);
    // The starting values repeat the knob defaults in the table below (200 Hz and no resonance;
    // 0.005, 0.3, 1 and 0.3 for the envelope), so change them together.
    filterDisplay.setValues (200.0f, 0.0f, SynthFilterVisualizer::lowPass);
    addAndMakeVisible (filterDisplay);
    envelopeDisplay.followsTheme = false;
    envelopeDisplay.setValues (0.005f, 0.3f, 1.0f, 0.3f, false);
    addAndMakeVisible (envelopeDisplay);

    // One row per knob. A midPoint of 0 means a linear knob; a positive one is the value shown at
    // half travel.
    struct Spec
    {
        MappedKnob* knob;
        const char* name;
        double minimum, maximum, value, midPoint;
        const char* suffix;
        const char* id;
        const char* controllerId;
        juce::Label* caption;
        const char* captionText;
    };
    const Spec specs[] = {
        {&sweep, "Pitch Env Amount", -48, 48, 0, 0, "", "pitchEnvAmount", "instrument/sub/pitchEnvAmount", &sweepCaption, "Sweep"},
        {&sweepTime, "Pitch Env Decay", 0.001, 2, 0.1, 0, "", "pitchEnvDecay", "instrument/sub/pitchEnvDecay", &sweepTimeCaption, "Time"},
        {&glide, "Portamento", 0, 2, 0, 0, "", "portamentoTime", "instrument/sub/portamento", &glideCaption, "Glide"},
        {&amp[0], "Amp Attack", 0.001, 2, 0.005, 0, " s", "attack", "instrument/sub/attack", &ampCaptions[0], "Atk"},
        {&amp[1], "Amp Decay", 0.01, 5, 0.3, 0, " s", "decay", "instrument/sub/decay", &ampCaptions[1], "Dec"},
        {&amp[2], "Amp Sustain", 0, 1, 1, 0, "%", "sustain", "instrument/sub/sustain", &ampCaptions[2], "Sus"},
        {&amp[3], "Amp Release", 0.01, 5, 0.3, 0, " s", "release", "instrument/sub/release", &ampCaptions[3], "Rel"},
        {&cutoff, "Filter Cutoff", 20, 2000, 200, 200, " Hz", "filterCutoff", "instrument/sub/filter", &cutoffCaption, "Cutoff"},
        {&resonance, "Filter Resonance", 0, 1, 0, 0.2, "%", "filterResonance", "instrument/sub/resonance", &resonanceCaption, "Resonance"},
        {&drive, "Drive", 0, 1, 0, 0, "%", "drive", "instrument/sub/drive", &driveCaption, "Drive"},
        {&velocity, "Velocity Sensitivity", 0, 1, 1, 0, "", "velSensitivity", "instrument/sub/velSens", &velocityCaption, "Velocity"},
        {&phase, "Phase Offset", 0, 1, 0, 0, "", "phaseOffset", "instrument/sub/phaseOffset", &phaseCaption, "Phase"}};
    for (const auto& s : specs)
    {
        setupKnob (*s.knob, s.name, s.minimum, s.maximum, s.value);
        // For the cutoff, 200 Hz sits at half travel although the middle of 20 to 2000 is 1010,
        // which gives the low range more room.
        if (s.midPoint > 0.0)
            s.knob->setSkewFactorFromMidPoint (s.midPoint);
        s.knob->setTextValueSuffix (s.suffix);
        s.knob->parameterId = s.id;
        s.knob->setControllerTargetId (s.controllerId);
        MappedControlHelpers::styleSmallLabel (*s.caption, s.captionText, juce::Colours::transparentBlack, 11.5f, false);
        addAndMakeVisible (*s.caption);
    }
    // The display keeps pointers to the four amp knobs until the destructor detaches them.
    envelopeDisplay.attachSliders (&amp[0], &amp[1], &amp[2], &amp[3]);

    Virodad::ThemedControls::setupInstrumentToggle (retrigger, "Retrig");
    // Set without notification, so building the panel does not count as an edit.
    retrigger.setToggleState (true, juce::dontSendNotification);
    retrigger.setTooltip ("Restart the oscillator phase on every note, so each note begins identically.");
    retrigger.onClick = [this] {
        if (auto* e = liveEngine())
        {
            e->phaseRetrigger = retrigger.getToggleState();
            notifyParametersChanged();
        }
    };
    addAndMakeVisible (retrigger);

    MappedControlHelpers::styleLabel (oscillatorCaption, "OSCILLATOR", juce::Colours::transparentBlack, 9.0f, true);
    MappedControlHelpers::styleLabel (voiceCaption, "VOICE", juce::Colours::transparentBlack, 9.0f, true);
    for (auto* l : {&oscillatorCaption, &voiceCaption})
    {
        l->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*l);
    }
    MappedControlHelpers::styleLabel (filterTitle, "LP FILTER", juce::Colours::transparentBlack, 9.0f, true);
    MappedControlHelpers::styleLabel (envelopeTitle, "ENVELOPE", juce::Colours::transparentBlack, 9.0f, true);
    filterTitle.setJustificationType (juce::Justification::centredLeft);
    envelopeTitle.setJustificationType (juce::Justification::centredLeft);
    // The toggle flips the section's state and pushToEngine copies its off flag to the engine's
    // bypass. Section 0 is the filter and 2 the envelope, here and in pushToEngine and
    // refreshFromEngine.
    filterTitle.setSwitchAction ("Click to switch the filter out of the voice.", [this] {
        Virodad::sectionSwitchToggle (switches, 0);
        pushToEngine();
    });
    envelopeTitle.setSwitchAction ("Click to switch the amp envelope out. Notes then sound at full level for as long as "
                                   "a key is held, like an organ.",
                                   [this] {
                                       Virodad::sectionSwitchToggle (switches, 2);
                                       pushToEngine();
                                   });
    addAndMakeVisible (filterTitle);
    addAndMakeVisible (envelopeTitle);
    // Each section gets its display, title style and knobs with captions under the same index as
    // its switch, before the first refresh of the switches.
    Virodad::sectionSwitchBind (switches, 0, &filterDisplay, &filterTitle.style);
    Virodad::sectionSwitchAddControl (switches, 0, &cutoff, &cutoffCaption);
    Virodad::sectionSwitchAddControl (switches, 0, &resonance, &resonanceCaption);
    Virodad::sectionSwitchBind (switches, 2, &envelopeDisplay, &envelopeTitle.style);
    for (size_t k = 0; k < 4; ++k)
        Virodad::sectionSwitchAddControl (switches, 2, &amp[k], &ampCaptions[k]);
    Virodad::refreshSectionSwitches (switches);

    PanelControls::setupOutputFader (output, defaultOutputDb, "Output level of the instrument.");
    output.onValueChange = [this] (float) { pushToEngine(); };
    // The fader's gesture uses the same pair of calls as the knob drags, so moving it is also
    // reported once, at the end.
    output.onGesture = [this] (bool starting)
    {
        if (starting)
            dragStarted();
        else
            dragEnded();
    };
    addAndMakeVisible (output);
    MappedControlHelpers::styleSmallLabel (outputCaption, "Vol", juce::Colours::transparentBlack, 11.5f, false);
    addAndMakeVisible (outputCaption);

    // Setting the size runs resized, so it comes after the controls have been set up and added.
    setSize (panelWidth, 300);
    startTimerHz (25);
}

SubPanel::~SubPanel()
{
    // Runs first, so an unfinished edit is reported while the panel is still whole. The envelope
    // display then lets go of the amp knobs before the members are destroyed.
    finishCutOffDrag();
    stopTimer();
    envelopeDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
}

// Joins a knob to the shared paths: value changes go to pushToEngine, and drag start and end
// bracket them into one report.
void SubPanel::setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue)
{
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue);
    knob.onValueChange = [this] { pushToEngine(); };
    knob.onDragStart = [this] { dragStarted(); };
    knob.onDragEnd = [this] { dragEnded(); };
    // Modulation moves what the knob shows: the displays follow at once.
    knob.onDisplayedProportionChange = [this] (float) { updateDisplays(); };
    addAndMakeVisible (knob);
}

// Opens a bracket in which pushToEngine only marks that something changed. A drag with 40 value
// changes writes the engine 40 times and notifies once.
void SubPanel::dragStarted()
{
    dragInProgress = true;
    changedDuringDrag = false;
}

void SubPanel::dragEnded()
{
    dragInProgress = false;
    // A press and release that changed no value is not reported.
    if (!changedDuringDrag)
        return;
    changedDuringDrag = false;
    notifyParametersChanged();
}

void SubPanel::finishCutOffDrag()
{
    // The drag's end will never come: report what the engine already plays.
    if (dragInProgress)
        dragEnded();
}

// A drag still open is closed here, so its change is reported before the swap and not counted
// towards the next engine.
void SubPanel::engineAboutToChange()
{
    finishCutOffDrag();
}

void SubPanel::pushToEngine()
{
    auto* e = liveEngine();
    // While refreshFromEngine is partway through, some knobs still show old values; a push then
    // would write those over the engine's newer ones.
    if (e == nullptr || refreshing)
        return;
    // Takes getValue, the value the user set, and not the effective value that modulation moves,
    // so modulation does not get written into the base parameters.
    auto& p = e->base;
    p.pitchEnvAmount = (float) sweep.getValue();
    p.pitchEnvDecay = (float) sweepTime.getValue();
    p.portamentoTime = (float) glide.getValue();
    p.attack = (float) amp[0].getValue();
    p.decay = (float) amp[1].getValue();
    p.sustain = (float) amp[2].getValue();
    p.release = (float) amp[3].getValue();
    p.filterCutoff = (float) cutoff.getValue();
    p.filterResonance = (float) resonance.getValue();
    p.drive = (float) drive.getValue();
    p.velSensitivity = (float) velocity.getValue();
    e->phaseRetrigger = retrigger.getToggleState();
    p.phaseOffset = (float) phase.getValue();
    // The fader works in decibels and the engine in linear gain; the default of -1.9382 becomes
    // about 0.8.
    p.volume = linearFromDb (output.getSlider().getValue());
    e->filterBypass = switches[0].off;
    e->ampEnvBypass = switches[2].off;
    Virodad::refreshSectionSwitches (switches);
    updateDisplays();
    // The engine already has the new values at this point; only the report waits for the end of a
    // drag. A change outside a drag is reported straight away.
    if (dragInProgress)
        changedDuringDrag = true;
    else
        notifyParametersChanged();
}

void SubPanel::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // Set until the function returns, then put back to its earlier value, so the control changes
    // below do not come back through pushToEngine.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    waveform.setWaveform (e->waveform);
    const auto& p = e->base;
    const std::pair<MappedKnob*, float> values[] = {
        {&sweep, p.pitchEnvAmount}, {&sweepTime, p.pitchEnvDecay}, {&glide, p.portamentoTime}, {&amp[0], p.attack},
        {&amp[1], p.decay},         {&amp[2], p.sustain},          {&amp[3], p.release},      {&cutoff, p.filterCutoff},
        {&resonance, p.filterResonance}, {&drive, p.drive},        {&velocity, p.velSensitivity}, {&phase, p.phaseOffset}};
    for (auto [knob, value] : values)
        PanelControls::showEngineValue (*knob, value);
    retrigger.setToggleState (e->phaseRetrigger, juce::dontSendNotification);
    // The reverse of linearFromDb. A gain of 1.0e-5 is -100 dB, so anything at or below it, zero
    // included, shows as -100 without taking a logarithm of zero.
    PanelControls::showFaderDb (output, p.volume > 1.0e-5f ? 20.0 * std::log10 ((double) p.volume) : -100.0);
    presetBar.syncSelectionToState (e->presetName.get());
    Virodad::sectionSwitchSet (switches, 0, e->filterBypass);
    Virodad::sectionSwitchSet (switches, 2, e->ampEnvBypass);
    Virodad::refreshSectionSwitches (switches);
    updateDisplays();
}

// Reads effective values, so the curves show what modulation makes of the knobs and not only where
// they were set.
void SubPanel::updateDisplays()
{
    envelopeDisplay.setValues ((float) amp[0].getEffectiveValue(), (float) amp[1].getEffectiveValue(),
                               (float) amp[2].getEffectiveValue(), (float) amp[3].getEffectiveValue(), false);
    filterDisplay.setValues ((float) cutoff.getEffectiveValue(), (float) resonance.getEffectiveValue(),
                             SynthFilterVisualizer::lowPass);
}

void SubPanel::onEngineBound (SubEngine* engine)
{
    // The timer is started again with each engine that is bound. Without an engine,
    // refreshFromEngine returns early and the controls keep what they show.
    if (engine != nullptr)
        startTimerHz (25);
    refreshFromEngine();
    if (engine != nullptr)
    {
        const auto name = engine->presetName.get();
        // An engine without a preset name is shown as Init. This follows the refresh, which hands
        // the bar the raw name, so the fallback has the last word.
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
}

// Picks up waveform and knob changes that did not come from this panel, then redraws the displays
// from the result.
void SubPanel::onEngineTick (SubEngine& engine)
{
    waveform.setWaveform (engine.waveform);
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
    updateDisplays();
}

void SubPanel::onMutedChanged (bool muted)
{
    Virodad::ThemedControls::setMutedLook (retrigger, muted);
}

void SubPanel::openWaveformPicker()
{
    auto popup = std::make_unique<SubWaveformPickerPopup>();
    popup->selected = waveform.getWaveform();
    // The call-out stays open after this function returns and may outlast the panel, so the pick
    // goes through a weak reference.
    juce::WeakReference<SubPanel> self (this);
    popup->onPick = [self] (int index) {
        auto* panel = self.get();
        if (panel == nullptr)
            return;
        // Waveform indices run from 0 to 4. Choosing the current one ends below without an edit or
        // a report.
        index = juce::jlimit (0, 4, index);
        if (index == panel->waveform.getWaveform())
            return;
        panel->waveform.setWaveform (index);
        // Runs the same callback as the control's own changes, which writes the engine and reports
        // the edit.
        if (panel->waveform.onChange)
            panel->waveform.onChange();
    };
    // The call-out takes over the popup. With no parent component its target area is in screen
    // coordinates, hence getScreenBounds.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), waveform.getScreenBounds(), nullptr);
    box.setLookAndFeel (&SubWaveformCallOutLF::instance());
}

void SubPanel::resized()
{
    using MappedControlHelpers::layoutLabelledControlCentred;
    auto area = getLocalBounds().reduced (8);
    presetBar.setBounds (area.removeFromTop (juce::jmin (22, area.getHeight())));
    area.removeFromTop (juce::jmin (10, area.getHeight()));

    auto column = area.removeFromRight (juce::jmin (14, area.getWidth()));
    output.setBounds (column.withTrimmedBottom (juce::jmin (14, column.getHeight())));
    // The 30 pixel caption is centred on a 14 pixel column and so reaches 8 pixels past it on both
    // sides, into the outer margin and the gap beside the fader.
    outputCaption.setBounds (column.getCentreX() - 15, column.getBottom() - 14, 30, 14);
    area.removeFromRight (juce::jmin (10, area.getWidth()));

    juce::Rectangle<int> right;
    // 184 is the right column's 176 plus a gap of 8. In a narrower panel the right rectangle keeps
    // zero width, so the filter and envelope controls take no room and the left column gets it
    // all.
    if (area.getWidth() >= 184)
    {
        right = area.removeFromRight (176);
        area.removeFromRight (8);
    }
    auto left = area;
    right.setY (left.getY());
    right.setHeight (left.getHeight());

    auto take = [] (juce::Rectangle<int>& r, int h) { return r.removeFromTop (juce::jmin (h, r.getHeight())); };
    auto skip = [] (juce::Rectangle<int>& r, int h) { r.removeFromTop (juce::jmin (h, r.getHeight())); };

    // The right column (filter, then envelope) is the taller one; a low rack
    // slot takes its shortfall from the gaps, then the displays, then the knob
    // rows, and the left column keeps the same rows so the sections line up.
    namespace Fit = Virodad::ColumnFit;
    // The entries run from the top down: title, gap, display, gap and knob row, a section gap,
    // then the same five again. The full sizes add up to 247 pixels; the initial height of 300
    // leaves 252 after margins and preset bar, so nothing shrinks there.
    const auto sizes = Fit::fit ({{11, 11, Fit::fixedStage}, {5, 1, Fit::gapStage}, {55, 18, Fit::displayStage},
                                  {6, 2, Fit::gapStage}, {40, 30, Fit::rowStage}, {13, 3, Fit::gapStage},
                                  {11, 11, Fit::fixedStage}, {5, 1, Fit::gapStage}, {55, 18, Fit::displayStage},
                                  {6, 2, Fit::gapStage}, {40, 30, Fit::rowStage}},
                                 right.isEmpty() ? left.getHeight() : right.getHeight());
    const int titleGap = sizes[1], display = sizes[2], displayGap = sizes[3], row = sizes[4], sectionGap = sizes[5];
    // Ten pixels of each row go to the caption. A full row of 40 gives a 30 pixel knob, a row
    // squeezed to 30 gives 20.
    const int knob = juce::jmin (30, row - 10);
    auto cell = [&] (juce::Rectangle<int>& r, int w, juce::Component& k, juce::Component& caption) {
        layoutLabelledControlCentred (r.removeFromLeft (juce::jmin (w, r.getWidth())), k, caption, knob, 10, 0);
    };

    // Left and right are consumed in step with equal heights, which is what lines the sections up;
    // a change to one column's takes or skips needs its match in the other.
    oscillatorCaption.setBounds (take (left, 11));
    filterTitle.setBounds (take (right, 11));
    skip (left, titleGap);
    skip (right, titleGap);
    waveform.setBounds (take (left, display));
    filterDisplay.setBounds (take (right, display));
    skip (left, displayGap);
    skip (right, displayGap);
    auto oscRow = take (left, row);
    const int third = oscRow.getWidth() / 3;
    cell (oscRow, third, sweep, sweepCaption);
    cell (oscRow, third, sweepTime, sweepTimeCaption);
    // The last cell takes the remaining width, so the division loses no pixels: a row of 100
    // splits into 33, 33 and 34.
    cell (oscRow, oscRow.getWidth(), glide, glideCaption);
    auto filterRow = take (right, row);
    // Two cells of 58 leave 60 of the column's 176 for the drive.
    cell (filterRow, 58, cutoff, cutoffCaption);
    cell (filterRow, 58, resonance, resonanceCaption);
    cell (filterRow, filterRow.getWidth(), drive, driveCaption);
    skip (left, sectionGap);
    skip (right, sectionGap);
    voiceCaption.setBounds (take (left, 11));
    envelopeTitle.setBounds (take (right, 11));
    // From here the columns part: the left has no display in this section, so its knob row starts
    // level with the top of the envelope display.
    skip (left, sizes[7]);
    skip (right, sizes[7]);
    envelopeDisplay.setBounds (take (right, sizes[8]));
    skip (right, sizes[9]);
    auto ampRow = take (right, sizes[10]);
    // Four cells of 44 fill the 176 pixels, and the last takes whatever is left.
    for (size_t k = 0; k < 4; ++k)
        cell (ampRow, k == 3 ? ampRow.getWidth() : 44, amp[k], ampCaptions[k]);
    auto voiceRow = take (left, sizes[10]);
    const int w = voiceRow.getWidth();
    // The switch keeps 60 pixels in the middle and the two knobs share the rest: a row of 200
    // gives 70, 60 and 70.
    cell (voiceRow, juce::jmin (w, (w - 60) / 2), velocity, velocityCaption);
    const auto switchCell = voiceRow.removeFromLeft (juce::jmin (60, voiceRow.getWidth()));
    retrigger.setBounds (switchCell.withSizeKeepingCentre (juce::jmin (56, switchCell.getWidth()), 20));
    cell (voiceRow, voiceRow.getWidth(), phase, phaseCaption);
}

void SubPanel::selectInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    // Asks for the Init preset at most once per panel, and only for an engine whose preset name is
    // empty, so a named state is left alone.
    if (e == nullptr || initPresetRequested || !e->presetName.get().isEmpty())
        return;
    // Set before the selection, so a call that comes back here during the load does not ask again.
    initPresetRequested = true;
    presetBar.selectPresetByName ("Init");
}

void SubPanel::seedFactoryPresets()
{
    if (getInternalEffectPresetFolder ("sub").exists())
        return; // no engine is made when there is nothing to write
    // A freshly built engine supplies the Init preset, so the preset follows the engine's own
    // defaults and they need not be listed here.
    SubEngine defaults;
    Virodad::installFactoryPresets ("sub", {{{"Init", Virodad::initPresetFromState (defaults.getState())}},
                                          {},
                                          Virodad::FactorySeedGuard::deviceFolder});
}
