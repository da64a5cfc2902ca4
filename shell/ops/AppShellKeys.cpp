// Where a key press goes (ShellKeyRouting): the shell fills each stage from
// its parts. The computer-keyboard piano plays on the live MIDI input, its
// held notes released when the window is left.

#include "shell/AppShell.h"
#include "shell/ops/ShellKeyRouting.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ClipboardOps.h"
#include "shell/state/CommandsState.h"
#include "shell/state/MidiState.h"
#include "shell/state/WindowOps.h"

#include "app/settings/SettingsFile.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ContentEditorContainer.h"
#include "shell/PianoRollQuickTool.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/TutorialState.h"
#include "store/StateStore.h"
#include <juce_gui_extra/juce_gui_extra.h>

#include "Common/AppLog.h"
#include "editors/AppClipboard.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "remote/ComputerKeyboardNoteMap.h"
#include "shell/ArrangementEditController.h"
#include "shell/ShellMixer.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/NoteSelector.h"
#include "widgets/tutorial/TutorialInputShield.h"

// The key routing's stages, which only this file fills.
namespace
{
struct KeyTag;
}
template <> struct AppShell::Steps<KeyTag>
{
    static Virodad::ShellKeyStages makeKeyStages (AppShell& shell, juce::Component* originating, bool listenerForm);
};

namespace
{
bool isEditorWindowOf (const Virodad::PluginEditorWindows& windows, const juce::Component* top)
{
    for (const auto& [track, window] : windows.instrumentWindows)
        if (window.get() == top)
            return true;
    for (const auto& [key, entry] : windows.effectWindows)
        if (entry.window.get() == top)
            return true;
    for (const auto& [key, window] : windows.midiEffectWindows)
        if (window.get() == top)
            return true;
    return false;
}
} // namespace

// Keys (shell/ops/AppShellKeys.cpp): the stage that took the last key, the
// computer-keyboard piano, and the command bindings' hook (pass 0 the
// priority bindings, 1 the normal ones); without it the shell's own keys.
namespace
{
// Text input: a text editor (read-only ones too: their copy key copies their
// text), a code editor, or a label whose editor is open, or inside one.
bool countsAsTextInput (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        if (dynamic_cast<const juce::TextEditor*> (c) != nullptr ||
            dynamic_cast<const juce::CodeEditorComponent*> (c) != nullptr)
            return true;
        if (auto* label = dynamic_cast<const juce::Label*> (c);
            label != nullptr && label->getCurrentTextEditor() != nullptr)
            return true;
    }
    return false;
}

bool holdsFocusedTextInput (const juce::Component& component)
{
    if (component.hasKeyboardFocus (true) && countsAsTextInput (&component))
        return true;
    for (auto* child : component.getChildren())
        if (child->hasKeyboardFocus (true) && holdsFocusedTextInput (*child))
            return true;
    return false;
}
} // namespace

bool AppShell::isTextInputEventContext (const juce::Component* originating)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (countsAsTextInput (originating) || countsAsTextInput (focused))
        return true;
    const auto* from = originating != nullptr ? originating : focused;
    return from != nullptr && holdsFocusedTextInput (*from->getTopLevelComponent());
}

bool AppShell::handleMixerArrowKeys (const juce::KeyPress& key, juce::Component* originating)
{
    const bool arrow = key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey);
    if (!arrow || key.getModifiers().isAnyModifierKeyDown() || mixer == nullptr ||
        isTextInputEventContext (originating))
        return false;
    // Only while the user works in the mixer: its own window, or the bottom tabs showing it.
    const bool addressed = tabSets->bottomTabs.poppedOutTabNames().contains ("Mixer")
                               ? mixer->getPanel().hasKeyboardFocus (true)
                               : values.bottomPanelVisible && tabSets->bottomTabs.hasKeyboardFocus (true) &&
                                     tabSets->bottomTabs.getCurrentTabName() == "Mixer";
    if (!addressed)
        return false;
    // Left and Right step the mixer's selection through its shown channels and the master.
    return mixer->getPanel().selectAdjacentChannel (key.isKeyCode (juce::KeyPress::leftKey) ? -1 : 1);
}

