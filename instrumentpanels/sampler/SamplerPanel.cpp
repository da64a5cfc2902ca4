/*
 * Builds and runs the sampler's editor, keeping its controls and the bound engine in step. A user
 * edit goes through pushToEngine, which writes the controls to the engine as one block, while
 * refreshFromEngine copies the other way with the refreshing flag set so that nothing is pushed
 * back. Sample gain, root note and the processing switches bypass that block and write to the
 * engine directly. The tick handles what changes by itself: theme, waveform overview, modulated
 * knobs and playhead. Callbacks that may arrive late hold a weak reference to the panel and check
 * it before use.
 */
#include "instrumentpanels/sampler/SamplerPanel.h"

#include "effects/NonstandardCondition.h"
#include "instrumentpanels/common/ColumnFit.h"
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/NoteSelector.h"

#include <cmath>

namespace
{
// pushToEngine turns this back into a linear master level of 0.8.
constexpr float defaultOutputDb = -1.9382f; // 20 log10 (0.8)


// Shows an engine value without firing onChange, so a refresh does not count as an edit. Ids are
// the engine's number plus one, because a ComboBox uses id 0 for "nothing selected".
void setCombo (juce::ComboBox& combo, int id)
{
    if (combo.getSelectedId() != id)
        combo.setSelectedId (id, juce::dontSendNotification);
}
} // namespace

