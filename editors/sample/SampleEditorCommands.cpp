// The sample editor's own commands and keys: undo and redo through the host,
// the clipboard, select all and delete on the time selection.
#include "editors/sample/SampleAudioClipboard.h"
#include "editors/sample/SampleEditorContainer.h"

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
    add ("sample.undo", "Undo", {ctrl ('z')}, [this] { if (onUndo) onUndo(); });
    add ("sample.redo", "Redo", {ctrl ('y'), juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)},
         [this] { if (onRedo) onRedo(); });
    add ("sample.copy", "Copy Selection", {ctrl ('c')}, [this] { copySelection(); refreshControls(); });
    add ("sample.cut", "Cut Selection", {ctrl ('x')}, [this] { cutSelection(); });
    add ("sample.paste", "Paste Audio", {ctrl ('v')}, [this] { pasteClipboardAudio(); refreshControls(); });
    add ("sample.selectAll", "Select All", {ctrl ('a')}, [this]
    {
        if (waveform.getViewMode() == SampleWaveformView::pitchMode)
        {
            selectAllPitchNotes();
            return;
        }
        if (auto* clip = getShownClip(); clip != nullptr && clip->sampleLengthSeconds > 0.0)
            setSelectionAndNotify (0.0, clip->sampleLengthSeconds);
    });
    add ("sample.delete", "Delete Selection", {juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey)},
         [this] { deleteSelection(); });
}

bool SampleEditorContainer::keyPressed (const juce::KeyPress& key)
{
    return commands.handleKeyPress (key, 2);
}
} // namespace Virodad
