#pragma once

#include "store/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class AutomationWriteEngine;

// The transport and project state the toolbar shows, built by the shell from
// its cached state.
struct ToolbarSnapshot
{
    double tempo = 120.0;
    int timeSigNumerator = 4, timeSigDenominator = 4;
    int keyRoot = 0; // 0..11
    int scale = 0;   // 0..12
    double masterVolume = 1.0; // linear gain
    float masterPan = 0.0f;
    bool loopEnabled = false, metronomeEnabled = false;
    int automationMode = 0; // 0 Read, 1 Touch, 2 Latch, 3 Write
    bool canUndo = false, canRedo = false;
    bool hasArmedTrack = false;
    // A take or its count-in runs: the record control is what stops it, so it
    // stays enabled after the last track is disarmed.
    bool takeRunning = false;
};

// The snapshot of a state; undo and redo are the shell's own answers (they
// count plug-in gestures and a collaboration session's history too).
ToolbarSnapshot toolbarSnapshotOf (const VirodadStore::AppState& state, bool canUndo, bool canRedo);

// An undo or redo button: enabled when it can act, faded to 0.4 when not.
void showHistoryButtonState (juce::Button& button, bool available);

// The toolbar controls a snapshot is pushed into. The shell that builds the
// toolbar fills it; loop and metronome are either the shell's own buttons or
// the transport bar's callbacks. Optional hooks reach the arrangement and
// piano roll while they exist.
struct ToolbarControls
{
    juce::Slider& tempoKnob;
    juce::Label& tempoLabel;
    juce::ComboBox& timeSignatureBox;
    juce::ComboBox& keyBox;
    juce::ComboBox& scaleBox;
    juce::Button& musicalSettings; // showMusicalSummary
    juce::Slider& volumeKnob;
    juce::Label& volumeLabel;
    juce::Button& automationButton;
    juce::Button& undoButton;
    juce::Button& redoButton;
    juce::Component& recordControl;
    juce::Button* loopButton = nullptr;
    juce::Button* metronomeButton = nullptr;
    // The transport bar, when it replaces the two buttons.
    std::function<void (bool)> transportLoop, transportMetronome;
    // Pictures that follow a toggle, asked only when it moved: the shell's
    // own loop and metronome buttons, and the automation button.
    std::function<void()> refreshToggleImages;
    std::function<void()> refreshButtonImages;

    std::function<void (double)> arrangementTempo;
    std::function<void (double volume, float pan)> arrangementMaster;
    // Piano roll: its key, a new key (highlight refreshed, repainted), its scale.
    std::function<int()> pianoRollKey;
    std::function<void (int)> setPianoRollKey, setPianoRollScale;

    AutomationWriteEngine* recorder = nullptr;
};

// What the push remembers between snapshots.
struct ToolbarPushMemory
{
    int lastAutomationMode = 0; // the last non-zero mode
    bool settingsLoaded = false;
    bool rememberedLoop = false;
    std::function<void()> saveSettings;
};

void applyToolbarSnapshot (ToolbarControls& controls, ToolbarPushMemory& memory, const ToolbarSnapshot& s);

// The musical settings button's text from the three boxes: a
// MusicalSettingsButton gets the two-line summary; any button gets the
// one-line text "key scale  signature".
void showMusicalSummary (juce::Button& button, const juce::ComboBox& key, const juce::ComboBox& scale,
                         const juce::ComboBox& signature);

// The time-signature item id; 3 (4/4) for signatures not offered.
int timeSignatureItemId (int numerator, int denominator);
juce::String automationLaneSizeName (int size);
} // namespace Virodad