SamplerPanel::SamplerPanel()
    : naming ([this] {
          // Without a live engine the button keeps its present text.
          if (auto* e = liveEngine())
              rootButton.setButtonText (midiNoteName (e->fixed.rootNote));
      })
{
    const auto& palette = ThemePalette::instance();
    addAndMakeVisible (waveform);
    waveform.onFileDropped = [this] (const juce::File& f) { loadSampleFile (f); };
    waveform.onCloudSampleDropped = [this] (const juce::String& key) { requestCloudSampleLoad (key); };
    waveform.onMarkerMoved = [this] (SamplerWaveformDisplay::Marker m, float p) {
        // The table is indexed by the marker's enum value, so its order has to match
        // SamplerWaveformDisplay::Marker.
        MappedKnob* knobs[] = {&sampleStart, &sampleEnd, &loopStart, &loopEnd};
        // The drag goes through the knob, so its range limits apply and its onValueChange pushes
        // to the engine. Without the notification the marker would move but the engine would not
        // hear of it.
        knobs[(int) m]->setValue (p, juce::sendNotificationSync);
    };
    waveform.onSampleGainChanged = [this] (float g) { setSampleGain (g); };

    Virodad::ThemedControls::setupInstrumentButton (loadButton, "Load...");
    loadButton.setTooltip ("Load an audio file into the sampler.");
    loadButton.onClick = [this] { openFileBrowser(); };
    addAndMakeVisible (loadButton);

    rootCaption.setText ("Root", juce::dontSendNotification);
    rootCaption.setFont (juce::Font (9.0f));
    rootCaption.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
    rootCaption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (rootCaption);
    Virodad::ThemedControls::setupInstrumentButton (rootButton, midiNoteName (60));
    rootButton.setTooltip ("The note at which the sample plays back at its original pitch.");
    rootButton.onClick = [this] { showRootNoteChooser(); };
    addAndMakeVisible (rootButton);

    // Fills a combo with ids counting from 1, in the order of the engine's own numbers, so
    // reordering the items changes what a stored mode means. The first item is selected before
    // onChange is attached, and silently, so building the panel pushes nothing.
    auto combo = [this] (juce::ComboBox& c, juce::StringArray items, const char* tip, std::function<void()> onChange) {
        for (int i = 0; i < items.size(); ++i)
            c.addItem (items[i], i + 1);
        c.setSelectedId (1, juce::dontSendNotification);
        c.setTooltip (tip);
        c.onChange = std::move (onChange);
        addAndMakeVisible (c);
    };
    // These labels take part in the component tree, but resized gives them empty bounds, so they
    // do not show.
    const auto hiddenCaption = [this] (juce::Label& label, const char* text, bool section) {
        label.setText (text, juce::dontSendNotification);
        if (section)
        {
            label.setFont (juce::Font (9.0f, juce::Font::bold));
            label.setJustificationType (juce::Justification::centredLeft);
        }
        addAndMakeVisible (label);
    };
    hiddenCaption (loopCaption, "Loop", false);
    combo (loopMode, {"Off", "Forward", "Backward", "Pingpong"}, "How the sample repeats while a key is held.", [this] {
        // The engine gets the mode first; updateLoopControls then enables or dims the loop knobs
        // and redraws the markers to suit.
        pushToEngine();
        updateLoopControls();
    });
    hiddenCaption (playbackCaption, "PLAYBACK", true);
    hiddenCaption (filterCaption, "FILTER", true);
    combo (filterMode, {"Off", "LP", "HP", "BP", "Notch"}, "Which kind of filter the cutoff and resonance drive.", [this] {
        // Pushing sends the new mode, updateDisplays redraws the response for it, and
        // updateSectionSwitches lights or dims the section, since choosing "Off" here is the same
        // as switching the section off.
        pushToEngine();
        updateDisplays();
        updateSectionSwitches();
    });
    hiddenCaption (velocityCaption, "VELOCITY", true);
    hiddenCaption (curveCaption, "Curve", false);
    combo (velocityCurve, {"Linear", "Expo", "Log"}, "How playing harder maps to loudness.", [this] {
        pushToEngine();
        // The id less one is the number curveAt expects: "Expo" has id 2 and gives 1, the squared
        // curve; "Log" gives 2, the square root.
        if (velocityDisplay.curve != velocityCurve.getSelectedId() - 1)
        {
            velocityDisplay.curve = velocityCurve.getSelectedId() - 1;
            velocityDisplay.repaint();
        }
    });

    setupKnob (sampleStart, "Sample Start", 0, 1, 0, "sampleStart", "Start",
               "Where playback begins in the sample - everything before this point is skipped.");
    setupKnob (sampleEnd, "Sample End", 0, 1, 1, "sampleEnd", "End",
               "Where playback stops in the sample - everything after this point is ignored.");
    setupKnob (loopStart, "Loop Start", 0, 1, 0, "loopStart", "Loop Start",
               "Where the loop jumps back to once playback reaches the loop end.");
    setupKnob (loopEnd, "Loop End", 0, 1, 1, "loopEnd", "Loop End",
               "Where playback jumps back to the loop start while a key is held.");

    // Each lambda just sets its flag; setupProcessingToggle adds the reprocessing and the
    // notification. The order of the four boxes must match the tooltips below and the flags array
    // in refreshFromEngine.
    setupProcessingToggle (processing[0], "Normalize", [] (SamplerEngine* e, bool on) { e->fixed.normalizeEnabled = on; });
    setupProcessingToggle (processing[1], "Remove DC", [] (SamplerEngine* e, bool on) { e->fixed.removeDCEnabled = on; });
    setupProcessingToggle (processing[2], "Reverse", [] (SamplerEngine* e, bool on) { e->fixed.reverseEnabled = on; });
    setupProcessingToggle (processing[3], "Polarity", [] (SamplerEngine* e, bool on) { e->fixed.reversePolarity = on; });
    const char* switchTips[] = {"Lift the sample so its loudest peak reaches full scale.",
                                "Recentre the waveform on zero, which recovers headroom lost to a DC offset.",
                                "Play the sample backwards.",
                                "Flip the waveform upside down. Inaudible on its own - it matters when layering against another copy."};
    for (size_t i = 0; i < processing.size(); ++i)
        processing[i].setTooltip (switchTips[i]);

    ampDisplay.title.title = "AMP ENV";
    filterEnvDisplay.title.title = "FILTER ENV";
    pitchEnvDisplay.title.title = "PITCH ENV";
    filterDisplay.title.title = "FILTER";
    velocityDisplay.caption = "VELOCITY";
    tuneDisplay.caption = "PITCH & VOICE";
    for (juce::Component* c : {(juce::Component*) &ampDisplay, (juce::Component*) &filterEnvDisplay,
                               (juce::Component*) &pitchEnvDisplay, (juce::Component*) &filterDisplay,
                               (juce::Component*) &velocityDisplay, (juce::Component*) &tuneDisplay})
        addAndMakeVisible (c);
    filterDisplay.title.switchTooltip = "Click to switch the filter out of the voice. The filter envelope then has nothing left to move.";
    filterEnvDisplay.title.switchTooltip = "Click to stop the filter envelope moving the cutoff. The filter itself keeps working.";
    ampDisplay.title.switchTooltip = "Click to switch the amp envelope out. Notes then sound at full level for as long as a key is held, like an organ.";
    pitchEnvDisplay.title.switchTooltip = "Click to stop the pitch envelope bending the sample. Pitch bend and the tuning knobs keep working.";
    for (auto* t : {&filterDisplay.title, &filterEnvDisplay.title, &ampDisplay.title, &pitchEnvDisplay.title})
        t->switchable = true;
    // The filter has no bypass flag of its own: it is off when its mode is "Off", so its title
    // changes the combo instead of toggling a record.
    filterDisplay.title.onClick = [this] { toggleFilterSwitch(); };
    // The record must be toggled before the push, because pushToEngine reads the bypass flags from
    // switches. The lambda holds just the panel pointer, so copying it into the three handlers
    // below is fine.
    auto toggleRecord = [this] (int record) {
        Virodad::sectionSwitchToggle (switches, record);
        pushToEngine();
        updateSectionSwitches();
    };
    filterEnvDisplay.title.onClick = [toggleRecord] { toggleRecord (1); };
    ampDisplay.title.onClick = [toggleRecord] { toggleRecord (2); };
    pitchEnvDisplay.title.onClick = [toggleRecord] { toggleRecord (3); };

    auto& a0 = setupKnob (amp[0], "Amp Attack", 0.001, 5, 0.005, "attack", "Atk", "Attack - how long a note takes to reach full volume.");
    auto& a1 = setupKnob (amp[1], "Amp Decay", 0.001, 5, 0.1, "decay", "Dec", "Decay - how long a note takes to fall from full volume to the sustain level.");
    auto& a2 = setupKnob (amp[2], "Amp Sustain", 0, 1, 1, "sustain", "Sus", "Sustain - the volume held for as long as a key is down.");
    auto& a3 = setupKnob (amp[3], "Amp Release", 0.001, 10, 0.3, "release", "Rel", "Release - how long a note takes to fade out once a key is let go.");
    setupKnob (cutoff, "Filter Cutoff", 20, 20000, 20000, "filterCutoff", "Cutoff",
               "Filter cutoff. Mod wheel (CC1) and aftertouch open the cutoff by up to +2 octaves each.");
    // Puts 1000 Hz at the middle of the knob's travel. A linear 20 to 20000 range would have about
    // 10000 Hz there and squeeze the low cutoffs into a sliver.
    cutoff.setSkewFactorFromMidPoint (1000.0);
    cutoff.setTextValueSuffix (" Hz");
    setupKnob (resonance, "Filter Resonance", 0.5, 10, 0.707, "filterQ", "Resonance",
               "Resonance - emphasises the frequencies right at the cutoff.");
    resonance.setSkewFactorFromMidPoint (2.0);
    MappedControlHelpers::setPercentOfRangeReadout (resonance);
    setupKnob (drive, "Filter Drive", 0, 1, 0, "filterDrive", "Drive",
               "Drive - pre-filter saturation so the filter can growl. Interacts with resonance; zero is a clean bypass.");
    drive.setTextValueSuffix ("%");
    drive.setColour (juce::Slider::rotarySliderFillColourId, palette.knob.driveArc);
    const char* envTips[2][5] = {
        {"Filter attack - how long the cutoff takes to sweep up to its peak.",
         "Filter decay - how long the cutoff takes to fall to the sustain level.",
         "Filter sustain - the cutoff level held for as long as a key is down.",
         "Filter release - how long the cutoff takes to fall back once a key is let go.",
         "How far the filter envelope moves the cutoff. Negative values sweep downwards."},
        {"Pitch attack - how long the pitch takes to reach the full envelope amount.",
         "Pitch decay - how long the pitch takes to settle to the sustain level.",
         "Pitch sustain - the pitch offset held for as long as a key is down.",
         "Pitch release - how long the pitch takes to return once a key is let go.",
         "How many semitones the pitch envelope bends the note."}};
    const char* filterIds[] = {"filtEnvAttack", "filtEnvDecay", "filtEnvSustain", "filtEnvRelease", "filtEnvAmt"};
    const char* pitchIds[] = {"pitchEnvAttack", "pitchEnvDecay", "pitchEnvSustain", "pitchEnvRelease", "pitchEnvAmt"};
    const char* envCaptions[2][5] = {{"Atk", "Dec", "Sus", "Rel", "Amt"}, {"Atk", "Dec", "Sus", "Rel", "Semi"}};
    // Set 0 is the filter envelope and set 1 the pitch envelope. The four time and level knobs
    // share their ranges; the fifth differs, with -1 to 1 of cutoff movement for the filter and
    // -24 to 24 semitones for the pitch.
    for (int set = 0; set < 2; ++set)
    {
        auto& knobs = set == 0 ? filterEnv : pitchEnv;
        const juce::String prefix = set == 0 ? "Filter Env " : "Pitch Env ";
        setupKnob (knobs[0], prefix + "Attack", 0.001, 5, 0.005, set == 0 ? filterIds[0] : pitchIds[0], envCaptions[set][0], envTips[set][0]);
        setupKnob (knobs[1], prefix + "Decay", 0.001, 5, 0.2, set == 0 ? filterIds[1] : pitchIds[1], envCaptions[set][1], envTips[set][1]);
        setupKnob (knobs[2], prefix + "Sustain", 0, 1, 0, set == 0 ? filterIds[2] : pitchIds[2], envCaptions[set][2], envTips[set][2]);
        setupKnob (knobs[3], prefix + "Release", 0.001, 10, 0.3, set == 0 ? filterIds[3] : pitchIds[3], envCaptions[set][3], envTips[set][3]);
        if (set == 0)
        {
            setupKnob (knobs[4], "Filter Env Amount", -1, 1, 0, filterIds[4], envCaptions[0][4], envTips[0][4]);
            knobs[4].setTextValueSuffix ("%");
        }
        else
            setupKnob (knobs[4], "Pitch Env Semitones", -24, 24, 0, pitchIds[4], envCaptions[1][4], envTips[1][4]);
        // Index 2 is skipped because sustain is a level, not a time. The skew gives short times
        // more of the travel: half a turn is 0.1 s for attack, 0.2 s for decay and 0.3 s for
        // release.
        for (int k : {0, 1, 3})
        {
            knobs[(size_t) k].setSkewFactorFromMidPoint (k == 0 ? 0.1 : k == 1 ? 0.2 : 0.3);
            knobs[(size_t) k].setTextValueSuffix (" s");
        }
        knobs[2].setTextValueSuffix ("%");
    }
    for (int k : {0, 1, 3})
    {
        amp[(size_t) k].setSkewFactorFromMidPoint (k == 0 ? 0.1 : k == 1 ? 0.2 : 0.3);
        amp[(size_t) k].setTextValueSuffix (" s");
    }
    amp[2].setTextValueSuffix ("%");
    // The displays are handed pointers to the knobs, and the destructor takes them back before
    // either side is destroyed.
    ampDisplay.attachSliders (&a0, &a1, &a2, &a3);
    filterEnvDisplay.attachSliders (&filterEnv[0], &filterEnv[1], &filterEnv[2], &filterEnv[3]);
    pitchEnvDisplay.attachSliders (&pitchEnv[0], &pitchEnv[1], &pitchEnv[2], &pitchEnv[3]);

    PanelControls::setupOutputFader (output, defaultOutputDb, "Output level of the instrument.");
    output.getSlider().parameterId = "masterLevel";
    // No display on the panel shows the level, so unlike the knobs this needs no updateDisplays.
    output.onValueChange = [this] (float) { pushToEngine(); };
    addAndMakeVisible (output);
    MappedControlHelpers::styleLabel (outputCaption, "Vol", juce::Colours::transparentBlack, 9.0f, false);
    addAndMakeVisible (outputCaption);

    setupKnob (velToFilter, "Velocity to Filter", 0, 1, 0, "velToFilter", "Vel->Filter", "How much harder playing opens the filter.");
    setupKnob (velToVolume, "Velocity to Volume", 0, 1, 1, "velToVolume", "Vel->Volume",
               "How much harder playing raises the volume. At zero every note is equally loud.");
    hiddenCaption (pitchVoiceCaption, "PITCH & VOICE", true);
    setupKnob (semitones, "Semitones", -24, 24, 0, "tuneSemitones", "Semitone", "Transposes the sample in whole semitones.");
    setupKnob (cents, "Fine Tune (cents)", -100, 100, 0, "tuneCents", "Finetune", "Fine tuning in cents, for nudging the sample into tune.");
    setupKnob (bendRange, "Pitch Bend Range", 0, 24, 2, "pbRange", "PitchBend",
               "How many semitones a fully deflected pitch-bend wheel moves the note.");

    // Records: 0 filter (follows its mode), 1 filter envelope, 2 amplitude, 3 pitch envelope.
    Virodad::sectionSwitchBind (switches, 0, &filterDisplay, &filterDisplay.title);
    // setupKnob must already have run for a knob named here, since that is what fills captionOf.
    Virodad::sectionSwitchAddControl (switches, 0, &cutoff, captionOf[&cutoff]);
    Virodad::sectionSwitchAddControl (switches, 0, &resonance, captionOf[&resonance]);
    Virodad::sectionSwitchBind (switches, 1, &filterEnvDisplay, &filterEnvDisplay.title);
    for (auto& k : filterEnv)
        Virodad::sectionSwitchAddControl (switches, 1, &k, captionOf[&k]);
    Virodad::sectionSwitchBind (switches, 2, &ampDisplay, &ampDisplay.title);
    for (auto& k : amp)
        Virodad::sectionSwitchAddControl (switches, 2, &k, captionOf[&k]);
    Virodad::sectionSwitchBind (switches, 3, &pitchEnvDisplay, &pitchEnvDisplay.title);
    for (auto& k : pitchEnv)
        Virodad::sectionSwitchAddControl (switches, 3, &k, captionOf[&k]);
    // These need the finished set of knobs, combos and records: they read them to give the panel
    // its first consistent look before any engine is bound.
    applyThemeAccent();
    updateDisplays();
    updateLoopControls();
    updateSectionSwitches();
    setSize (panelWidth, 300);
    startTimerHz (30);
}