void ShellWindowOps::wireTypingPiano (AppShell& shell)
{
    shell.typingPiano.setLayout (Virodad::keyboardLayoutFromText (shell.values.kbLayout));
    // The octave, transposition and velocity the settings kept (read only
    // with a MIDI device handler, as they are written).
    if (shell.midiState->midiController != nullptr)
    {
        shell.typingPiano.setOctave (shell.values.kbOctave);
        shell.typingPiano.setTranspose (shell.values.kbTransposeSemitones);
        shell.typingPiano.setVelocity (shell.values.kbVelocity);
    }
    shell.typingPiano.onNoteOn = [&shell] (int note, int velocity) { shell.sendTypingNoteOn (note, velocity); };
    shell.typingPiano.onNoteOff = [&shell] (int note) { shell.sendTypingNoteOff (note); };
    // The note pickers' computer keys follow the piano's octave.
    NoteSelector::setComputerKeyboardOctave (shell.typingPiano.getOctave());
    shell.typingPiano.onOctaveChanged = [&shell] (int octave)
    {
        NoteSelector::setComputerKeyboardOctave (octave);
        shell.showStatusMessage ("Keyboard octave: " + juce::String (octave));
    };
    // A velocity key changes the shell's velocity too, and the menus' tick follows it.
    shell.typingPiano.onVelocityChanged = [&shell] (int velocity, int)
    {
        shell.values.kbVelocity = velocity;
        shell.menuItemsChanged();
        shell.showStatusMessage ("Keyboard velocity: " + juce::String (velocity));
    };
}

bool AppShell::shouldRouteKeysToTypingPiano (juce::Component* originating) const
{
    if (!values.keyboardPianoEnabled || !isTypingPianoPollingWanted() || nativeDialogOpen)
        return false;
    if (isTextInputEventContext (originating))
        return false;
    // The keyboard focus in a window of another kind (a dialog, the preferences)
    // keeps its keys there; a plug-in editor or a popped-out tab counts as the shell's.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && !isInPoppedOutTabWindow (focused) &&
        focused->getTopLevelComponent() != getTopLevelComponent())
        return isEditorWindowOf (editorWindows, focused->getTopLevelComponent());
    return true;
}

