#pragma once

// The fixed order in which the main window offers a key press: tutorial,
// priority bindings, text fields, the mixer's arrows, the normal bindings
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
    // Whether the key comes from a popped-out tab window (the key-listener form).
    bool fromTabWindow = false;
    std::function<void()> stopTutorial, releaseTypingKeys;
    KeyHook priorityBindings, mixerArrows, normalBindings, isPianoKey, typingPiano, mappedControls;
    // The active clip editor's own keys: the editing keys (Ctrl or Shift with
    // an arrow, Delete, Backspace) and the piano roll's B / Ctrl+1 / Ctrl+2.
    KeyHook pianoRollEditKeys, sampleEditorEditKeys, beatsGridEditKeys, pianoRollToolKeys;
    // Delete and Backspace that no binding or editor took.
    std::function<void()> deleteSelectedClips;
    // Ctrl+Shift+V that no binding took: true when it pasted the copied clips
    // as aliases (no clip editor is active to take it).
    std::function<bool()> pasteClipsAsAlias;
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
    pasteAsAlias,
    clipboardPassThrough,
    clipEditor,
    deleteClips,
    mappedControl,
    typingPiano
};

ShellKeyStage routeShellKey (const ShellKeyStages& stages, const juce::KeyPress& key);
} // namespace Virodad