// The displays and the knobs are both members, so one group is destroyed while the other still
// exists. Stopping the timer and detaching the sliders first means that neither a tick nor a
// display can reach a knob that has gone.
SamplerPanel::~SamplerPanel()
{
    stopTimer();
    ampDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
    filterEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
    pitchEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
}

// Styles one processing checkbox and wires its click. The caller's function says which engine flag
// the box stands for; everything that must follow a change of flag is shared here.
void SamplerPanel::setupProcessingToggle (Virodad::ThemedControls::Checkbox& box, const juce::String& text,
                                          std::function<void (SamplerEngine*, bool)> apply)
{
    const auto& palette = ThemePalette::instance();
    box.setButtonText (text);
    box.setColour (juce::ToggleButton::textColourId, juce::Colours::white.withAlpha (0.6f));
    box.setColour (juce::ToggleButton::tickColourId, palette.accent.primary);
    box.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff555566));
    // The box is captured by reference, which holds because the handler is stored in the box
    // itself. Without a live engine a click changes just the tick, and the next refreshFromEngine
    // puts it right.
    box.onClick = [this, &box, apply = std::move (apply)] {
        auto* e = liveEngine();
        if (e == nullptr)
            return;
        apply (e, box.getToggleState());
        // Runs after the flag is written, so the reprocessing sees the new setting.
        e->reprocessLayer (e->activeLayerIndex);
        // The outline may have changed, so the next tick with a laid-out waveform fetches it
        // again.
        overviewDirty = true;
        notifyParametersChanged();
    };
    addAndMakeVisible (box);
}

