// The settings-column half of RackModulatorPanelController: the eight widget
// groups, how each control writes its slot, the column's layout and
// visibility by kind, and MIDI learn.

#include "rack/RackModulatorPanelController.h"

#include "rack/ModulatorSlotColumnLayout.h"
#include "rack/ModulatorSlotWidgets.h"
#include "rack/ModulatorStripGeometry.h"
#include "widgets/WaveformPickerPopup.h"

#include <cmath>

using namespace RackSlotStyle;
using Virodad::Rack::ModulatorSlotWidgets;

namespace
{
// The midiSource value that makes a slot follow a numbered controller, so the cc row appears for
// it alone. The source box stores its item id less one, so item 8 gives this value.
constexpr int ccSourceKind = 7;

// Decides from a widget's name and the slot's record whether the widget belongs in the column.
// layOutSlot asks this for each widget on each layout, so a change of kind or sync shows after the
// next one. A name that matches no test falls through to false, so a new widget stays hidden until
// it is listed here.
bool shownFor (const juce::String& name, const ModulatorSlot& s)
{
    static const juce::StringArray always{"background", "title", "target", "strengthLabel", "strength", "disable", "remove"};
    if (always.contains (name))
        return true;
    if (name == "count")
        return !s.connections.empty();
    const bool osc = s.type == Oscillator, step = s.type == StepSequencer, midi = s.type == MidiController;
    if (name == "waveform")
        return osc;
    if (name == "sync" || name == "retrigger")
        return osc || step;
    if (name == "polarity")
        return osc || midi || step;
    // Tempo sync swaps one control for another: with it on the division box shows, with it off the
    // rate slider for the slot's kind takes over.
    if (name == "division")
        return (osc || step) && s.tempoSync;
    if (name == "rate" || name == "rateLabel")
        return osc && !s.tempoSync;
    if (name == "steprate" || name == "steprateLabel")
        return step && !s.tempoSync;
    if (name == "steps" || name == "stepcount" || name == "stepcountLabel" || name == "glide" || name == "glideLabel")
        return step;
    // Matching by prefix lets any widget whose name begins with a stage's name follow that stage,
    // so labels need no entries of their own.
    if (name.startsWith ("attack") || name.startsWith ("decay") || name.startsWith ("sustain")
        || name.startsWith ("release") || name == "envvis")
        return s.type == Envelope;
    if (name == "cc" || name == "ccLabel")
        return midi && s.midiSource == ccSourceKind;
    if (name == "source" || name.startsWith ("channel") || name == "learn" || name.startsWith ("smooth"))
        return midi;
    return false;
}
} // namespace

// Builds one widget group per slot as children of the host, and runs at most once: a non-null
// first group marks the work as done. Without a host it does nothing, and a later call can still
// build the groups.
void RackModulatorPanelController::createSlotWidgets()
{
    if (host == nullptr || groups[0] != nullptr)
        return;
    for (int s = 0; s < modulatorSlotCount; ++s)
    {
        groups[(size_t) s] = std::make_unique<ModulatorSlotWidgets> (s);
        for (auto& [name, c] : groups[(size_t) s]->all())
        {
            host->addChildComponent (c);
            c->setVisible (false);
        }
        // The callbacks hold a reference to the group, so the group has to exist before it is
        // wired.
        wireSlot (s);
    }
    // Fresh widgets hold their own defaults, so the records are copied in once all groups exist.
    syncControlsFromSlots();
}

