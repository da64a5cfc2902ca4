/*
 * Builds the water panel's controls and keeps them in step with the bound engine in both
 * directions. Knob, fader and section-switch edits go through pushParametersToEngine, which writes
 * that whole group at once; the drop mode, colour scheme, rate and toggle buttons each store their
 * own engine value. refreshFromEngine carries values the other way, and the shared refreshing flag
 * keeps that from being taken for an edit. Binding an engine must fill the controls before the 30
 * Hz tick starts; the tick then drives the picture, the hint, the Clear button, the section
 * displays and the ring waveform.
 */
#include "instrumentpanels/water/WaterInstrumentComponent.h"

#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/UiFrameClock.h"

#include <cmath>

namespace
{
constexpr juce::uint32 filterEnvColour = 0xffff66aa;
}

WaterInstrumentComponent::WaterInstrumentComponent()
{
    // Uses the initial colourSchemeCopy of 1, which matches the scheme id that setupControls
    // selects without sending a notification.
    rebuildColourTable();
    setupControls();
    setupSections();
    addAndMakeVisible (preview);
    // Kept last because a size change runs resized(), so the controls and sections it lays out are
    // already set up and added.
    setSize (panelWidth, 300);
}

// The two envelope displays are declared before their knobs, so the knobs are destroyed first.
// Detaching here keeps the displays from holding pointers to sliders that are already gone.
WaterInstrumentComponent::~WaterInstrumentComponent()
{
    stopTimer();
    filterEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
    ampEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
}