// Prepares a knob, makes its caption and returns the same knob. The id is stored as parameterId,
// and the caption can be found later through captionOf, which resized and the section records rely
// on.
MappedKnob& SamplerPanel::setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum,
                                     double defaultValue, const juce::String& id, const juce::String& caption,
                                     const juce::String& tooltip)
{
    addAndMakeVisible (knob);
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue, tooltip);
    knob.parameterId = id;
    // Attached after setupRotaryKnob has set the range and default, so that setup cannot reach
    // pushToEngine while other controls are still unbuilt.
    knob.onValueChange = [this] {
        pushToEngine();
        updateDisplays();
    };
    // Modulation moves only what the displays show.
    knob.onDisplayedProportionChange = [this] (float) { updateDisplays(); };
    auto label = std::make_unique<juce::Label>();
    MappedControlHelpers::styleLabel (*label, caption, juce::Colours::transparentBlack, 9.0f, false);
    addAndMakeVisible (*label);
    // captions owns the label and captionOf keeps a plain pointer to it. The pointer stays good
    // when captions grows, because the label itself lives on the heap; it has to be read before
    // the move on the next line.
    captionOf[&knob] = label.get();
    captions.push_back (std::move (label));
    return knob;
}

// Marks the overview for reloading, hooks the engine's load callback and shows the engine's
// values. With no engine the controls keep what they last showed.
void SamplerPanel::onEngineBound (SamplerEngine* engine)
{
    overviewDirty = true;
    if (engine == nullptr)
        return;
    juce::WeakReference<SamplerPanel> self (this);
    // May come from any thread: only a message is posted.
    engine->onSampleLoaded = [self, engine] (const juce::String& path) {
        // The handler touches the panel on the message thread alone, and by then the panel may be
        // gone, which the weak reference reveals. The engine pointer travels along as an identity
        // to compare, not to be used.
        juce::MessageManager::callAsync ([self, engine, path] {
            if (auto* panel = self.get())
                panel->onSampleLoadedAsync (path, engine);
        });
    };
    refreshFromEngine();
}

// Handles a finished load on the message thread. The message may have waited in the queue while
// the panel was bound to another engine, so the sender is compared with the live one; a mismatch
// is reported and dropped, otherwise the old engine's path would be shown for the new sample.
void SamplerPanel::onSampleLoadedAsync (const juce::String& path, SamplerEngine* from)
{
    if (liveEngine() != from || from == nullptr)
    {
        reportNonstandardCondition ("sampler_stale_callback", "SamplerPanel received onSampleLoaded from a stale processor.",
                                    "path=" + path, "SamplerPanel::setProcessor");
        return;
    }
    overviewDirty = true;
    setSampleName (path);
    refreshSampleInfo();
}

void SamplerPanel::onEngineTick (SamplerEngine& engine)
{
    refreshLiveState (&engine);
}

void SamplerPanel::onEngineLost()
{
    // A null engine makes the playhead disappear, while theme changes are still picked up.
    refreshLiveState (nullptr);
}

// Writes the whole block of controls on each edit, not just the one that moved. This works as long
// as the controls already mirror the engine: a new field needs a line here and one in
// refreshFromEngine, or the next edit of any knob would overwrite the engine's value with a stale
// one.
void SamplerPanel::pushToEngine()
{
    auto* e = liveEngine();
    // During refreshFromEngine the controls are half old and half new, so a push then would write
    // old values back over the engine.
    if (e == nullptr || refreshing)
        return;
    auto& s = e->stored;
    auto& f = e->fixed;
    // getValue is the knob's own setting. The modulated value from getEffectiveValue belongs in
    // the displays; storing it would make a passing modulation permanent.
    s.attack = (float) amp[0].getValue();
    s.decay = (float) amp[1].getValue();
    s.sustain = (float) amp[2].getValue();
    s.release = (float) amp[3].getValue();
    const double db = output.getSlider().getValue();
    // The bottom of the fader means silence, not a very small gain: -60 gives exactly 0, while -6
    // gives about 0.5. refreshFromEngine maps 0 back to -60.
    s.masterLevel = db > -60.0 ? (float) std::pow (10.0, db / 20.0) : 0.0f;
    // Combo ids start at 1 and the engine's modes at 0, so "Off" is stored as 0 and "Forward" as
    // 1.
    f.loopMode = loopMode.getSelectedId() - 1;
    s.sampleStart = (float) sampleStart.getValue();
    s.sampleEnd = (float) sampleEnd.getValue();
    s.loopStart = (float) loopStart.getValue();
    s.loopEnd = (float) loopEnd.getValue();
    f.filterMode = filterMode.getSelectedId() - 1;
    s.filterCutoff = (float) cutoff.getValue();
    s.filterResonance = (float) resonance.getValue();
    s.filterDrive = (float) drive.getValue();
    s.filtEnvAttack = (float) filterEnv[0].getValue();
    s.filtEnvDecay = (float) filterEnv[1].getValue();
    s.filtEnvSustain = (float) filterEnv[2].getValue();
    s.filtEnvRelease = (float) filterEnv[3].getValue();
    s.filtEnvAmount = (float) filterEnv[4].getValue();
    s.pitchEnvAttack = (float) pitchEnv[0].getValue();
    s.pitchEnvDecay = (float) pitchEnv[1].getValue();
    s.pitchEnvSustain = (float) pitchEnv[2].getValue();
    s.pitchEnvRelease = (float) pitchEnv[3].getValue();
    s.pitchEnvAmount = (float) pitchEnv[4].getValue();
    s.pitchBendRange = (float) bendRange.getValue();
    f.velocityCurve = velocityCurve.getSelectedId() - 1;
    s.velToFilter = (float) velToFilter.getValue();
    s.velToVolume = (float) velToVolume.getValue();
    s.tuneSemitones = (float) semitones.getValue();
    s.tuneCents = (float) cents.getValue();
    // Record 0 has no flag here, because the filter's off state is already stored as filterMode 0.
    f.filterEnvBypass = switches[1].off ? 1 : 0;
    f.ampEnvBypass = switches[2].off ? 1 : 0;
    f.pitchEnvBypass = switches[3].off ? 1 : 0;
    notifyParametersChanged();
    // The start, end or loop knobs may be what moved, so the markers follow each push.
    updateWaveformMarkers();
}

