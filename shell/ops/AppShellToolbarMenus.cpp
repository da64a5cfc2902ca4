// The toolbar's right-click menus: the metronome's volume, accent and
// count-in, and the tuning fork's reference frequency.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MainToolbar.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"

#include "effects/NonstandardCondition.h"
#include "shell/MetronomeVolumeMenuItem.h"
#include "shell/ops/ToolbarMenuRules.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellControlServer.h"

// Makes the shell a mouse listener of two toolbar buttons and of the main panels, so that
// mouseDown can open a menu or change the active panel. Each menu is shown asynchronously and its
// choice comes back as an item id to an apply method, which reads the current values again.
// Metronome volume and accent go through store actions with undo; the tuning frequency and the
// reference tone live in the engine, so their changes are published to clients explicitly. The
// panels must exist when this runs, as a missing one is skipped.
void ShellWindowOps::wireToolbarMenus (AppShell& shell)
{
    shell.toolbar.metronomeButton.addMouseListener (&shell, false);
    shell.toolbar.tuningForkButton.addMouseListener (&shell, false);
    // A press anywhere in a main panel makes it the one the shell's commands act on,
    // also where the press does not move the keyboard focus.
    if (shell.browserSlot != nullptr)
        shell.browserSlot->addMouseListener (&shell, true);
    if (shell.arrangementPanel != nullptr)
        shell.arrangementPanel->addMouseListener (&shell, true);
    shell.tabSets->bottomTabs.addMouseListener (&shell, true);
}

// Menus come first: a right-click on one of the two buttons opens its menu and leaves the active
// panel alone. Other presses are matched to a panel; an ordinary click on a toolbar button matches
// none and changes nothing here.
void AppShell::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && event.eventComponent == &toolbar.tuningForkButton)
        return showTuningPopup();
    if (event.mods.isPopupMenu() && event.eventComponent == &toolbar.metronomeButton)
        return showMetronomeOptionsMenu();
    // The event names the innermost component pressed, so the loop climbs its parents until it
    // meets a panel or the shell. A press on a track header inside the arrangement panel thus ends
    // in setActivePanel (0).
    for (auto* c = event.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (c == browserSlot.get())
            return setActivePanel (1);
        if (c == arrangementPanel.get())
            return setActivePanel (0);
        if (c == &tabSets->bottomTabs)
            return setActivePanel (2);
    }
}

// The toolbar's right-click menus (shell/ops/AppShellToolbarMenus.cpp) and
// what their choices do (item ids as the menus number them).
void AppShell::showMetronomeOptionsMenu()
{
    const auto& project = store.getState().project;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Metronome");
    // The two callbacks do different work: the first only sets the engine's volume, limited to
    // 0..1 (1.3 becomes 1.0), and the second records the value in the store as an undoable change.
    auto item = std::make_unique<Virodad::MetronomeVolumeMenuItem> (
        project.metronomeVolume, [this] (float v) { engine.metronomeVolume.store (juce::jlimit (0.0f, 1.0f, v)); },
        [safe = juce::WeakReference<AppShell> (this)] (float v)
        {
            if (safe == nullptr)
                return;
            VirodadStore::SetMetronomeAction set;
            // The action carries the on/off state along with the volume, so the current state is
            // read here; otherwise changing the volume could switch the metronome on or off.
            set.enabled = safe->store.getState().project.metronomeEnabled;
            set.volume = v;
            set.undo = VirodadStore::makeActionUndoInfo ("Set metronome", true, false);
            VirodadStore::dispatchSetMetronomeAction (safe->store, set);
        });
    menu.addCustomItem (1, std::move (item), nullptr, "Volume");
    menu.addSeparator();
    menu.addItem (102, "Accent first beat", true, project.metronomeAccentEnabled);
    menu.addItem (103, "Count-in before recording", true, values.countInEnabled);
    // Returns at once, and the shell may be gone when the choice arrives. Closing the menu without
    // a choice gives 0, which applyMetronomeMenuChoice ignores.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.metronomeButton),
                        [safe = juce::WeakReference<AppShell> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyMetronomeMenuChoice (result);
                        });
}