void WaterInstrumentComponent::setupControls()
{
    dropMode.addItem ("Manual", 1);
    dropMode.addItem ("Random", 2);
    dropMode.addItem ("Random L/R", 3);
    dropMode.setSelectedId (3, juce::dontSendNotification);
    dropMode.setTooltip ("How drops are triggered - by hand, or scattered automatically.");
    dropMode.onChange = [this] {
        // The copy and the visibility of the rate slider follow the choice even with no engine
        // bound; just the store and the report need one.
        dropModeCopy = dropMode.getSelectedId();
        showRateForMode (dropModeCopy);
        // The engine is looked up at the moment of use because the panel can be unbound or bound
        // anew after this handler was installed. While refreshing is set, the value came from the
        // engine and must be neither written back nor reported as an edit.
        if (auto* e = liveEngine(); e != nullptr && !refreshing)
        {
            e->dropMode.store (dropModeCopy);
            report();
        }
    };
    colourScheme.addItem ("Primary color", 1);
    colourScheme.addItem ("Realistic", 2);
    colourScheme.setSelectedId (1, juce::dontSendNotification);
    colourScheme.setTooltip ("Water visualiser colour scheme");
    colourScheme.onChange = [this] {
        colourSchemeCopy = colourScheme.getSelectedId();
        // The table has to be rebuilt before the picture, which is coloured from it. Rendering
        // here rather than waiting for the tick also recolours a muted panel, whose tick returns
        // before it reaches renderWaterImage.
        rebuildColourTable();
        renderWaterImage();
        repaint();
        if (auto* e = liveEngine(); e != nullptr && !refreshing)
        {
            e->colourScheme.store (colourSchemeCopy);
            report();
        }
    };
    rate.setSliderStyle (juce::Slider::LinearHorizontal);
    rate.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    rate.setRange (0.1, 10.0);
    // The skew is worked out from the current range, so setRange comes first. Half travel then
    // reads 1.0, where a linear slider from 0.1 to 10 would read 5.05, leaving more travel for
    // slow rates.
    rate.setSkewFactorFromMidPoint (1.0);
    rate.setValue (1.0, juce::dontSendNotification);
    rate.setTooltip ("How often drops fall while they are being scattered automatically.");
    rate.onValueChange = [this] {
        if (auto* e = liveEngine(); e != nullptr && !refreshing)
        {
            e->randomRate.store ((float) rate.getValue());
            report();
        }
    };
    MappedControlHelpers::styleSmallLabel (rateLabel, "Rate", juce::Colours::transparentBlack, 11.0f, false);
    for (auto* c : std::initializer_list<juce::Component*> {&dropMode, &colourScheme, &rate, &rateLabel})
        addAndMakeVisible (*c);

    // Pairs a button with the engine flag it drives through a pointer to member, so one loop can
    // wire them all without tying a handler to a particular engine. A new toggle needs a row here
    // and a matching line in refreshFromEngine.
    const struct
    {
        Virodad::ThemedControls::ToggleButton* button;
        std::atomic<bool> WaterInstrumentEngine::*flag;
        const char* tooltip;
    } toggles[] = {{&hq, &WaterInstrumentEngine::upsample, "High quality: 2x oversampling - reduces aliasing at the cost of CPU"},
                   {&fastToggle, &WaterInstrumentEngine::fast,
                    "Fast mode - doubles the water simulation rate for more high-frequency content (more CPU)"},
                   {&noteDrop, &WaterInstrumentEngine::noteToPos, "MIDI note number maps to drop X position on the grid"}};
    for (const auto& t : toggles)
    {
        Virodad::ThemedControls::setupInstrumentToggle (*t.button, t.button->getButtonText());
        t.button->setTooltip (t.tooltip);
        // The row is captured by value because the table is local to this method; a reference
        // would dangle by the time of the first click.
        t.button->onClick = [this, t] {
            if (auto* e = liveEngine(); e != nullptr && !refreshing)
            {
                (e->*t.flag).store (t.button->getToggleState());
                report();
            }
        };
        addAndMakeVisible (*t.button);
    }
    clear.setTooltip ("Clear all drawn walls from the water grid");
    // Starts disabled; onEngineTick enables it once the copied wall data holds a non-zero cell.
    clear.setEnabled (false);
    // This is a request to the surface, not a parameter edit, so nothing is reported. The button
    // goes grey at once, and later ticks set it again from the walls they find.
    clear.onClick = [this] {
        if (auto* e = liveEngine())
            e->getSurface().requestClearWalls();
        clear.setEnabled (false);
    };
    addAndMakeVisible (clear);

    // One row describes a knob with its label. midPoint is the value at half travel and has to lie
    // inside the range; 0 means the knob stays linear. A new knob also needs a line in both
    // pushParametersToEngine and refreshFromEngine, or it will not reach the engine or will not
    // show its value.
    struct KnobSetup
    {
        MappedKnob* knob;
        const char* name;
        double minimum, maximum, value, midPoint;
        const char* suffix;
        const char* id;
        juce::Label* label;
        const char* labelText;
        const char* tooltip;
    };
    const KnobSetup knobSetups[] = {
        {&tone, "Tone", 0, 1, 0.55, 0, "", "tone", &toneLabel, "Tone",
         "Tone - darkens or brightens the water body without touching the filter."},
        {&drive, "Drive", 0.5, 5, 1, 1.5, "", "drive", &driveLabel, "Drive",
         "Drive - pushes the resonator harder, from a gentle ripple to a splashy roar."},
        {&voices, "Voices", 1, 8, 1, 0, "", "", &voicesLabel, "Voices",
         "How many droplet voices stack per note. More voices sound fuller and cost more CPU."},
        {&spread, "Spread", 0, 50, 0, 0, " ct", "unisonSpread", &spreadLabel, "Spread",
         "Detunes the stacked voices against each other, in cents, for a wider sound."},
        {&stereo, "Stereo", 0, 1, 0.3, 0, "", "stereo", &stereoLabel, "Stereo",
         "How far the voices are spread across the stereo image."},
        {&feedback, "Feedback", 0, 0.8, 0, 0, "", "feedback", &feedbackLabel, "Feedback",
         "Feeds the output back in, so the water rings on longer. High settings can run away."},
        {&cutoff, "Filter Cutoff", 20, 20000, 20000, 1000, " Hz", "filterCutoff", &cutoffLabel, "Cutoff",
         "Filter cutoff - frequencies above this point are progressively removed."},
        {&resonance, "Filter Resonance", 0, 1, 0, 0.15, "%", "filterResonance", &resonanceLabel, "Res",
         "Resonance - emphasises the frequencies right at the cutoff."},
        {&filterEnv[0], "Filter Env Attack", 0.001, 5, 0.01, 0.1, " s", "filterAttack", &filterEnvLabels[0], "Atk",
         "Filter attack - how long the cutoff takes to sweep up to its peak."},
        {&filterEnv[1], "Filter Env Decay", 0.001, 5, 0.3, 0.2, " s", "filterDecay", &filterEnvLabels[1], "Dec",
         "Filter decay - how long the cutoff takes to fall to the sustain level."},
        {&filterEnv[2], "Filter Env Sustain", 0, 1, 0.5, 0, "%", "filterSustain", &filterEnvLabels[2], "Sus",
         "Filter sustain - the cutoff level held for as long as a key is down."},
        {&filterEnv[3], "Filter Env Release", 0.001, 10, 0.3, 0.3, " s", "filterRelease", &filterEnvLabels[3], "Rel",
         "Filter release - how long the cutoff takes to fall back once a key is let go."},
        {&filterEnv[4], "Filter Env Amount", -1, 1, 1, 0, "%", "filterEnvAmount", &filterEnvLabels[4], "Amt",
         "How far the filter envelope moves the cutoff. Negative values sweep downwards."},
        {&ampEnv[0], "Amp Attack", 0.001, 5, 0.01, 0.1, " s", "attackTime", &ampEnvLabels[0], "Atk",
         "Attack - how long a note takes to reach full volume."},
        {&ampEnv[1], "Amp Decay", 0.001, 5, 0.3, 0.2, " s", "decayTime", &ampEnvLabels[1], "Dec",
         "Decay - how long a note takes to fall from full volume to the sustain level."},
        {&ampEnv[2], "Amp Sustain", 0, 1, 0.7, 0, "%", "sustainLevel", &ampEnvLabels[2], "Sus",
         "Sustain - the volume held for as long as a key is down."},
        {&ampEnv[3], "Amp Release", 0.001, 10, 0.3, 0.3, " s", "releaseTime", &ampEnvLabels[3], "Rel",
         "Release - how long a note takes to fade out once a key is let go."}};
    for (const auto& s : knobSetups)
    {
        setupKnob (*s.knob, s.name, s.minimum, s.maximum, s.value, s.tooltip);
        // Cutoff runs from 20 to 20000 with a midpoint of 1000, so half travel gives 1000 Hz
        // instead of the 10010 Hz of a linear knob. Rows with 0 skip the call.
        if (s.midPoint > 0.0)
            s.knob->setSkewFactorFromMidPoint (s.midPoint);
        s.knob->setTextValueSuffix (s.suffix);
        s.knob->parameterId = s.id;
        MappedControlHelpers::styleSmallLabel (*s.label, s.labelText, juce::Colours::transparentBlack, 9.0f, false);
        addAndMakeVisible (*s.label);
    }
    // setupKnob takes no step size, so the whole-number interval is set after the loop.
    // updateSpreadEnablement relies on it: its two tests agree only when there is no value between
    // 1 and 2.
    voices.setRange (1.0, 8.0, 1.0);
    cutoff.setTooltip ("Filter cutoff. The filter envelope, the mod wheel (CC1) and aftertouch all open the filter "
                       "from here.");

    PanelControls::setupOutputFader (volume, 0.0, "Output level of the instrument.");
    volume.getSlider().parameterId = "volume";
    volume.onValueChange = [this] (float) { pushParametersToEngine(); };
    addAndMakeVisible (volume);
    MappedControlHelpers::styleSmallLabel (volumeLabel, "Vol", juce::Colours::transparentBlack, 11.0f, false);
    volumeLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (volumeLabel);
    updateSpreadEnablement();
}