// Copies the engine's stored and fixed values into the controls, then redraws what depends on
// them. It is the mirror of pushToEngine, plus the values that method does not write: root note,
// sample gain, processing flags and the loaded sample's details.
void SamplerPanel::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // Restores the flag on leaving the scope, so edits work again afterwards.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    const auto& s = e->stored;
    const auto& f = e->fixed;
    rootButton.setButtonText (midiNoteName (f.rootNote));
    PanelControls::showEngineValue (amp[0], s.attack);
    PanelControls::showEngineValue (amp[1], s.decay);
    PanelControls::showEngineValue (amp[2], s.sustain);
    PanelControls::showEngineValue (amp[3], s.release);
    // Zero is handled apart because its logarithm is minus infinity; a level of 0.5 shows as about
    // -6 dB.
    PanelControls::showFaderDb (output, s.masterLevel > 0.0f ? 20.0 * std::log10 ((double) s.masterLevel) : -60.0);
    // The gain is part of the cached waveform image, so a change has to mark that image dirty as
    // well as repaint.
    if (waveform.sampleGain != s.sampleGain)
    {
        waveform.sampleGain = s.sampleGain;
        waveform.imageDirty = true;
        waveform.repaint();
    }
    setCombo (loopMode, f.loopMode + 1);
    PanelControls::showEngineValue (sampleStart, s.sampleStart);
    PanelControls::showEngineValue (sampleEnd, s.sampleEnd);
    PanelControls::showEngineValue (loopStart, s.loopStart);
    PanelControls::showEngineValue (loopEnd, s.loopEnd);
    // Same order as the processing boxes set up in the constructor.
    const bool flags[] = {f.normalizeEnabled, f.removeDCEnabled, f.reverseEnabled, f.reversePolarity};
    for (size_t i = 0; i < processing.size(); ++i)
        processing[i].setToggleState (flags[i], juce::dontSendNotification);
    setCombo (filterMode, f.filterMode + 1);
    PanelControls::showEngineValue (cutoff, s.filterCutoff);
    PanelControls::showEngineValue (resonance, s.filterResonance);
    PanelControls::showEngineValue (drive, s.filterDrive);
    const float fe[] = {s.filtEnvAttack, s.filtEnvDecay, s.filtEnvSustain, s.filtEnvRelease, s.filtEnvAmount};
    const float pe[] = {s.pitchEnvAttack, s.pitchEnvDecay, s.pitchEnvSustain, s.pitchEnvRelease, s.pitchEnvAmount};
    for (size_t k = 0; k < 5; ++k)
    {
        PanelControls::showEngineValue (filterEnv[k], fe[k]);
        PanelControls::showEngineValue (pitchEnv[k], pe[k]);
    }
    PanelControls::showEngineValue (bendRange, s.pitchBendRange);
    setCombo (velocityCurve, f.velocityCurve + 1);
    // The combo was set silently, so its onChange did not update the curve display; that is done
    // here.
    if (velocityDisplay.curve != f.velocityCurve)
    {
        velocityDisplay.curve = f.velocityCurve;
        velocityDisplay.repaint();
    }
    PanelControls::showEngineValue (velToFilter, s.velToFilter);
    PanelControls::showEngineValue (velToVolume, s.velToVolume);
    PanelControls::showEngineValue (semitones, s.tuneSemitones);
    PanelControls::showEngineValue (cents, s.tuneCents);
    // Records 1 to 3 come from the engine's flags. Record 0 follows the filter mode and is set by
    // updateSectionSwitches at the end.
    Virodad::sectionSwitchSet (switches, 1, f.filterEnvBypass != 0);
    Virodad::sectionSwitchSet (switches, 2, f.ampEnvBypass != 0);
    Virodad::sectionSwitchSet (switches, 3, f.pitchEnvBypass != 0);
    // The engine's display copy of the active layer, as last taken under its lock.
    const auto& layer = e->refreshLayerDisplay();
    if (layer.loaded)
    {
        // The loaded layer may differ from the one last drawn even if its path is the same, so the
        // outline is fetched again.
        overviewDirty = true;
        setSampleName (layer.path);
        refreshSampleInfo();
    }
    else if (waveform.numChannels != 0 || waveform.sampleRate != 0.0)
    {
        waveform.numChannels = 0;
        waveform.sampleRate = 0.0;
        waveform.repaint();
    }
    // These run last because they read the controls set above: the displays take the knob values,
    // and the loop and section states take the combos.
    updateDisplays();
    updateWaveformMarkers();
    updateLoopControls();
    updateSectionSwitches();
}

// The work of one tick, with a null engine when there is none. Each step first checks whether
// anything changed, so an idle panel repaints little.
void SamplerPanel::refreshLiveState (SamplerEngine* engine)
{
    if (ThemePalette::instance().generation != themeVersion)
        applyThemeAccent();
    // A waveform without a width has not been laid out yet; the flag stays set and a later tick
    // tries again.
    if (overviewDirty && waveform.getWidth() > 0)
        loadOverview();
    Virodad::syncMappedKnobsFromProcessor (*this, engine);
    // The knobs above are kept in step even while muted; just the playhead is skipped.
    if (isMuted())
        return;
    const float p = engine != nullptr ? engine->getPlayedPosition() : -1.0f;
    // Positions run from 0 to 1 and anything outside means that nothing is playing. The display
    // uses -1 for a hidden playhead.
    const bool valid = p >= 0.0f && p <= 1.0f, shownValid = waveform.playhead >= 0.0f;
    // Repaints when the playhead appears, vanishes or has moved by more than a thousandth of the
    // sample. The comparison is with the last drawn position, so slow movement adds up and is
    // still shown: steps of 0.0004 repaint on the third.
    if (valid != shownValid || (valid && std::abs (p - waveform.playhead) > 0.001f))
    {
        waveform.playhead = valid ? p : -1.0f;
        waveform.repaint();
    }
}

// Copies the active layer's peaks into the waveform display. The dirty flag is cleared just after
// a successful copy, which makes the tick a retry loop.
void SamplerPanel::loadOverview()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // A busy lock or an empty layer leaves the overview dirty for the next tick.
    if (!e->copyActiveOverview (waveform.peakMin, waveform.peakMax))
        return;
    waveform.hasWaveform = true;
    waveform.imageDirty = true;
    waveform.repaint();
    overviewDirty = false;
}

