/*
 * Offers a key press to a chain of hooks and returns the stage that settled it. routeShellKey()
 * walks the stages in order and stops at the first that takes the key, so moving a stage changes
 * which one wins. It serves two forms of the same window: the component form passes clipboard keys
 * through untouched, and the listener form sends them to routeClipboardKey(). The routing keeps no
 * state of its own; it asks the hooks anew for each key.
 */
#include "shell/ops/ShellKeyRouting.h"

namespace Virodad
{
namespace
{
// An empty hook answers false, the same as a hook that declines the key.
bool call (const ShellKeyStages::KeyHook& hook, const juce::KeyPress& key) { return hook && hook (key); }
bool ask (const std::function<bool()>& hook) { return hook && hook(); }

bool isArrow (int code)
{
    return code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey
           || code == juce::KeyPress::downKey;
}

// Arrows need Ctrl, Command or Shift; Delete and Backspace count with or without modifiers.
bool isEditingKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    const int code = key.getKeyCode();
    return ((m.isCtrlDown() || m.isCommandDown() || m.isShiftDown()) && isArrow (code))
           || code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
}

// Upper-casing lets 'c' and 'C' both match and leaves digits alone, so the tool keys can use it
// for '1' and '2'. Alt is excluded because AltGr reports Ctrl and Alt together on Windows. Shift
// is not, so Ctrl+Shift+V still counts as V.
bool isCtrlLetter (const juce::KeyPress& key, juce::juce_wchar letter)
{
    const auto m = key.getModifiers();
    return (m.isCtrlDown() || m.isCommandDown()) && !m.isAltDown()
           && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)key.getKeyCode()) == letter;
}
// Ctrl+A, C, X and V in the listener form: the reachable clip editors first,
// then the arrangement's clips.
ShellKeyStage routeClipboardKey (const ShellKeyStages& s, const juce::KeyPress& key)
{
    const bool roll = ask (s.pianoRollReachable), sample = ask (s.sampleEditorReachable), beats = ask (s.beatsEditorReachable);
    auto answer = [] (bool taken) { return taken ? ShellKeyStage::clipEditor : ShellKeyStage::none; };
    if (isCtrlLetter (key, 'A'))
    {
        // The roll and the beats grid may decline Ctrl+A and let it go on, but a reachable sample
        // editor has the last word: its refusal leaves the key unconsumed.
        if (roll && call (s.pianoRollClipboardKeys, key))
            return ShellKeyStage::clipEditor;
        if (sample)
            return answer (call (s.sampleEditorClipboardKeys, key));
        if (beats && call (s.beatsGridClipboardKeys, key))
            return ShellKeyStage::clipEditor;
        return ask (s.selectAllClips) ? ShellKeyStage::clipboard : ShellKeyStage::none;
    }
    if (isCtrlLetter (key, 'C') || isCtrlLetter (key, 'X'))
    {
        if ((roll && call (s.pianoRollClipboardKeys, key)) || (sample && call (s.sampleEditorClipboardKeys, key)))
            return ShellKeyStage::clipEditor;
        // Here the beats grid has the last word, so the arrangement's clips are not copied or cut
        // while it is reachable.
        if (beats)
            return answer (call (s.beatsGridClipboardKeys, key));
        if (s.copyClips)
            s.copyClips (isCtrlLetter (key, 'X'));
        return ShellKeyStage::clipboard;
    }
    // Only V is left at this point, so Shift means pasting as an alias. A reachable roll or sample
    // editor leaves that key unconsumed.
    if (key.getModifiers().isShiftDown())
    {
        if (beats)
            return answer (call (s.beatsGridClipboardKeys, key));
        if (roll || sample)
            return ShellKeyStage::none;
        if (s.pasteClips)
            s.pasteClips (true);
        return ShellKeyStage::clipboard;
    }
    // Clips on the clipboard are not pasted into the arrangement from the roll's window.
    if (roll)
        return answer (ask (s.clipboardHoldsNotes) && call (s.pianoRollClipboardKeys, key));
    if (sample && call (s.sampleEditorClipboardKeys, key))
        return ShellKeyStage::clipEditor;
    if (beats)
        return answer (call (s.beatsGridClipboardKeys, key));
    if (s.pasteClips)
        s.pasteClips (false);
    return ShellKeyStage::clipboard;
}
} // namespace