// Ties the section titles, their switches and their controls together. The index is a contract
// shared with pushParametersToEngine and refreshFromEngine: 0 is the filter, 1 the filter
// envelope, 2 the amp envelope. Changing the order in one place would make a title bypass the
// wrong section.
void WaterInstrumentComponent::setupSections()
{
    using namespace Virodad;
    filterDisplay.title.title = "FILTER";
    filterEnvDisplay.title.title = "FILTER ENV";
    ampEnvDisplay.title.title = "AMP ENV";
    filterEnvDisplay.followsTheme = false;
    filterEnvDisplay.colour = juce::Colour (filterEnvColour);
    filterDisplay.title.switchTooltip
        = "Click to switch the filter out of the voice. The filter envelope then has nothing left to move.";
    filterEnvDisplay.title.switchTooltip = "Click to stop the filter envelope moving the cutoff. The filter itself keeps working.";
    ampEnvDisplay.title.switchTooltip = "Click to switch the amp envelope out. Notes then sound at full level for as "
                                        "long as a key is held, like an organ.";
    filterDisplay.title.switchable = filterEnvDisplay.title.switchable = ampEnvDisplay.title.switchable = true;
    // The switch table changes first, because pushParametersToEngine reads the off states from it.
    // A click on FILTER ENV, for example, toggles index 1, and the push stores switches[1].off in
    // filterEnvBypass.
    auto toggle = [this] (int index) {
        sectionSwitchToggle (switches, index);
        pushParametersToEngine();
    };
    filterDisplay.title.onClick = [toggle] { toggle (0); };
    filterEnvDisplay.title.onClick = [toggle] { toggle (1); };
    ampEnvDisplay.title.onClick = [toggle] { toggle (2); };
    for (auto* d : std::initializer_list<juce::Component*> {&filterDisplay, &filterEnvDisplay, &ampEnvDisplay})
        addAndMakeVisible (*d);
    sectionSwitchBind (switches, 0, &filterDisplay, &filterDisplay.title);
    sectionSwitchAddControl (switches, 0, &cutoff, &cutoffLabel);
    sectionSwitchAddControl (switches, 0, &resonance, &resonanceLabel);
    sectionSwitchBind (switches, 1, &filterEnvDisplay, &filterEnvDisplay.title);
    // Covers all five knobs, so the amount belongs to the switched section too, although only the
    // first four are attached to the envelope display below.
    for (size_t k = 0; k < filterEnv.size(); ++k)
        sectionSwitchAddControl (switches, 1, &filterEnv[k], &filterEnvLabels[k]);
    sectionSwitchBind (switches, 2, &ampEnvDisplay, &ampEnvDisplay.title);
    for (size_t k = 0; k < ampEnv.size(); ++k)
        sectionSwitchAddControl (switches, 2, &ampEnv[k], &ampEnvLabels[k]);
    refreshSectionSwitches (switches);
    filterEnvDisplay.attachSliders (&filterEnv[0], &filterEnv[1], &filterEnv[2], &filterEnv[3]);
    ampEnvDisplay.attachSliders (&ampEnv[0], &ampEnv[1], &ampEnv[2], &ampEnv[3]);
}

