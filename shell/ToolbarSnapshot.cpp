#include "shell/ToolbarSnapshot.h"

#include "shell/AutomationWriteEngine.h"
#include "widgets/MusicalSettingsButton.h"

#include <cmath>

namespace Virodad
{
juce::String toolbarTempoText (double bpm)
{
    auto text = juce::String (juce::jlimit (30.0, 240.0, bpm), 2);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

juce::String toolbarVolumeText (double gain)
{
    if (gain <= 0.000001)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e"); // U+2212 U+221E
    const double db = gain > 0.0 ? juce::jmax (20.0 * std::log10 (gain), -100.0) : -100.0;
    const int n = (int)std::lround (db);
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}

int timeSignatureItemId (int numerator, int denominator)
{
    static const int table[][3] = {{2, 4, 1}, {3, 4, 2}, {4, 4, 3},  {5, 4, 4},  {6, 4, 5},  {7, 4, 6},
                                   {3, 8, 7}, {6, 8, 8}, {7, 8, 9}, {9, 8, 10}, {12, 8, 11}};
    for (const auto& row : table)
        if (row[0] == numerator && row[1] == denominator)
            return row[2];
    return 3;
}

juce::String automationModeName (int mode)
{
    static const char* names[] = {"Read", "Touch", "Latch", "Write"};
    return mode >= 0 && mode <= 3 ? names[mode] : "Read";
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
        c.tempoLabel.setText (toolbarTempoText (s.tempo), juce::dontSendNotification);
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
    c.volumeLabel.setText (toolbarVolumeText (s.masterVolume), juce::dontSendNotification);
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
    c.automationButton.setTooltip ("Automation mode: " + automationModeName (s.automationMode) +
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
