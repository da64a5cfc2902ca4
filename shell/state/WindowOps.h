#pragma once

#include "shell/AppShell.h"

// The shell's construction phases and the window's wiring and layout steps:
// the constructor, the tear-down and resized() run them, nothing else does.
struct ShellWindowOps
{
    // Construction phases and their parts.
    static void buildWindowParts (AppShell& shell);
    static void buildPanels (AppShell& shell);
    static void wireRack (AppShell& shell);
    // The shell's answers for the rack's instrument slot (shell/AppShellRackInstrumentServices.cpp).
    static void wireRackInstrumentServices (AppShell& shell);
    static void wireToolbarCallbacks (AppShell& shell);
    static void wireToolbarIndicators (AppShell& shell);
    static void buildTabPopOuts (AppShell& shell);
    static void wirePianoRollCallbacks (AppShell& shell);
    static void wireToolbarMenus (AppShell& shell);
    static void wireTypingPiano (AppShell& shell);
    static void wireGridSnapChoices (AppShell& shell);
    static void installControlProviders (AppShell& shell);
    static void uninstallControlProviders (AppShell& shell);
    static void installTestStateProviders (AppShell& shell);
    static void buildShellOperations (AppShell& shell);
    // The settings windows and what they read and change (shell/AppShellPreferenceDeps.cpp).
    static void buildSettingsDialogs (AppShell& shell);
    static void layoutSongwritingPartner (AppShell& shell);
    static void layoutClipInfoPanel (AppShell& shell);
    static void layoutTutorialPlayer (AppShell& shell);
    static void layoutCollabOverlays (AppShell& shell);
    static void updateTitle (AppShell& shell);
    // The arrangement's presenter (arrangement/ArrangementCallbacks.cpp), made once.
    static void buildArrangement (AppShell& shell);
    // The browser column and the drop controller (AppShellBrowser.cpp).
    static void setUpBrowserPanel (AppShell& shell);
    static void setUpBrowserDrops (AppShell& shell);
    static void attachShortcutRegistry (AppShell& shell);
    // The local singing runtime and the singer's dictionary look-up, made once in the constructor.
    static void createSoulXRuntime (AppShell& shell);
    static void createStemController (AppShell& shell, const Virodad::StemRuntimeSources& sources);
    // The roll's engine hooks, its interaction preferences read from the settings values.
    static Virodad::PianoRollEngineAccess makeShellPianoRollAccess (AppShell& shell);
    static void wirePianoRollStoreBinding (AppShell& shell);
    static void wireBeatsEditorShellCallbacks (AppShell& shell);
    static void makeMidiRecorderService (AppShell& shell);
    static void applyLoadedPreferences (AppShell& shell);
    // The deferred start-up step: after a run that did not end cleanly, its newest backup is offered once.
    static void offerRecoveryOfInterruptedWork (AppShell& shell);
    // The tear-down's first step: the application state and what holds on to it.
    static void shutDownStateStore (AppShell& shell);
};
