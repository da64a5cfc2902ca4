#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The views' follow-ups after a state apply or a clock tick: the arrangement, the toolbar
// and its lights, the clip editors, the grid combos, the bottom tabs' natural heights.
struct ShellViewOps
{
    static void refreshArrangement (AppShell& shell);
    static void updateArrangementPlayhead (AppShell& shell);
    // The toolbar and title follow the applied state.
    static void updateToolbarFromState (AppShell& shell, const VirodadStore::AppState& state);
    // The playheads task's step for the toolbar's MIDI lights.
    static void updateToolbarIndicators (AppShell& shell);
    // The selected clip's editor in the Content tab, or the empty overlay.
    static void showClipInContentEditors (AppShell& shell, TrackContent* clip);
    // The user's own first notes in a newly shown clip keep the roll where it is.
    static void cancelPendingScrollToNotes (AppShell& shell);
    // The choices for the state as it is, with the devices of the last refresh.
    static void giveBeatsEditorChoices (AppShell& shell);
    static void readGridCombos (AppShell& shell);
    static int naturalBottomTabHeight (const juce::String& tabName);
};