// Connects each control of one slot to its record. The common pattern is to write the field, push
// it to the engine, then notify listeners, so whoever is notified finds record and engine in step.
// The lambdas capture the group by reference, which holds as long as groups[s] keeps the same
// object.
void RackModulatorPanelController::wireSlot (int s)
{
    auto& w = *groups[(size_t) s];
    // Looks the record up on each call, so no callback keeps a reference into slots from the time
    // of wiring.
    auto record = [this, s]() -> ModulatorSlot& { return slots[(size_t) s]; };
    auto settingChanged = [this]
    {
        pushSlotSettingsToEngine();
        notifyModulatorsChanged();
    };

    w.rate.onValueChange = [this, s, record, settingChanged, &w]
    {
        record().rateHz = (float) w.rate.getValue();
        juce::ignoreUnused (s);
        settingChanged();
    };
    w.steprate.onValueChange = [record, settingChanged, &w]
    {
        record().rateHz = (float) w.steprate.getValue();
        settingChanged();
    };
    w.waveform.onChange = [this, record, settingChanged, &w]
    {
        record().waveformId = w.waveform.getWaveform();
        settingChanged();
        repaintHost();
    };
    // Opens the waveform popup with every id from 1 to 29 that modulatorWaveformIds does not list
    // hidden, so just the shapes meant for modulators can be chosen.
    w.waveform.onBarClicked = [this, s, &w] (const juce::MouseEvent&, int)
    {
        auto picker = std::make_unique<WaveformPickerPopup>();
        picker->setCurrentWaveform (w.waveform.getWaveform());
        std::vector<int> hidden;
        for (int id = 1; id <= 29; ++id)
            if (std::find (Virodad::Rack::modulatorWaveformIds().begin(), Virodad::Rack::modulatorWaveformIds().end(), id)
                == Virodad::Rack::modulatorWaveformIds().end())
                hidden.push_back (id);
        picker->setHiddenWaveforms (hidden);
        // The popup lives on after this handler returns, so its callback may run when the
        // controller or host is gone. It tests the shared flag and the weak host pointer before it
        // touches anything through this.
        auto alive = aliveFlag;
        juce::Component::SafePointer<juce::Component> weakHost (host.getComponent());
        picker->onChoose = [this, alive, weakHost, s] (int id)
        {
            if (!alive->load() || weakHost == nullptr)
                return;
            auto& bar = groups[(size_t) s]->waveform;
            slots[(size_t) s].waveformId = id;
            if (bar.getWaveform() != id)
                bar.setWaveform (id);
            pushSlotSettingsToEngine();
            notifyModulatorsChanged();
            repaintHost();
        };
        const auto size = picker->getBounds();
        juce::ignoreUnused (size);
        // The call-out box takes ownership of the picker. With no parent component the target area
        // is read as screen coordinates, hence getScreenBounds. The box is remembered so that
        // closeOpenEditors can dismiss it.
        openPicker = &juce::CallOutBox::launchAsynchronously (std::move (picker), w.waveform.getScreenBounds(), nullptr);
    };
    w.sync.onClick = [this, s, record, settingChanged, &w]
    {
        record().tempoSync = w.sync.getToggleState();
        // The toggle decides which rate control is visible, so the column is laid out again after
        // the record has changed.
        updateRateControlVisibility (s);
        settingChanged();
    };
    w.retrigger.onClick = [record, settingChanged, &w]
    {
        record().retrigger = w.retrigger.getToggleState();
        settingChanged();
    };
    w.polarity.onClick = [this, record, settingChanged, &w]
    {
        // Stores 2 for on and 1 for off. The step display is then set through isModulatorBipolar,
        // the same test syncSlotControls uses, so both paths agree.
        record().polarity = w.polarity.getToggleState() ? 2 : 1;
        settingChanged();
        w.steps.setBipolar (isModulatorBipolar (record()));
        repaintHost();
    };
    w.division.onChange = [record, settingChanged, &w]
    {
        record().syncDivision = normaliseSyncDivision (w.division.getSelectedId());
        settingChanged();
    };
    // Shared by all four envelope sliders: any move rewrites the whole envelope from the widgets.
    // Sustain is a percentage on the slider and a fraction in the record, so 70 becomes 0.7; the
    // times stay in milliseconds but go to the display in seconds, so 250 becomes 0.25.
    auto envelopeChanged = [this, s, record, &w]
    {
        auto& r = record();
        r.attackMs = (float) w.attack.getValue();
        r.decayMs = (float) w.decay.getValue();
        r.releaseMs = (float) w.release.getValue();
        r.sustain = (float) w.sustain.getValue() / 100.0f;
        w.envvis.setValues (r.attackMs / 1000.0f, r.decayMs / 1000.0f, r.sustain, r.releaseMs / 1000.0f, false);
        pushEnvelopeToEngine (s);
        notifyModulatorsChanged();
        repaintHost();
    };
    for (auto* k : {&w.attack, &w.decay, &w.sustain, &w.release})
        k->onValueChange = envelopeChanged;
    // One slider governs the whole slot: 40 is stored as 0.4 and copied over the depth of every
    // connection, so depths that differed before become equal.
    w.strength.onValueChange = [this, s, record, &w]
    {
        auto& r = record();
        r.strength = (float) w.strength.getValue() / 100.0f;
        for (auto& c : r.connections)
            c.depth = r.strength;
        // Target knobs get the new depth at once instead of waiting for the next timer tick.
        // Targets that have been deleted or are not MappedKnobs fail the cast and are skipped.
        for (auto& t : targets[(size_t) s])
            if (auto* knob = dynamic_cast<MappedKnob*> (t.getComponent()))
                knob->setOwnedModulatorDepth (r.strength);
        publishTargets();
        notifyModulatorsChanged();
    };
    w.source.onChange = [this, record, settingChanged, &w]
    {
        const int id = w.source.getSelectedId();
        // Ids start at 1 and the record at 0, so id 1 gives 0 and id 8 gives 7. getSelectedId
        // returns 0 when nothing is selected, which also ends up as 0. syncSlotControls adds the
        // one back.
        record().midiSource = id < 2 ? 0 : id - 1;
        settingChanged();
        // The choice of source decides whether the cc row is shown, so a plain repaint would not
        // be enough.
        layOutAndRepaintHost();
    };
    w.cc.onValueChange = [this, record, settingChanged, &w]
    {
        record().midiCc = (int) w.cc.getValue();
        settingChanged();
        repaintHost();
    };
    w.channel.onChange = [record, settingChanged, &w]
    {
        const int id = w.channel.getSelectedId();
        record().midiChannel = id < 2 ? 0 : id - 1;
        settingChanged();
    };
    // A second click on the listening slot cancels learning, while a click on another slot moves
    // the listening there. The upper half of the engine's event word is taken as the baseline, so
    // an event that arrived before the click is not mistaken for the answer in pollMidiLearn.
    w.learn.onClick = [this, s]
    {
        if (learnSlot != s)
        {
            auto* e = modulatorEngine.get();
            beginMidiLearn (s, e != nullptr ? e->midiLearnEvent.load() >> 32 : 0);
        }
        else
            learnSlot = -1;
        layOutAndRepaintHost();
    };
    w.smooth.onValueChange = [record, settingChanged, &w]
    {
        record().midiSmoothMs = (float) w.smooth.getValue();
        settingChanged();
    };
    w.steps.onStepChanged = [this, s] (int index, float value)
    {
        // The index addresses a fixed-size array, so one outside its capacity is dropped before
        // the write.
        if (index < 0 || index >= ModulatorSlot::stepCapacity)
            return;
        slots[(size_t) s].steps[(size_t) index] = value;
        pushStepsToEngine (s);
        if (host != nullptr)
            host->repaint (slotButtonBounds (s));
    };
    w.steps.onPatternReplaced = [this, s] (const float* values, int n) { stepPatternEdited (s, values, n); };
    // A single step change reaches the engine straight away but is announced here, once the edit
    // ends, so drawing across many steps does not notify listeners for each one.
    w.steps.onEditFinished = [this] { notifyModulatorsChanged(); };
    w.stepcount.onChange = [this, s, record, &w]
    {
        // An empty selection has id 0, which the clamp turns into one step.
        record().stepCount = juce::jlimit (1, 32, w.stepcount.getSelectedId());
        w.steps.setSteps (nullptr, record().stepCount);
        pushStepsToEngine (s);
        notifyModulatorsChanged();
        repaintHost();
    };
    w.glide.onValueChange = [this, s, record, &w]
    {
        record().stepGlideMs = (float) w.glide.getValue();
        pushStepsToEngine (s);
        notifyModulatorsChanged();
    };
    w.target.onHoverChanged = [this, s] (bool entering) { onTargetButtonHover (s, entering); };
    w.target.onClick = [this, s]
    {
        if (onTargetButtonClicked)
            onTargetButtonClicked (s);
    };
    w.disable.onClick = [this, s, record, &w]
    {
        record().disabled = !record().disabled;
        // The caption names what a click will do, not the current state, so a disabled slot reads
        // "Enable". syncSlotControls uses the same rule.
        w.disable.setButtonText (TRANS (record().disabled ? "Enable" : "Disable"));
        pushSlotSettingsToEngine();
        notifyModulatorsChanged();
        refreshConnectedKnobs();
        if (onLayoutChanged)
            onLayoutChanged();
        repaintHost();
        juce::ignoreUnused (s);
    };
    w.remove.onClick = [this, s]
    {
        clearSlot (s);
        repaintHost();
    };
}