void WaterInstrumentComponent::setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum,
                                          double defaultValue, const juce::String& tooltip)
{
    addAndMakeVisible (knob);
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue, tooltip);
    // A move of one knob pushes the whole set. The handlers are installed after setupRotaryKnob,
    // so the default value it is given does not run them.
    knob.onValueChange = [this] { pushParametersToEngine(); };
    // Redraws the section displays when the shown position moves, without writing to the engine.
    knob.onDisplayedProportionChange = [this] (float) { updateSectionDisplays(); };
}

void WaterInstrumentComponent::report()
{
    notifyParametersChanged();
}

// One voice has nothing to be detuned against, so at 1 the spread knob is disabled and dimmed to
// 0.4; from 2 upwards it is enabled at full opacity. The stored spread value is left alone.
void WaterInstrumentComponent::updateSpreadEnablement()
{
    const double v = voices.getValue();
    spread.setEnabled (v > 1.0);
    const float alpha = v < 2.0 ? 0.4f : 1.0f;
    spread.setAlpha (alpha);
    spreadLabel.setAlpha (alpha);
}

// Mode 1 is manual and hides the rate; modes 2 and 3 scatter drops and show it.
void WaterInstrumentComponent::showRateForMode (int mode)
{
    rate.setVisible (mode >= 2);
    rateLabel.setVisible (mode >= 2);
}