// Shows the layer's channel count and file rate, or zeros when there is no engine or no loaded
// layer. Rates closer than half a hertz count as equal, which avoids an exact floating-point
// comparison.
void SamplerPanel::refreshSampleInfo()
{
    auto* e = liveEngine();
    const auto* layer = e != nullptr ? &e->refreshLayerDisplay() : nullptr;
    const int channels = layer != nullptr && layer->loaded ? layer->channels : 0;
    const double rate = layer != nullptr && layer->loaded ? layer->fileSampleRate : 0.0;
    if (channels != waveform.numChannels || std::abs (rate - waveform.sampleRate) >= 0.5)
    {
        waveform.numChannels = channels;
        waveform.sampleRate = rate;
        waveform.repaint();
    }
}

// Chooses the name to show: "Default" for the built-in sample, the bare file name for a file that
// exists, and otherwise the text as given. An existing file such as /music/kick.wav thus shows as
// "kick".
void SamplerPanel::setSampleName (const juce::String& path)
{
    juce::String name = path;
    if (path == SamplerEngine::defaultSamplePath)
        name = "Default";
    else if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        name = juce::File (path).getFileNameWithoutExtension();
    if (waveform.sampleName == name)
        return;
    waveform.sampleName = name;
    waveform.repaint();
}

// Redraws the envelope, filter and tuning displays from the effective values, so they show
// modulation that the knobs' own settings do not contain. It runs on each knob edit and each
// modulation change, and writes nothing to the engine.
void SamplerPanel::updateDisplays()
{
    ampDisplay.setValues ((float) amp[0].getEffectiveValue(), (float) amp[1].getEffectiveValue(),
                          (float) amp[2].getEffectiveValue(), (float) amp[3].getEffectiveValue(), false);
    // The last argument tells the display that the amount is negative, so the filter envelope
    // sweeps downwards.
    filterEnvDisplay.setValues ((float) filterEnv[0].getEffectiveValue(), (float) filterEnv[1].getEffectiveValue(),
                                (float) filterEnv[2].getEffectiveValue(), (float) filterEnv[3].getEffectiveValue(),
                                filterEnv[4].getEffectiveValue() < 0.0);
    pitchEnvDisplay.setValues ((float) pitchEnv[0].getEffectiveValue(), (float) pitchEnv[1].getEffectiveValue(),
                               (float) pitchEnv[2].getEffectiveValue(), (float) pitchEnv[3].getEffectiveValue(), false);
    // The sampler numbers its types low, high, band, notch; the display low, band, high, notch.
    static constexpr int displayMode[] = {SynthFilterVisualizer::lowPass, SynthFilterVisualizer::highPass,
                                          SynthFilterVisualizer::bandPass, SynthFilterVisualizer::notch};
    // Ids 2 to 5 become 0 to 3. "Off" has id 1 and would give -1, so it is held at 0 and drawn as
    // a low-pass. "HP", id 3, gives 1, which displayMode turns into the display's high-pass.
    const int type = juce::jlimit (0, 3, filterMode.getSelectedId() - 2);
    // Scales the resonance range 0.5 to 10 to 0 to 1: the default 0.707 becomes about 0.02.
    filterDisplay.setValues ((float) cutoff.getEffectiveValue(), (float) ((resonance.getEffectiveValue() - 0.5) / 9.5),
                             displayMode[type]);
    // A hundred cents make a semitone, so 7 semitones with -50 cents are shown at 6.5.
    const float tune = (float) (semitones.getEffectiveValue() + cents.getEffectiveValue() / 100.0);
    const float range = (float) juce::jmax (bendRange.getEffectiveValue(), 0.0);
    // The tuning display does not repaint itself, and this method runs for each knob, so
    // differences too small to see are dropped.
    if (std::abs (tune - tuneDisplay.tune) >= 0.001f || std::abs (range - tuneDisplay.bendRange) >= 0.001f)
    {
        tuneDisplay.tune = tune;
        tuneDisplay.bendRange = range;
        tuneDisplay.repaint();
    }
}

// Copies the four position knobs to the waveform, using their own settings rather than modulated
// ones because the markers can be dragged.
void SamplerPanel::updateWaveformMarkers()
{
    waveform.sampleStart = (float) sampleStart.getValue();
    waveform.sampleEnd = (float) sampleEnd.getValue();
    const bool looping = loopMode.getSelectedId() >= 2;
    // With looping off both loop markers are set to 0, while the knobs keep their values for when
    // looping returns.
    waveform.loopStart = looping ? (float) loopStart.getValue() : 0.0f;
    waveform.loopEnd = looping ? (float) loopEnd.getValue() : 0.0f;
    waveform.repaint();
}

// Enables the loop knobs just while a loop mode is chosen, then updates the markers, which depend
// on the same choice.
void SamplerPanel::updateLoopControls()
{
    const bool looping = loopMode.getSelectedId() > 1;
    for (auto* k : {&loopStart, &loopEnd})
    {
        k->setEnabled (looping);
        k->setAlpha (looping ? 1.0f : 0.4f);
    }
    updateWaveformMarkers();
}

// Derives the filter's record from the mode combo and refreshes the look of all the sections. Call
// it after any change to the combo or the records.
void SamplerPanel::updateSectionSwitches()
{
    const int id = filterMode.getSelectedId();
    // "Off" is not remembered, so lastFilterMode keeps the last real filter for toggleFilterSwitch
    // to return to.
    if (id > 1)
        lastFilterMode = id - 1;
    Virodad::sectionSwitchSet (switches, 0, id < 2);
    Virodad::refreshSectionSwitches (switches);
}

void SamplerPanel::toggleFilterSwitch()
{
    // With "BP", id 4, lastFilterMode is 3: the first click selects id 1, "Off", and the next
    // selects 3 + 1 = 4 again. The change is silent, so the three calls below do what the combo's
    // onChange would have done.
    filterMode.setSelectedId (filterMode.getSelectedId() < 2 ? lastFilterMode + 1 : 1, juce::dontSendNotification);
    pushToEngine();
    updateDisplays();
    updateSectionSwitches();
}

// Hands the theme's accent colour to the displays. The waveform's cached image contains the
// colour, so it has to be drawn anew.
void SamplerPanel::applyThemeAccent()
{
    const auto accent = ThemePalette::instance().accent.primary;
    waveform.accentColour = accent;
    waveform.imageDirty = true;
    waveform.repaint();
    for (auto* d : {&ampDisplay, &filterEnvDisplay, &pitchEnvDisplay})
    {
        // The panel sets the colour itself, so the display must not replace it with its own theme
        // choice.
        d->followsTheme = false;
        if (d->colour != accent)
        {
            d->colour = accent;
            d->repaint();
        }
    }
    velocityDisplay.accentColour = accent;
    tuneDisplay.accentColour = accent;
    velocityDisplay.repaint();
    tuneDisplay.repaint();
    // Recording the generation stops refreshLiveState from calling this again until the theme next
    // changes.
    themeVersion = ThemePalette::instance().generation;
}