// Hides every built widget without touching the records. Groups are null until the strip has first
// been opened, so each is tested.
void RackModulatorPanelController::hideAllSlotControls()
{
    for (auto& g : groups)
        if (g != nullptr)
            for (auto& [name, c] : g->all())
                c->setVisible (false);
}

// Returns null for an index out of range or a group not built yet, so callers must test the
// result.
juce::Component* RackModulatorPanelController::findSlotControl (int s, const juce::String& name) const
{
    if (s < 0 || s >= modulatorSlotCount || groups[(size_t) s] == nullptr)
        return nullptr;
    return groups[(size_t) s]->find (name);
}

void RackModulatorPanelController::syncControlsFromSlots()
{
    for (int s = 0; s < modulatorSlotCount; ++s)
        syncSlotControls (s);
}

// Copies one record into its widgets without sending notifications, which is essential: a
// notifying attack.setValue would run envelopeChanged while decay, sustain and release still held
// old values, and those would overwrite the record.
void RackModulatorPanelController::syncSlotControls (int s)
{
    if (s < 0 || s >= modulatorSlotCount || groups[(size_t) s] == nullptr)
        return;
    const auto quiet = juce::dontSendNotification;
    auto& w = *groups[(size_t) s];
    const auto& r = slots[(size_t) s];
    // With connections present, the first one's depth is shown in place of the slot's own
    // strength, times 100 for the slider.
    w.strength.setValue ((r.connections.empty() ? r.strength : r.connections.front().depth) * 100.0, quiet);
    w.disable.setButtonText (TRANS (r.disabled ? "Enable" : "Disable"));
    // Sets the id directly and repaints when it differs, so this path does not go through
    // setWaveform.
    if (w.waveform.waveformId != r.waveformId)
    {
        w.waveform.waveformId = r.waveformId;
        w.waveform.repaint();
    }
    w.sync.setToggleState (r.tempoSync, quiet);
    w.division.setSelectedId (r.syncDivision, quiet);
    w.rate.setValue (r.rateHz, quiet);
    // Both rate sliders mirror the same field, whichever of them the slot's kind shows.
    w.steprate.setValue (r.rateHz, quiet);
    w.retrigger.setToggleState (r.retrigger, quiet);
    w.retrigger.setTooltip (TRANS (r.type == StepSequencer
                                       ? "Restart the pattern from step 1 on note-on (off = free-running)"
                                       : "Reset LFO phase on note-on (off = free-running)"));
    w.division.setTooltip (TRANS (r.type == StepSequencer ? "The note value one step lasts while Sync is on."
                                                          : "The note value one cycle lasts while Sync is on."));
    w.polarity.setToggleState (isModulatorBipolar (r), quiet);
    w.envvis.setValues (r.attackMs / 1000.0f, r.decayMs / 1000.0f, r.sustain, r.releaseMs / 1000.0f, false);
    w.attack.setValue (r.attackMs, quiet);
    w.decay.setValue (r.decayMs, quiet);
    w.sustain.setValue (r.sustain * 100.0, quiet);
    w.release.setValue (r.releaseMs, quiet);
    w.source.setSelectedId (r.midiSource + 1, quiet);
    w.cc.setValue (r.midiCc, quiet);
    w.channel.setSelectedId (r.midiChannel + 1, quiet);
    w.learn.setButtonText (TRANS (learnSlot == s ? "Listening..." : "Learn"));
    w.smooth.setValue (r.midiSmoothMs, quiet);
    w.stepcount.setSelectedId (r.stepCount, quiet);
    w.glide.setValue (r.stepGlideMs, quiet);
    w.steps.setSteps (r.steps.data(), r.stepCount);
    w.steps.setBipolar (isModulatorBipolar (r));
    w.count.setText (juce::String ((int) r.connections.size()), quiet);
}