Virodad::ShellKeyStages AppShell::Steps<KeyTag>::makeKeyStages (AppShell& shell, juce::Component* originating,
                                                                bool listenerForm)
{
    Virodad::ShellKeyStages s;
    // Through the listener come the main window's own leftover keys and those
    // of the shell's other windows; of these only a popped-out tab stands for
    // the main window (an effect detail window or the lobby must not edit the project).
    const bool otherWindow =
        listenerForm && originating != nullptr && originating->getTopLevelComponent() != shell.getTopLevelComponent();
    const bool fromTabWindow = otherWindow && shell.isInPoppedOutTabWindow (originating);
    const bool mainSetHears = !otherWindow || fromTabWindow;
    s.listenerForm = listenerForm;
    s.fromTabWindow = fromTabWindow;
    s.otherWindow = otherWindow;
    s.windowActive = [&shell] { return shell.windowActive; };
    s.tutorialRunning = [&shell] { return shell.tutorialRunning.load(); };
    s.stopTutorial = [&shell] { shell.stopTutorial(); };
    s.textInputTarget = [originating] { return isTextInputEventContext (originating); };
    s.releaseTypingKeys = [&shell] { shell.typingPiano.releaseAllHeldKeys(); };
    // The piano's own test decides which windows play it (the shell's floating windows do).
    s.routesToTypingPiano = [&shell, originating] { return shell.shouldRouteKeysToTypingPiano (originating); };
    s.isPianoKey = [&shell] (const juce::KeyPress& k) {
        return shell.typingPiano.isPianoKey (k.getKeyCode(),
                                             Virodad::TypingPianoKeys::modifierFlags (k.getModifiers()));
    };
    s.typingPiano = [&shell] (const juce::KeyPress& k)
    { return shell.typingPiano.keyDown (k.getKeyCode(), Virodad::TypingPianoKeys::modifierFlags (k.getModifiers())); };
    auto mainSet = [&shell] (const juce::KeyPress& k, int pass)
    {
        return shell.commandKeyHandler ? shell.commandKeyHandler (k, pass)
                                       : shell.commands->mainCommands.handleKeyPress (k, pass);
    };
    auto& floatingSet = shell.commands->floatingWindowCommands;
    // Another window's keys meet the floating-window bindings first (their
    // commands run through the registry); the main set hears only the main
    // window and a popped-out tab.
    s.priorityBindings = [mainSet, &floatingSet, otherWindow, mainSetHears] (const juce::KeyPress& k)
    { return (otherWindow && floatingSet.handleKeyPress (k, 0)) || (mainSetHears && mainSet (k, 0)); };
    if (otherWindow)
        s.floatingBindings = [&floatingSet] (const juce::KeyPress& k) { return floatingSet.handleKeyPress (k, 1); };
    if (mainSetHears)
        s.normalBindings = [mainSet] (const juce::KeyPress& k) { return mainSet (k, 1); };
    s.mixerArrows = [&shell, originating] (const juce::KeyPress& k)
    { return shell.handleMixerArrowKeys (k, originating); };
    // The clip editors are reachable from the Content tab of the bottom panel
    // when it is the active panel, or from the popped-out Content tab.
    auto reachable = [&shell, originating] (juce::Component* editor)
    {
        auto* active = shell.clipEditors->contentEditors.getActiveEditor();
        if (editor == nullptr || active == nullptr || active->getComponent() != editor)
            return false;
        if (shell.activePanel == 2 && shell.tabSets->bottomTabs.getCurrentTabName() == "Content")
            return true;
        return originating != nullptr && shell.isInPoppedOutContentTab (originating) && editor->isShowing();
    };
    // The editor the content tab shows takes the main window's keys; another
    // window's only while the clip editors are in front.
    auto editorTakes = [&shell, reachable, otherWindow] (juce::Component& editor)
    {
        if (otherWindow)
            return reachable (&editor);
        auto* active = shell.clipEditors->contentEditors.getActiveEditor();
        return active != nullptr && active->getComponent() == &editor && editor.isShowing();
    };
    s.pianoRollEditKeys = [&shell, editorTakes] (const juce::KeyPress& k)
    { return editorTakes (shell.pianoRoll) && shell.pianoRoll.getRoll().keyPressed (k); };
    s.pianoRollToolKeys = s.pianoRollEditKeys;
    s.sampleEditorEditKeys = [&shell, editorTakes] (const juce::KeyPress& k)
    { return editorTakes (*shell.clipEditors->sampleEditor) && shell.clipEditors->sampleEditor->keyPressed (k); };
    s.beatsGridEditKeys = [&shell, editorTakes] (const juce::KeyPress& k)
    {
        return shell.clipEditors->beatsEditor != nullptr && editorTakes (*shell.clipEditors->beatsEditor) &&
               shell.clipEditors->beatsEditor->getGrid().keyPressed (k);
    };
    s.mappedControls = [] (const juce::KeyPress& k) { return MappedControlHelpers::dispatchKeyPress (k); };
    s.deleteSelectedClips = [&shell] { shell.deleteSelectedClips(); };

    s.pianoRollReachable = [reachable, &shell] { return reachable (&shell.pianoRoll); };
    s.sampleEditorReachable = [reachable, &shell] { return reachable (shell.clipEditors->sampleEditor.get()); };
    s.beatsEditorReachable = [reachable, &shell] { return reachable (shell.clipEditors->beatsEditor.get()); };
    s.clipboardHoldsNotes = [] { return appClipboard().kind == 2; };
    s.pianoRollClipboardKeys = [&shell] (const juce::KeyPress& k) { return shell.pianoRoll.getRoll().keyPressed (k); };
    s.sampleEditorClipboardKeys = [&shell] (const juce::KeyPress& k)
    { return shell.clipEditors->sampleEditor->keyPressed (k); };
    s.beatsGridClipboardKeys = [&shell] (const juce::KeyPress& k)
    { return shell.clipEditors->beatsEditor != nullptr && shell.clipEditors->beatsEditor->getGrid().keyPressed (k); };
    s.selectAllClips = [&shell]
    {
        if (shell.arrangementPresenter == nullptr)
            return false;
        ShellClipboardOps::selectAllTrackContent (shell);
        return true;
    };
    s.copyClips = [&shell] (bool cut)
    {
        if (shell.arrangementEditController != nullptr)
            copySelectedTrackContent (*shell.arrangementEditController, cut);
    };
    s.pasteClips = [&shell] (bool asAlias) { shell.pasteTrackContent (asAlias); };
    return s;
}