ShellKeyStage routeShellKey (const ShellKeyStages& s, const juce::KeyPress& key)
{
    // A popped-out tab window passes even when the active check fails.
    if (!ask (s.windowActive) && !s.fromTabWindow)
        return ShellKeyStage::inactive;
    // A running lesson swallows every key that reaches it, not just Escape. Keys from another
    // window go on, unless that window is a tab window.
    if ((!s.otherWindow || s.fromTabWindow) && ask (s.tutorialRunning))
    {
        if (key.isKeyCode (juce::KeyPress::escapeKey) && s.stopTutorial)
            s.stopTutorial();
        return ShellKeyStage::tutorial;
    }
    // Ahead of the text field check, so these bindings work while the user is typing.
    if (call (s.priorityBindings, key))
        return ShellKeyStage::priorityBinding;
    if (ask (s.textInputTarget))
    {
        if (s.releaseTypingKeys)
            s.releaseTypingKeys();
        return ShellKeyStage::none; // the text field keeps it
    }
    if (call (s.mixerArrows, key))
        return ShellKeyStage::mixer;
    if (call (s.floatingBindings, key))
        return ShellKeyStage::normalBinding;
    // A key the piano claims skips the normal bindings but is not played yet: the clip editors and
    // mapped controls still come first, and the piano gets what they leave.
    const bool pianoTakes = ask (s.routesToTypingPiano) && call (s.isPianoKey, key);
    if (!pianoTakes && call (s.normalBindings, key))
        return ShellKeyStage::normalBinding;
    // Final in both forms: a clipboard key that nobody takes does not go on to the mapped controls
    // or the piano.
    if (isCtrlLetter (key, 'A') || isCtrlLetter (key, 'C') || isCtrlLetter (key, 'V') || isCtrlLetter (key, 'X'))
        return s.listenerForm ? routeClipboardKey (s, key) : ShellKeyStage::clipboardPassThrough;
    if (isEditingKey (key))
    {
        // The key-listener form asks the sample editor first.
        if (s.listenerForm ? (call (s.sampleEditorEditKeys, key) || call (s.pianoRollEditKeys, key))
                            : (call (s.pianoRollEditKeys, key) || call (s.sampleEditorEditKeys, key)))
            return ShellKeyStage::clipEditor;
        // Third in both forms; only the roll and the sample editor swap places.
        if (call (s.beatsGridEditKeys, key))
            return ShellKeyStage::clipEditor;
    }
    const auto m = key.getModifiers();
    // Ctrl+1 and Ctrl+2 count in both forms, but B must be bare in the listener form and held with
    // Ctrl in the component form. A tool key the roll declines goes on to the stages below.
    const bool toolKey = isCtrlLetter (key, '1') || isCtrlLetter (key, '2')
                         || (s.listenerForm ? (key.getKeyCode() == 'B' || key.getKeyCode() == 'b') && !m.isAnyModifierKeyDown()
                                             : isCtrlLetter (key, 'B'));
    if (toolKey && call (s.pianoRollToolKeys, key))
        return ShellKeyStage::clipEditor;
    // The component form leaves them to the windows that listen.
    if (s.listenerForm && (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
        && s.deleteSelectedClips)
    {
        s.deleteSelectedClips();
        return ShellKeyStage::deleteClips;
    }
    if (call (s.mappedControls, key))
        return ShellKeyStage::mappedControl;
    if (ask (s.routesToTypingPiano) && call (s.typingPiano, key))
        return ShellKeyStage::typingPiano;
    return ShellKeyStage::none;
}
} // namespace Virodad
