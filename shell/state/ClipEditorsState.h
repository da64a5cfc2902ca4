#pragma once

#include "shell/ContentEditorContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class BeatsEditorContainer;
class SongwritingPartnerPanel;
class SongwritingPartnerWindow;

namespace Virodad
{
class BeatsEditorStoreBinding;
class ClipInfoPanel;
class ContentSidePanels;
class ContentStateApplier;
class PianoRollContainer;
struct PianoRollEngineAccess;
class PianoRollStoreBinding;
class SampleEditorContainer;
class SampleEditorStoreBinding;

// The clip editors of the bottom panel, the piano roll first, the container
// that shows one of them, the floating clip information and songwriting
// partner panels, and the store bindings and content applier over them. The
// container goes before the editors it holds, and the piano roll, which the
// bindings point at, last; the applier and the side panels, which point at all
// three, go in shutDownStateStore, after the hooks that call them. Message thread (shell/AppShellState.cpp, arrangement/ArrangementCallbacks.cpp,
// ops/AppShellBeatsEditor.cpp, AppShellClipInfo.cpp, AppShellSongwritingPartner.cpp,
// AppShellKeys.cpp, AppShellPianoRoll.cpp and the editors' other readers).
struct ShellClipEditorsState
{
    // The roll reads the engine through `pianoRollAccess` (shell/AppShellState.cpp, with the parts' headers).
    explicit ShellClipEditorsState (PianoRollEngineAccess pianoRollAccess);
    ~ShellClipEditorsState();

    std::unique_ptr<PianoRollContainer> pianoRoll; // made with the state, never null
    std::unique_ptr<SampleEditorContainer> sampleEditor; // made with the state, never null
    std::unique_ptr<BeatsEditorContainer> beatsEditor;
    // Made on the first attachment; docked at the right until the user moves it.
    std::unique_ptr<SongwritingPartnerPanel> partnerPanel;
    std::unique_ptr<SongwritingPartnerWindow> partnerWindow;
    juce::Rectangle<int> partnerDockedBounds;
    // Made on the first clip shown; the bounds are where the user left it
    // (none: not yet placed), clamped anew whenever the window changes.
    std::unique_ptr<ClipInfoPanel> clipInfoPanel;
    std::optional<juce::Rectangle<int>> clipInfoBounds;
    ContentEditorContainer contentEditors;
    std::unique_ptr<ContentSidePanels> sidePanels;
    std::unique_ptr<ContentStateApplier> contentApplier;
    std::unique_ptr<PianoRollStoreBinding> pianoRollBinding;
    std::unique_ptr<BeatsEditorStoreBinding> beatsBinding;
    std::unique_ptr<SampleEditorStoreBinding> sampleBinding;
    bool pianoRollQuickToolOn = false;
    int pianoRollQuickToolRestore = 1; // the tool before the hold-B pencil
};
} // namespace Virodad