// The shell's keys: space plays or stops, the undo and redo keys step the
// history. Windows of the shell (plug-in editors, popped-out tabs) pass
// their keys on through the key listener form.
bool AppShell::keyPressed (const juce::KeyPress& key)
{
    if (Virodad::AppLog::isVerbose())
        Virodad::AppLog::write ("AppShell::keyPressed - Key pressed: " + juce::String (key.getKeyCode()) +
                                " Modifiers: " + juce::String (key.getModifiers().getRawFlags()));
    lastKeyStage = Virodad::routeShellKey (Steps<KeyTag>::makeKeyStages (*this, nullptr, false), key);
    return lastKeyStage != Virodad::ShellKeyStage::none && lastKeyStage != Virodad::ShellKeyStage::inactive &&
           lastKeyStage != Virodad::ShellKeyStage::clipboardPassThrough;
}

bool AppShell::keyPressed (const juce::KeyPress& key, juce::Component* originating)
{
    // The window's listener routes the clipboard keys itself.
    lastKeyStage = Virodad::routeShellKey (Steps<KeyTag>::makeKeyStages (*this, originating, true), key);
    return lastKeyStage != Virodad::ShellKeyStage::none && lastKeyStage != Virodad::ShellKeyStage::inactive &&
           lastKeyStage != Virodad::ShellKeyStage::clipboardPassThrough;
}

bool AppShell::keyStateChanged (bool isKeyDown)
{
    if (!isKeyDown)
        pollTypingPiano();
    updatePianoRollQuickTool();
    return false;
}

// The popped-out tab windows' key releases, which the shell hears as their key listener.
bool AppShell::keyStateChanged (bool isKeyDown, juce::Component* originating)
{
    if (originating != nullptr && isInPoppedOutTabWindow (originating))
        keyStateChanged (isKeyDown);
    return false;
}

void AppShell::pollTypingPiano()
{
    const std::function<bool (int)> isDown = [] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); };
    // Nothing held and nothing down: the window system is not asked for the modifiers.
    if (!typingPiano.pollCouldChange (isDown))
        return;
    typingPiano.pollHeldKeys (
        isTypingPianoPollingWanted() && shouldRouteKeysToTypingPiano (findTypingPianoFocusWindow()) &&
            juce::Process::isForegroundProcess(),
        Virodad::TypingPianoKeys::modifierFlags (juce::ModifierKeys::getCurrentModifiersRealtime()), isDown);
}

// The main window became active or not: on activation the keyboard focus
// comes to the shell unless it is already inside it.
void AppShell::handleMainWindowActiveChanged (bool active)
{
    windowActive = active;
    if (active)
    {
        // While a lesson runs its shield has the keys, whatever held them when the window went away.
        if (auto* shield = tutorials->lessonInputShield.get();
            tutorialRunning.load() && shield != nullptr && shield->isShowing())
        {
            if (!shield->hasKeyboardFocus (false))
                shield->grabKeyboardFocus();
            return;
        }
        // Keys come back to the tracks area, where the user's keys act first.
        if (!hasKeyboardFocus (true))
        {
            if (arrangementPanel != nullptr && arrangementPanel->isShowing())
                arrangementPanel->grabKeyboardFocus();
            else
                grabKeyboardFocus();
        }
        return;
    }
    typingPiano.releaseAllHeldKeys();
    clearPianoRollActiveKeys();
    // Another program took over: nothing may keep sounding. Moving between the shell's own windows keeps the notes.
    if (!testMode && !juce::Process::isForegroundProcess())
        engine.queueLiveMidi (juce::MidiMessage::allNotesOff (1));
    // The key's release may land in another window: the lent pencil ends here, unless a drag still uses it.
    if (auto& roll = pianoRoll.getRoll(); !roll.isMouseButtonDown (true))
        Virodad::returnLentPianoRollTool (roll, clipEditors->pianoRollQuickToolOn,
                                          clipEditors->pianoRollQuickToolRestore);
}