void RackModulatorPanelController::updateRateControlVisibility (int s)
{
    if (s < 0 || s >= modulatorSlotCount || groups[(size_t) s] == nullptr)
        return;
    layOutAndRepaintHost();
}

// Sets visibility, dimming and bounds for one slot's widgets, then refreshes their values. The
// group must exist, since it is dereferenced unchecked; layoutSlots tests for that. A slot that is
// not shown stops after hiding its widgets.
void RackModulatorPanelController::layOutSlot (int s, bool shown)
{
    auto& w = *groups[(size_t) s];
    const auto& r = slots[(size_t) s];
    for (auto& [name, c] : w.all())
    {
        const bool visible = shown && shownFor (name, r);
        c->setVisible (visible);
        // A disabled slot is dimmed and locked except for these three, so it can still be enabled
        // again or removed.
        const bool keepsActive = name == "disable" || name == "remove" || name == "background";
        c->setAlpha (r.disabled && !keepsActive ? 0.35f : 1.0f);
        c->setEnabled (!r.disabled || keepsActive);
    }
    if (!shown)
        return;
    // These widths must match the ones getModulatorAreaWidth adds, or the controls would not fit
    // the space reserved for them.
    const int settingsWidth = r.type == StepSequencer ? 220 : 100;
    // Height and left edge come from the values layoutSlots cached last, so it has to store them
    // before this runs.
    const auto layout = Virodad::Rack::layOutModulatorColumn (
        {Virodad::Rack::modulatorSettingsBounds ({0, 0, 0, lastHostHeight}, lastX0, Virodad::Rack::modulatorColumnWidth,
                                                 settingsWidth), r.type, r.tempoSync, r.midiSource == ccSourceKind,
         !r.connections.empty()});
    for (auto& [name, c] : w.all())
        if (auto it = layout.find (name); it != layout.end())
            c->setBounds (it->second);
    w.background.toBack();
    // The open column shows its record (a kind change applies that kind's defaults).
    syncSlotControls (s);
}

