#include "shell/ToolbarSnapshot.h"

#include "shell/AutomationWriteEngine.h"
#include "shell/ToolbarText.h"
#include "widgets/MusicalSettingsButton.h"
#include "widgets/ValueTexts.h"

#include <cmath>

namespace Virodad
{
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
    c.musicalSettings.setSummary (c.keyBox.getText() + " " + c.scaleBox.getText(), c.timeSignatureBox.getText());
}
} // namespace

void applyToolbarSnapshot (ToolbarControls& c, ToolbarPushMemory& memory, const ToolbarSnapshot& s)
{
    if (std::abs (c.tempoKnob.getValue() - s.tempo) > 0.001)
    {
        c.tempoKnob.setValue (s.tempo, juce::dontSendNotification);
        c.tempoLabel.setText (formatBpmText (s.tempo), juce::dontSendNotification);
    }
    if (c.arrangementTempo)
        c.arrangementTempo (s.tempo);

    selectIfDifferent (c.timeSignatureBox, timeSignatureItemId (s.timeSigNumerator, s.timeSigDenominator));
    refreshSummary (c);

    selectIfDifferent (c.keyBox, juce::jlimit (1, 12, s.keyRoot + 1));
    selectIfDifferent (c.scaleBox, juce::jlimit (1, 13, s.scale + 1));
    if (c.pianoRollKey)
    {
        const int key = ((s.keyRoot % 12) + 12) % 12;
        if (key != c.pianoRollKey() && c.setPianoRollKey)
            c.setPianoRollKey (key);
        if (c.setPianoRollScale)
            c.setPianoRollScale (s.scale);
    }
    refreshSummary (c);

    if (std::abs (c.volumeKnob.getValue() - s.masterVolume) > 0.001)
        c.volumeKnob.setValue (s.masterVolume, juce::dontSendNotification);
    c.volumeLabel.setText (ToolbarText::masterGainLabelText (s.masterVolume), juce::dontSendNotification);
    if (c.arrangementMaster)
        c.arrangementMaster (s.masterVolume, s.masterPan);

    if (c.transportLoop || c.transportMetronome)
    {
        if (c.transportLoop)
            c.transportLoop (s.loopEnabled);
        if (c.transportMetronome)
            c.transportMetronome (s.metronomeEnabled);
    }
    else
    {
        if (c.loopButton != nullptr)
            c.loopButton->setToggleState (s.loopEnabled, juce::dontSendNotification);
        if (c.metronomeButton != nullptr)
            c.metronomeButton->setToggleState (s.metronomeEnabled, juce::dontSendNotification);
    }
    if (memory.settingsLoaded && s.loopEnabled != memory.rememberedLoop)
    {
        memory.rememberedLoop = s.loopEnabled;
        if (memory.saveSettings)
            memory.saveSettings();
    }

    if (s.automationMode != 0)
        memory.lastAutomationMode = s.automationMode;
    c.automationButton.setToggleState (s.automationMode != 0, juce::dontSendNotification);
    c.automationButton.setTooltip ("Automation mode: " + ToolbarText::automationModeName (s.automationMode) +
                                   " (click to toggle writing)");
    if (c.refreshButtonImages)
        c.refreshButtonImages();
    if (c.recorder != nullptr)
        c.recorder->setMode (juce::jlimit (0, 3, s.automationMode));

    c.undoButton.setEnabled (s.canUndo);
    c.redoButton.setEnabled (s.canRedo);
    c.recordControl.setEnabled (s.hasArmedTrack);
}
} // namespace Virodad
