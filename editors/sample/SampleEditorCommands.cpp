// The sample editor's own commands and keys: undo and redo through the host,
// the clipboard, select all and delete on the time selection.
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include "engine/TrackContent.h"

namespace Virodad
{
void SampleEditorContainer::registerSampleEditorCommands()
{
    const juce::String category ("Sample Editor");
    const auto ctrl = [] (int key) { return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0); };
    const auto add = [this, &category] (const char* id, const char* label, std::vector<juce::KeyPress> keys,
                                        std::function<void()> body)
    {
        commands.add ({id, label, category}, std::move (keys), [body] (const juce::var&) {
            body();
            return juce::var();
        });
    };
    // The owner's answer goes back with the key: without a step to take it
    // may still undo elsewhere.
    const auto answerOf = [] (const std::function<bool()>& f) { return juce::var (f != nullptr && f()); };
    commands.add ({"sample.undo", "Undo", category}, {ctrl ('z')}, [this, answerOf] (const juce::var&) { return answerOf (onUndo); });
    commands.add ({"sample.redo", "Redo", category}, {ctrl ('y')}, [this, answerOf] (const juce::var&) { return answerOf (onRedo); });
    // These answer false when they did nothing, so the key can go elsewhere.
    const auto answer = [this, &category] (const char* id, const char* label, std::vector<juce::KeyPress> keys,
                                           std::function<juce::var()> body)
    { commands.add ({id, label, category}, std::move (keys), [body] (const juce::var&) { return body(); }); };
    answer ("sample.copy", "Copy Selection", {ctrl ('c')}, [this]
    {
        const bool copied = copySelection();
        updateToolbarState();
        return juce::var (copied);
    });
    answer ("sample.cut", "Cut Selection", {ctrl ('x')}, [this]
    {
        if (!hasValidSelection())
            return juce::var (false);
        cutSelection();
        return juce::var();
    });
    answer ("sample.paste", "Paste", {ctrl ('v')}, [this]
    {
        const bool pasted = pasteClipboardAudio();
        updateToolbarState();
        return juce::var (pasted);
    });
    add ("sample.selectAll", "Select All", {ctrl ('a')}, [this]
    {
        if (waveform->getViewMode() == WaveformComponent::pitchMode)
        {
            // Notes of a running or outdated analysis are not the clip's.
            if (pitchNotesAreCurrent())
                selectAllNotes();
            return;
        }
        if (auto* clip = getShownClip(); clip != nullptr && clip->sampleLengthSeconds > 0.0)
            setSelectionAndNotify (0.0, clip->sampleLengthSeconds);
    });
    answer ("sample.delete", "Delete Selection",
            {juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey)}, [this]
    {
        if (!hasValidSelection())
            return juce::var (false);
        deleteSelection();
        return juce::var();
    });
    answer ("sample.pitchNudgeUp", "Pitch: Nudge Notes Up", {juce::KeyPress (juce::KeyPress::upKey)},
            [this] { return nudgeSelectedPitchNotes (1) ? juce::var() : juce::var (false); });
    answer ("sample.pitchNudgeDown", "Pitch: Nudge Notes Down", {juce::KeyPress (juce::KeyPress::downKey)},
            [this] { return nudgeSelectedPitchNotes (-1) ? juce::var() : juce::var (false); });
}

bool SampleEditorContainer::keyPressed (const juce::KeyPress& key)
{
    // Escape gives up a note drag or marquee; other drags have already
    // changed the clip live and end only with the mouse.
    const int drag = waveform->getDragMode();
    if (key == juce::KeyPress::escapeKey && (drag == dragPitchNotes || drag == dragPitchMarquee))
    {
        waveform->cancelDrag();
        return true;
    }
    return commands.handleKeyPress (key, 2);
}
} // namespace Virodad