// Writes every knob, the fader and the section switches from what the controls hold, not just the
// one that moved. Dragging Tone therefore also rewrites Drive, which is why the controls must
// mirror the engine before the user can edit: otherwise the setup defaults would replace its
// values.
void WaterInstrumentComponent::pushParametersToEngine()
{
    auto* e = liveEngine();
    if (e == nullptr || refreshing)
        return;
    auto& p = e->base;
    p.tone = (float) tone.getValue();
    p.drive = (float) drive.getValue();
    // The voice count is an integer on the engine, so the slider's double is rounded rather than
    // truncated; 2.9999 becomes 3, not 2.
    e->unisonVoices.store ((int) std::lround (voices.getValue()));
    p.unisonSpread = (float) spread.getValue();
    p.stereo = (float) stereo.getValue();
    p.feedback = (float) feedback.getValue();
    p.filterCutoff = (float) cutoff.getValue();
    p.filterResonance = (float) resonance.getValue();
    p.filterAttack = (float) filterEnv[0].getValue();
    p.filterDecay = (float) filterEnv[1].getValue();
    p.filterSustain = (float) filterEnv[2].getValue();
    p.filterRelease = (float) filterEnv[3].getValue();
    p.filterEnvAmount = (float) filterEnv[4].getValue();
    p.attackTime = (float) ampEnv[0].getValue();
    p.decayTime = (float) ampEnv[1].getValue();
    p.sustainLevel = (float) ampEnv[2].getValue();
    p.releaseTime = (float) ampEnv[3].getValue();
    // Limits what is stored to -100 to 6 dB: a fader reading of -120 goes in as -100.
    p.volumeDb = (float) juce::jlimit (-100.0, 6.0, volume.getSlider().getValue());
    e->filterBypass.store (switches[0].off);
    e->filterEnvBypass.store (switches[1].off);
    e->ampEnvBypass.store (switches[2].off);
    updateSpreadEnablement();
    Virodad::refreshSectionSwitches (switches);
    // Comes after all the stores, so whoever is told of the change can read the complete set.
    report();
}

// Copies the engine's state into the controls and writes nothing back. With no engine the controls
// keep what they last showed.
void WaterInstrumentComponent::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // Held until the end of the method, so handlers run by the updates below return without
    // storing or reporting. A return added in between would leave the flag set and the panel
    // unable to pass on edits.
    refreshing = true;
    const auto& p = e->base;
    const std::pair<MappedKnob*, float> values[] = {
        {&tone, p.tone},
        {&drive, p.drive},
        {&voices, (float) e->unisonVoices.load()},
        {&spread, p.unisonSpread},
        {&stereo, p.stereo},
        {&feedback, p.feedback},
        {&cutoff, p.filterCutoff},
        {&resonance, p.filterResonance},
        {&filterEnv[0], p.filterAttack},
        {&filterEnv[1], p.filterDecay},
        {&filterEnv[2], p.filterSustain},
        {&filterEnv[3], p.filterRelease},
        {&filterEnv[4], p.filterEnvAmount},
        {&ampEnv[0], p.attackTime},
        {&ampEnv[1], p.decayTime},
        {&ampEnv[2], p.sustainLevel},
        {&ampEnv[3], p.releaseTime}};
    for (const auto& [knob, value] : values)
        PanelControls::showEngineValue (*knob, value);
    hq.setToggleState (e->upsample.load(), juce::dontSendNotification);
    fastToggle.setToggleState (e->fast.load(), juce::dontSendNotification);
    noteDrop.setToggleState (e->noteToPos.load(), juce::dontSendNotification);
    // pushParametersToEngine normally does this but returns early while refreshing, so it is
    // called directly here, as is refreshSectionSwitches below.
    updateSpreadEnablement();
    PanelControls::showFaderDb (volume, p.volumeDb);
    const int mode = e->dropMode.load();
    // Brings a mode outside the list onto a valid item id: 7 shows as 3, 0 or -2 as 1. Only the
    // panel's copy is corrected; the engine keeps its number until the user picks a mode.
    dropModeCopy = mode > 3 ? 3 : (mode <= 0 ? 1 : mode);
    dropMode.setSelectedId (dropModeCopy, juce::dontSendNotification);
    // The selection above sends no notification, so the combo's onChange does not run and the rate
    // slider has to be updated here.
    showRateForMode (dropModeCopy);
    colourSchemeCopy = juce::jlimit (1, 2, e->colourScheme.load());
    colourScheme.setSelectedId (colourSchemeCopy, juce::dontSendNotification);
    rebuildColourTable();
    rate.setValue (e->randomRate.load(), juce::dontSendNotification);
    Virodad::sectionSwitchSet (switches, 0, e->filterBypass.load());
    Virodad::sectionSwitchSet (switches, 1, e->filterEnvBypass.load());
    Virodad::sectionSwitchSet (switches, 2, e->ampEnvBypass.load());
    Virodad::refreshSectionSwitches (switches);
    updateSectionDisplays();
    refreshing = false;
}