// Completes a pending MIDI learn, called on each timer tick. It waits until the engine's event
// counter differs from the baseline, then writes the captured source, controller and channel into
// the listening slot.
void RackModulatorPanelController::pollMidiLearn()
{
    if (learnSlot < 0)
        return;
    auto* e = modulatorEngine.get();
    // Learning is dropped when the engine is gone or the slot has changed to another kind in the
    // meantime.
    if (e == nullptr || slots[(size_t) learnSlot].type != MidiController)
    {
        learnSlot = -1;
        return;
    }
    // The word is read once so that all its fields belong to one event. The upper 32 bits are the
    // counter; below them lie controller, channel and kind. A lower half of 0x00070301 means kind
    // 7, channel 3, controller 1.
    const uint64_t word = e->midiLearnEvent.load();
    if ((word >> 32) == learnBaseline)
        return;
    const int s = learnSlot;
    // Cleared before the controls are synced, since syncSlotControls would otherwise leave the
    // button at "Listening...".
    learnSlot = -1;
    auto& r = slots[(size_t) s];
    const int controller = (int) (word & 0x7f), channel = (int) ((word >> 8) & 0xff), kind = (int) ((word >> 16) & 0xff);
    r.midiSource = juce::jmin (7, kind);
    // The number applies to the controller source alone; for the others the field is set to 1.
    r.midiCc = r.midiSource == ccSourceKind ? controller : 1;
    r.midiChannel = juce::jmin (16, channel);
    pushSlotSettingsToEngine();
    notifyModulatorsChanged();
    auto& config = e->configs[(size_t) s];
    // The value is written before the revision is raised, so a reader that sees the new revision
    // finds its value in place. A NaN or infinite value is replaced by 0.
    config.injectedValue = std::isfinite (e->midiLearnValue) ? e->midiLearnValue : 0.0f;
    config.injectedValueRevision.fetch_add (1);
    syncControlsFromSlots();
    layOutAndRepaintHost();
}