// Takes the gain from the waveform display, which has no knob behind it; pushToEngine does not
// write it, so it is stored and announced here. The range is 0 to 2, twice the original level.
void SamplerPanel::setSampleGain (float gain)
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    const float g = juce::jlimit (0.0f, 2.0f, gain);
    e->stored.sampleGain = g;
    waveform.sampleGain = g;
    waveform.imageDirty = true;
    waveform.repaint();
    notifyParametersChanged();
}

// Loads a file into the active layer and returns whether the engine took it. On failure no change
// is announced. The name, format and outline are not updated here but in onSampleLoadedAsync.
bool SamplerPanel::loadSampleFile (const juce::File& file)
{
    auto* e = liveEngine();
    if (e == nullptr || !e->loadSampleFile (file, e->activeLayerIndex))
        return false;
    notifyParametersChanged();
    return true;
}

// Asks the host's handler for the file behind a key and loads it when it arrives; with no handler
// installed the drop is ignored. The answer may come after the panel has closed or without a
// usable file, so both are checked.
void SamplerPanel::requestCloudSampleLoad (const juce::String& key)
{
    if (!requestCloudSample)
        return;
    juce::WeakReference<SamplerPanel> self (this);
    requestCloudSample (key, [self] (const juce::File& file) {
        if (auto* panel = self.get(); panel != nullptr && file.existsAsFile())
            panel->loadSampleFile (file);
    });
}

// Opens the file dialog without blocking. The chooser must outlive this method, so its own
// callback holds a shared pointer to it. Cancelling gives no results and leaves the sample as it
// is.
void SamplerPanel::openFileBrowser()
{
    auto chooser = std::make_shared<juce::FileChooser> ("Load Sample",
                                                        juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                        "*.wav;*.aif;*.aiff;*.mp3;*.flac;*.ogg", true);
    juce::WeakReference<SamplerPanel> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, self] (const juce::FileChooser& fc) {
                              if (auto* panel = self.get(); panel != nullptr && fc.getResults().size() > 0)
                                  panel->loadSampleFile (fc.getResults()[0]);
                          });
}

// Stores a root note and shows its name. Numbers outside the MIDI range 0 to 127 are ignored, not
// clamped.
void SamplerPanel::chooseRootNote (int note)
{
    auto* e = liveEngine();
    if (e == nullptr || note < 0 || note > 127)
        return;
    e->fixed.rootNote = note;
    rootButton.setButtonText (midiNoteName (note));
    notifyParametersChanged();
}

// Opens the note picker in a call-out beside the root button. The picker takes notes by polling
// the engine, and its choice returns through chooseRootNote if the panel still exists.
void SamplerPanel::showRootNoteChooser()
{
    auto* engine = liveEngine();
    NoteSelector::Options options;
    // The notes the engine played, oldest first, while the engine lives; the
    // picker may outlive the panel, so this holds the engine's ref only.
    options.pollNotes = [ref = makeInstrumentEngineRef (engine)] (const NoteSelector::NoteSink& sink) {
        auto* e = ref.get();
        if (e == nullptr)
            return;
        auto& queue = e->getNoteActivity();
        // The count is read once, so notes that arrive during the loop stay queued for the next
        // poll instead of being marked read unseen.
        const int ready = queue.getNumReady();
        // Without a sink the notes are still consumed, so a later sink does not receive old ones.
        for (int i = 0; i < ready; ++i)
            if (sink)
                sink (queue.peek (i).note, queue.peek (i).velocity);
        queue.markRead (ready);
    };
    juce::WeakReference<SamplerPanel> self (this);
    auto picker = std::make_unique<NoteSelector> (
        engine != nullptr ? engine->fixed.rootNote : 60,
        [self] (int note) {
            if (auto* panel = self.get())
                panel->chooseRootNote (note);
        },
        std::move (options));
    // The call-out takes ownership of the picker. With no parent component given, the box is
    // placed in screen coordinates, hence getScreenBounds.
    juce::CallOutBox::launchAsynchronously (std::move (picker), rootButton.getScreenBounds(), nullptr);
}

// Only the separators: the rack slot behind the panel draws its background.
void SamplerPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (4);
    // Repeats the column arithmetic of resized: 20 is the 14 px fader strip plus its 6 px gap, and
    // 12 the two gaps between columns. The two must change together.
    const int A = area.getWidth() - 20, c = (A - 12) / 3;
    // The sum is the full height of the waveform row, the playback row and their gaps, 110 px in
    // all; the 90 below is the envelope row's 46 + 3 + 41.
    const int middleTop = juce::jmin (area.getBottom(), area.getY() + 60 + 3 + 41 + 6);
    const int envelopeTop = juce::jmax (middleTop, area.getBottom() - 90);
    g.setColour (juce::Colour (0xff2a2a35));
    // Each line runs in the middle of a 6 px gap: an inner width of 500 gives columns of 156 and
    // lines at x 163 and 325.
    for (int x : {4 + c + 3, 4 + 2 * c + 9})
        g.fillRect (x, middleTop, 1, area.getBottom() - middleTop);
    g.fillRect (4, envelopeTop - 1, area.getWidth(), 1);
}