// Draws from the effective values, whereas pushParametersToEngine stores getValue(), so the curves
// follow what the knobs currently display. The last flag of an envelope marks a negative amount:
// -0.4 passes true, 0 passes false. The amp envelope has no amount and passes false.
void WaterInstrumentComponent::updateSectionDisplays()
{
    filterDisplay.setValues ((float) cutoff.getEffectiveValue(), (float) resonance.getEffectiveValue(),
                             SynthFilterVisualizer::lowPass);
    filterEnvDisplay.setValues ((float) filterEnv[0].getEffectiveValue(), (float) filterEnv[1].getEffectiveValue(),
                                (float) filterEnv[2].getEffectiveValue(), (float) filterEnv[3].getEffectiveValue(),
                                filterEnv[4].getEffectiveValue() < 0.0);
    ampEnvDisplay.setValues ((float) ampEnv[0].getEffectiveValue(), (float) ampEnv[1].getEffectiveValue(),
                             (float) ampEnv[2].getEffectiveValue(), (float) ampEnv[3].getEffectiveValue(), false);
}

void WaterInstrumentComponent::onEngineBound (WaterInstrumentEngine* engine)
{
    if (engine == nullptr)
    {
        // Without an engine there is nothing to poll, so the tick stops until the next bind.
        stopTimer();
        return;
    }
    stereoCopy = engine->base.stereo;
    // Runs before the timer starts, so the first tick meets controls that already show this
    // engine.
    refreshFromEngine();
    startTimerHz (30);
}

void WaterInstrumentComponent::onEngineTick (WaterInstrumentEngine& engine)
{
    // Taken even while muted, so a stereo change made in that time still differs from shownStereo
    // afterwards and repaints the markers.
    stereoCopy = engine.base.stereo;
    if (isMuted())
        return;
    ++tickCounter;
    // Thins the 30 Hz tick: a divider of 3 lets ticks 3, 6 and 9 through, about 10 passes a
    // second. jmax keeps a divider of 0 from causing a division by zero.
    if (tickCounter % juce::jmax (1, Virodad::animationDivider.load (std::memory_order_relaxed)) != 0)
        return;
    bool changed = false;
    // The decrement stands last in the condition, so the countdown runs only while the panel is on
    // screen. It counts passes, not time: 75 of them last 2.5 seconds at divider 1 and 7.5 seconds
    // at divider 3.
    if (hintVisible && isShowing() && --hintCountdown <= 0)
    {
        hintVisible = false;
        changed = true;
    }
    // The call stands left of the || so that it runs on each pass. The other way round, the pass
    // that hides the hint would skip the render.
    changed = renderWaterImage() || changed;
    updateSectionDisplays();
    // A single non-zero cell is enough, so the scan stops at the first one.
    bool anyWall = false;
    for (auto w : wallsCopy)
        if (w != 0)
        {
            anyWall = true;
            break;
        }
    if (clear.isEnabled() != anyWall)
        clear.setEnabled (anyWall);
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
    // The ring is compared only after a successful read that brought data, so a failed or empty
    // read leaves the last waveform standing. An unchanged ring causes no repaint.
    if (readWaterSnapshotFloats (engine, ringCopy, engine.getSurface().snapshotSlotA().ring,
                                 engine.getSurface().snapshotSlotB().ring)
        && !ringCopy.empty() && ringCopy != preview.values)
    {
        preview.values = ringCopy;
        preview.repaint();
    }
    // Repaints only the water area, and only when the picture, the hint or the stereo value
    // changed. shownStereo starts at -1, below the knob's range of 0 to 1, so the first pass
    // paints the markers.
    if (changed || stereoCopy != shownStereo)
    {
        shownStereo = stereoCopy;
        repaint (waterArea);
    }
}
