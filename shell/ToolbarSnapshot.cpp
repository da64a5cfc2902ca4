/*
 * Copies project state into a plain snapshot and pushes that snapshot into the toolbar's controls,
 * the arrangement and the piano roll. Controls are set without notifications, so a push does not
 * come back as a user's edit. Knobs being dragged are left alone, and pictures are refreshed only
 * after a toggle moved. The push memory carries the remembered loop setting and the last non-zero
 * automation mode from one push to the next.
 */
#include "shell/ToolbarSnapshot.h"

#include "shell/AutomationWriteEngine.h"
#include "shell/ToolbarText.h"
#include "widgets/MusicalSettingsButton.h"
#include "widgets/ValueTexts.h"

#include <cmath>

namespace Virodad
{
// Item 0 means "not in the table" and is also JUCE's id for no selection, so 5/8, for example,
// selects item 3 instead of clearing the box.
int timeSignatureItemId (int numerator, int denominator)
{
    const int item = ToolbarText::itemForSignature (numerator, denominator);
    return item != 0 ? item : 3;
}

juce::String automationLaneSizeName (int size)
{
    return size == 0 ? "Small" : (size == 2 ? "Large" : "Medium");
}

namespace
{
void selectIfDifferent (juce::ComboBox& box, int id)
{
    if (box.getSelectedId() != id)
        box.setSelectedId (id, juce::dontSendNotification);
}

void refreshSummary (ToolbarControls& c)
{
    showMusicalSummary (c.musicalSettings, c.keyBox, c.scaleBox, c.timeSignatureBox);
}

// A knob the user holds keeps his value until he lets go.
bool settable (const juce::Slider& knob, double value)
{
    // The tolerance keeps tiny differences from resetting the knob: 120.0005 leaves a knob at 120
    // as it is.
    return !knob.isMouseButtonDown() && std::abs (knob.getValue() - value) > 0.001;
}

// Answers whether the state changed, which callers use to decide on refreshing pictures.
bool setToggle (juce::Button& button, bool on)
{
    if (button.getToggleState() == on)
        return false;
    button.setToggleState (on, juce::dontSendNotification);
    return true;
}
} // namespace

void showMusicalSummary (juce::Button& button, const juce::ComboBox& key, const juce::ComboBox& scale,
                         const juce::ComboBox& signature)
{
    const auto keyAndScale = key.getText() + " " + scale.getText();
    // The summary button names itself from the same texts, one blank apart.
    if (auto* summary = dynamic_cast<MusicalSettingsButton*> (&button))
        summary->setSummary (keyAndScale, signature.getText());
    else
        button.setButtonText (keyAndScale + " " + signature.getText());
}

// takeRunning is not read from the state and stays false here; a caller with a running take sets
// it before applying the snapshot.
ToolbarSnapshot toolbarSnapshotOf (const VirodadStore::AppState& state, bool canUndo, bool canRedo)
{
    using Type = VirodadStore::TrackState::Type;
    const auto& p = state.project;
    ToolbarSnapshot s;
    s.tempo = p.bpm;
    s.timeSigNumerator = p.beatsPerBar;
    s.timeSigDenominator = p.beatUnit;
    s.keyRoot = p.scaleRoot;
    s.scale = p.scaleType;
    s.masterVolume = p.masterVolume;
    s.masterPan = p.masterPan;
    s.loopEnabled = p.isLoopingEnabled;
    s.metronomeEnabled = p.metronomeEnabled;
    s.automationMode = p.automationMode;
    s.canUndo = canUndo;
    s.canRedo = canRedo;
    // Only instrument and audio tracks count; an armed flag on another type does not enable
    // recording.
    for (const auto& track : state.tracks)
        s.hasArmedTrack = s.hasArmedTrack || (track.armed && (track.type == Type::Instrument || track.type == Type::Audio));
    return s;
}

void applyToolbarSnapshot (ToolbarControls& c, ToolbarPushMemory& memory, const ToolbarSnapshot& s)
{
    // Knob and label change together, so the label is also left alone during a drag. The volume
    // label below is instead written on every push.
    if (settable (c.tempoKnob, s.tempo))
    {
        c.tempoKnob.setValue (s.tempo, juce::dontSendNotification);
        c.tempoLabel.setText (formatBpmText (s.tempo), juce::dontSendNotification);
    }
    if (c.arrangementTempo)
        c.arrangementTempo (s.tempo);

    selectIfDifferent (c.timeSignatureBox, timeSignatureItemId (s.timeSigNumerator, s.timeSigDenominator));
    refreshSummary (c);

    // Box ids start at 1 because JUCE reserves 0: root 0 selects id 1, root 11 id 12.
    selectIfDifferent (c.keyBox, juce::jlimit (1, 12, s.keyRoot + 1));
    selectIfDifferent (c.scaleBox, juce::jlimit (1, 13, s.scale + 1));
    if (c.pianoRollKey)
    {
        // The remainder of a negative number is negative in C++, so 12 is added before the second
        // one: -1 becomes 11. An unchanged key is not set again, which spares the piano roll a
        // repaint.
        const int key = ((s.keyRoot % 12) + 12) % 12;
        if (key != c.pianoRollKey() && c.setPianoRollKey)
            c.setPianoRollKey (key);
        if (c.setPianoRollScale)
            c.setPianoRollScale (s.scale);
    }
    // The summary is built from the boxes' texts, so it has to follow the key and scale
    // selections.
    refreshSummary (c);

    if (settable (c.volumeKnob, s.masterVolume))
        c.volumeKnob.setValue (s.masterVolume, juce::dontSendNotification);
    c.volumeLabel.setText (ToolbarText::masterGainLabelText (s.masterVolume), juce::dontSendNotification);
    if (c.arrangementMaster)
        c.arrangementMaster (s.masterVolume, s.masterPan);

    // One transport callback is enough to bypass both of the shell's own buttons.
    if (c.transportLoop || c.transportMetronome)
    {
        if (c.transportLoop)
            c.transportLoop (s.loopEnabled);
        if (c.transportMetronome)
            c.transportMetronome (s.metronomeEnabled);
    }
    else
    {
        bool moved = false;
        if (c.loopButton != nullptr)
            moved = setToggle (*c.loopButton, s.loopEnabled);
        // setToggle stands before the "or": the other way round, a moved loop button would
        // short-circuit it and leave the metronome button stale.
        if (c.metronomeButton != nullptr)
            moved = setToggle (*c.metronomeButton, s.metronomeEnabled) || moved;
        if (moved && c.refreshToggleImages)
            c.refreshToggleImages();
    }
    // Until the settings are loaded, a snapshot's loop state neither replaces the remembered one
    // nor triggers a save. The new value is stored before saveSettings runs, so the callback can
    // already read it.
    if (memory.settingsLoaded && s.loopEnabled != memory.rememberedLoop)
    {
        memory.rememberedLoop = s.loopEnabled;
        if (memory.saveSettings)
            memory.saveSettings();
    }

    // Mode 0 is not remembered: after Latch (2) and then Read (0), the memory still holds 2.
    if (s.automationMode != 0)
        memory.lastAutomationMode = s.automationMode;
    const bool automationMoved = setToggle (c.automationButton, s.automationMode != 0);
    // The tooltip is set on every push because a change from Touch to Latch leaves the toggle on
    // and would otherwise go unnoticed.
    c.automationButton.setTooltip ("Automation mode: " + ToolbarText::automationModeName (s.automationMode) +
                                   " (click to toggle writing)");
    if (automationMoved && c.refreshButtonImages)
        c.refreshButtonImages();
    if (c.recorder != nullptr)
        c.recorder->setMode (juce::jlimit (0, 3, s.automationMode));

    showHistoryButtonState (c.undoButton, s.canUndo);
    showHistoryButtonState (c.redoButton, s.canRedo);
    c.recordControl.setEnabled (s.hasArmedTrack || s.takeRunning);
}

void showHistoryButtonState (juce::Button& button, bool available)
{
    button.setEnabled (available);
    button.setAlpha (available ? 1.0f : 0.4f);
}
} // namespace Virodad
