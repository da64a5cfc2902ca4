#pragma once

// The fixed order in which the main window offers a key press: tutorial,
// priority bindings, text fields, the mixer's arrows, another window's
// floating-window bindings, the normal bindings
// (skipped for a key the typing piano takes), the clip editors, the mapped
// controls and last the typing piano. Each stage is a hook the shell fills;
// an empty hook passes. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
struct ShellKeyStages
{
    using KeyHook = std::function<bool (const juce::KeyPress&)>;

    std::function<bool()> windowActive, tutorialRunning, textInputTarget, routesToTypingPiano;
    // The key-listener form (the window's listener, after the component form
    // left the key): it routes the clipboard keys itself. fromTabWindow: the
    // key comes from a popped-out tab window; otherWindow: from a window other
    // than the main one (a lesson holds back only the main window's and the tab
    // windows' keys).
    bool listenerForm = false, fromTabWindow = false, otherWindow = false;
    std::function<void()> stopTutorial, releaseTypingKeys;
    KeyHook priorityBindings, mixerArrows, normalBindings, isPianoKey, typingPiano, mappedControls;
    // Another window's second set: its normal bindings come after the mixer's
    // arrows, before the main set's, whatever the typing piano takes.
    KeyHook floatingBindings;
    // The active clip editor's own keys: the editing keys (Ctrl or Shift with
    // an arrow, Delete, Backspace) and the piano roll's B / Ctrl+1 / Ctrl+2.
    KeyHook pianoRollEditKeys, sampleEditorEditKeys, beatsGridEditKeys, pianoRollToolKeys;
    // Delete and Backspace that no binding or editor took.
    std::function<void()> deleteSelectedClips;
    // The clipboard keys of the listener form (Ctrl+A, C, X, V, Shift+V): which
    // clip editor is reachable (shown in the Content tab and active), each
    // one's answer, whether the clipboard holds notes, and the arrangement's
    // select-all (false without an arrangement), copy or cut, and paste.
    std::function<bool()> pianoRollReachable, sampleEditorReachable, beatsEditorReachable, clipboardHoldsNotes;
    KeyHook pianoRollClipboardKeys, sampleEditorClipboardKeys, beatsGridClipboardKeys;
    std::function<bool()> selectAllClips;
    std::function<void (bool cut)> copyClips;
    std::function<void (bool asAlias)> pasteClips;
};

// Which stage took the key; `none` leaves it unconsumed.
enum class ShellKeyStage
{
    none,
    inactive,
    tutorial,
    priorityBinding,
    textField,
    mixer,
    normalBinding,
    clipboard,
    clipboardPassThrough,
    clipEditor,
    deleteClips,
    mappedControl,
    typingPiano
};

ShellKeyStage routeShellKey (const ShellKeyStages& stages, const juce::KeyPress& key);
} // namespace Virodad