// Lays the panel out by cutting rectangles away: the fader strip on the right, then rows from the
// top, then three columns within the middle and envelope rows. The helpers shrink the rectangle
// they are given, so the order of the calls is the order on screen.
void SamplerPanel::resized()
{
    using MappedControlHelpers::layoutLabelledControlCentred;
    auto area = getLocalBounds().reduced (4);
    // Never takes more than is left, so a panel that is too low ends in empty rows rather than
    // overlapping ones.
    auto take = [] (juce::Rectangle<int>& r, int h) { return r.removeFromTop (juce::jmin (h, r.getHeight())); };
    // Cuts one knob with its caption from the left of the row. The caption needs 11 px, so a full
    // row of 41 gives a 30 px knob and a squeezed row of 34 gives 23.
    auto cell = [this] (juce::Rectangle<int>& row, int w, MappedKnob& knob) {
        const int size = juce::jmin (30, row.getHeight() - 11);
        layoutLabelledControlCentred (row.removeFromLeft (juce::jmin (w, row.getWidth())), knob, *captionOf[&knob], size, 11, 0);
    };
    auto centred = [] (juce::Rectangle<int> r, int w, int h) {
        return juce::Rectangle<int> (r.getX(), r.getY() + (r.getHeight() - h) / 2, juce::jmin (w, r.getWidth()), h);
    };

    const auto faderStrip = area.removeFromRight (14);
    output.setBounds (faderStrip.withTrimmedBottom (14));
    // Wider than the fader: it ends at the panel's edge.
    outputCaption.setBounds (juce::jmin (faderStrip.getX() - 5, getWidth() - 24), faderStrip.getBottom() - 14, 24, 14);
    area.removeFromRight (6);
    const int A = area.getWidth();

    // Rows top to bottom; the middle displays take what the others leave. A
    // low rack slot takes its shortfall from the gaps, then the displays, then
    // the knob rows, so every knob stays whole.
    namespace Fit = Virodad::ColumnFit;
    // The full heights of everything except the middle displays add up to 244. At the initial
    // height of 300 the inner area is 292, which leaves 48 for those displays.
    const int fixedRows = 60 + 3 + 41 + 6 + 3 + 41 + 46 + 3 + 41;
    const Fit::Piece knobRow {41, 34, Fit::rowStage}, gap {3, 1, Fit::gapStage};
    // The indices into rows follow this list: 0 waveform, 2 playback, 4 and 6 the middle displays
    // and their knobs, 7 and 9 the envelopes and theirs, with gaps between. Inserting a piece
    // shifts all the uses below.
    const auto rows = Fit::fit ({{60, 30, Fit::displayStage}, gap, knobRow, {6, 2, Fit::gapStage},
                                 {juce::jmax (20, area.getHeight() - fixedRows), 14, Fit::displayStage}, gap, knobRow,
                                 {46, 16, Fit::displayStage}, gap, knobRow},
                                area.getHeight());

    auto waveRow = take (area, rows[0]);
    loadButton.setBounds (waveRow.getRight() - 50, waveRow.getY() + (waveRow.getHeight() - 18) / 2, 50, 18);
    // Trims 54 px for the 50 px button and a 4 px gap.
    waveform.setBounds (waveRow.withTrimmedRight (54));
    take (area, rows[1]);
    auto playRow = take (area, rows[2]);
    cell (playRow, 60, sampleStart);
    cell (playRow, 60, sampleEnd);
    loopMode.setBounds (centred (playRow.removeFromLeft (juce::jmin (78, playRow.getWidth())), 78, 18));
    cell (playRow, 64, loopStart);
    cell (playRow, 64, loopEnd);
    playRow.removeFromLeft (juce::jmin (12, playRow.getWidth()));
    const int quarter = playRow.getWidth() / 4;
    for (size_t i = 0; i < processing.size(); ++i)
    {
        // A quarter each; the last takes what is left.
        const auto slot = playRow.removeFromLeft (i == 3 ? playRow.getWidth() : quarter);
        processing[i].setBounds (centred (slot, slot.getWidth(), 18));
    }
    take (area, rows[3]);
    // The middle display, its gap and its knob row are taken as one block, because they are first
    // split into columns; strip then divides each column by the same three heights.
    auto middle = take (area, rows[4] + rows[5] + rows[6]);
    auto envelopeRow = area;

    const int c = (A - 12) / 3;
    // Two columns get the width c and the third the remainder, so rounding leaves no bare pixels:
    // 481 px gives 156, 156 and 157. The rectangle is passed by value, so the caller's copy stays
    // whole.
    auto columns = [&] (juce::Rectangle<int> r) {
        std::array<juce::Rectangle<int>, 3> cols;
        cols[0] = r.removeFromLeft (c);
        r.removeFromLeft (6);
        cols[1] = r.removeFromLeft (c);
        r.removeFromLeft (6);
        cols[2] = r;
        return cols;
    };
    auto mid = columns (middle);
    // Places a display at the top of its column, skips the gap and returns the row left for that
    // column's controls.
    auto strip = [&] (juce::Rectangle<int>& col, juce::Component& display) {
        display.setBounds (take (col, rows[4]));
        take (col, rows[5]);
        return take (col, rows[6]);
    };
    auto s0 = strip (mid[0], tuneDisplay);
    rootCaption.setBounds (centred (s0, 28, 18));
    rootButton.setBounds (centred (s0.withTrimmedLeft (30), 42, 18));
    // Skips the root caption and button placed above: 30 px to the button's left edge plus its 42
    // px width.
    s0.removeFromLeft (juce::jmin (72, s0.getWidth()));
    // Taken before the cells shrink the row, so the knobs get equal shares; the last cell uses
    // whatever remains.
    const int t0 = s0.getWidth() / 3;
    cell (s0, t0, semitones);
    cell (s0, t0, cents);
    cell (s0, s0.getWidth(), bendRange);
    auto s1 = strip (mid[1], filterDisplay);
    filterMode.setBounds (centred (s1, 60, 18));
    s1.removeFromLeft (juce::jmin (60, s1.getWidth()));
    const int t1 = s1.getWidth() / 3;
    cell (s1, t1, cutoff);
    cell (s1, t1, resonance);
    cell (s1, s1.getWidth(), drive);
    auto s2 = strip (mid[2], velocityDisplay);
    velocityCurve.setBounds (centred (s2, 70, 18));
    s2.removeFromLeft (juce::jmin (70, s2.getWidth()));
    const int half = s2.getWidth() / 2;
    cell (s2, half, velToFilter);
    cell (s2, s2.getWidth(), velToVolume);

    auto env = columns (envelopeRow);
    // Stacks one envelope's display over its row of knobs. knobs must point to at least count
    // elements: five where the envelope has an amount knob, four for the amplitude.
    auto envelope = [&] (juce::Rectangle<int> col, ADSRVisualizer& display, MappedKnob* knobs, int count) {
        display.setBounds (take (col, rows[7]));
        take (col, rows[8]);
        auto row = take (col, rows[9]);
        const int w = row.getWidth() / count;
        for (int k = 0; k < count; ++k)
            cell (row, k == count - 1 ? row.getWidth() : w, knobs[k]);
    };
    // Empty bounds hide these labels, although the constructor made them visible.
    for (auto* hidden : {&loopCaption, &playbackCaption, &pitchVoiceCaption, &filterCaption, &velocityCaption, &curveCaption})
        hidden->setBounds ({});
    envelope (env[0], pitchEnvDisplay, pitchEnv.data(), 5);
    envelope (env[1], filterEnvDisplay, filterEnv.data(), 5);
    envelope (env[2], ampDisplay, amp.data(), 4);
}