// The ids must match those given to the menu items. Each toggle starts from the value at the time
// of the choice, not from the tick that was drawn.
void AppShell::applyMetronomeMenuChoice (int result)
{
    if (result == 102)
    {
        VirodadStore::SetMetronomeAccentAction accent;
        accent.enabled = !store.getState().project.metronomeAccentEnabled;
        accent.undo = VirodadStore::makeActionUndoInfo ("Set metronome accent", true, false);
        VirodadStore::dispatchSetMetronomeAccentAction (store, accent);
    }
    else if (result == 103)
    {
        // Count-in is held in the shell's own values, not in the project, so no store action is
        // dispatched here.
        setCountInEnabled (!values.countInEnabled);
    }
}

void AppShell::showTuningPopup()
{
    const double current = engine.testToneFrequency.load();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Tuning Frequency");
    const char* names[] = {"A = 440 Hz (Standard)", "A = 432 Hz (Verdi)", "A = 442 Hz (Modern)", "A = 444 Hz"};
    // Ids start at 1 because a pop-up menu returns 0 when it is dismissed. The tick needs an exact
    // match: a custom frequency that equals no preset leaves all four unticked.
    for (int id = 1; id <= 4; ++id)
        menu.addItem (id, names[id - 1], true, current == Virodad::tuningMenuFrequency (id));
    menu.addSeparator();
    menu.addItem (100, "Custom...");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.tuningForkButton),
                        [safe = juce::WeakReference<AppShell> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyTuningMenuChoice (result);
                        });
}

void AppShell::applyTuningMenuChoice (int result)
{
    // A positive result means a preset was chosen. The frequency is stored first, because the
    // tooltip is rebuilt from the engine's value.
    if (const double hz = Virodad::tuningMenuFrequency (result); hz > 0.0)
    {
        engine.testToneFrequency.store (hz);
        setupTuningForkButton();
        publishControlStateEvents (store.getState());
        return;
    }
    // Only "Custom..." goes on to the text dialog; other ids without a frequency, such as that of
    // a dismissed menu, end here.
    if (result != 100)
        return;
    Virodad::ThemedDialog::showTextInput ("Custom Tuning", "Enter frequency (Hz):",
                                          juce::String (engine.testToneFrequency.load()),
                                          [safe = juce::WeakReference<AppShell> (this)] (const juce::String& text)
                                          {
                                              if (safe != nullptr)
                                                  safe->applyCustomTuning (text);
                                          },
                                          this);
}

void AppShell::applyCustomTuning (const juce::String& text)
{
    // getDoubleValue reads a leading number and ignores what follows, so "440 Hz" gives 440. Text
    // without a number gives 0, which is below the accepted range and is reported, leaving the old
    // tuning in place.
    const double hz = text.getDoubleValue();
    if (!Virodad::isCustomTuningAccepted (hz))
    {
        reportNonstandardCondition ("tuning_freq_out_of_range",
                                    "Custom tuning frequency out of valid range (20-20000 Hz).",
                                    "Entered value: " + juce::String (hz), "AppShell::showTuningForkPopup");
        return;
    }
    engine.testToneFrequency.store (hz);
    setupTuningForkButton();
    publishControlStateEvents (store.getState());
}

bool AppShell::isTuningForkActive() const noexcept { return engine.testToneEnabled.load(); }

// The reference tone on or off (a restart from phase 0 only when it was
// off); the toolbar button follows, posted and without a notification.
void AppShell::setTuningForkActive (bool on)
{
    if (on && ! isTuningForkActive())
        engine.startTestTone();
    else if (! on && isTuningForkActive())
        engine.stopTestTone();
    // The fork lives in the engine, not the store: no state change tells the clients.
    publishControlStateEvents (store.getState());
    // The button is set when the posted message runs, and the state is read then, so after a quick
    // on and off it shows the final state.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<AppShell> (this)] {
        if (safe != nullptr)
            safe->toolbar.tuningForkButton.setToggleState (safe->isTuningForkActive(), juce::dontSendNotification);
    });
}

// Must be called after each frequency change, as the tooltip holds a copy of the value as text,
// with one decimal: 440 is shown as "A440.0".
void AppShell::setupTuningForkButton()
{
    toolbar.tuningForkButton.setTooltip ("Tuning Fork (A" + juce::String (engine.testToneFrequency.load(), 1)
                                         + ")\nClick to toggle reference tone\nRight-click to change tuning");
}
