#pragma once

#include "shell/IContentEditor.h"
#include "widgets/FreezePill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace Virodad
{
// Hosts the clip editors of the bottom panel: shows exactly one of them, with
// its side panel beside it, or the empty overlay. The editors and panels
// belong to the shell; the container never deletes them.
class ContentEditorContainer : public juce::Component
{
public:
    class EmptyOverlay : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    struct SidePanelSlot
    {
        juce::Component* panel = nullptr; // not owned
        bool shown = false;
        int preferredWidth = 0; // 0 or less: automatic
    };

    ContentEditorContainer();

    void registerEditor (IContentEditor* editor);
    void wireEditorCallbacks (IContentEditor* editor);
    void setActiveEditor (IContentEditor* editor);
    void clearActiveEditor();

    // Brings forward the editor of the clip's kind (contentKindOf: 1 notes,
    // 2 audio, 3 beats); any other kind, or no editor for it, leaves none.
    void showEditorForContent (juce::int64 contentId);
    void showPianoRoll() { showEditorOfKind (1); }
    void showSampleEditor() { showEditorOfKind (2); }
    // Every editor's playhead back to the clip's start.
    void resetAllEditorPlayheads();

    void setSidePanel (const juce::String& editorId, juce::Component* panel, int preferredWidth);
    void setSidePanelShown (const juce::String& editorId, bool shown) { setSidePanelVisible (editorId, shown); }
    // Per editor id; false until set. The sample editor makes room for its panel.
    void setSidePanelVisible (const juce::String& editorId, bool visible);
    void setPianoRollSidePanelVisible (bool visible) { setSidePanelVisible ("pianoroll", visible); }
    void setSampleEditorSidePanelVisible (bool visible) { setSidePanelVisible ("sampleeditor", visible); }
    bool isSidePanelVisible (const juce::String& editorId) const;
    void hideAllSidePanels();
    void hideSidePanelsExcept (const juce::String& editorId);

    const std::vector<IContentEditor*>& getEditors() const noexcept { return editors; }
    IContentEditor* getActiveEditor() const noexcept { return activeEditor; }
    const EmptyOverlay& getEmptyOverlay() const noexcept { return emptyOverlay; }
    // The selected track's freeze state over the editor (0 none, 1 frozen,
    // 2 stale); the owner sets the pill's Refreeze and Unfreeze actions.
    FreezePill& getFreezePill() noexcept { return freezePill; }
    void setFreezeState (int state) { freezePill.setFreezeState (state); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<int (juce::int64 contentId)> contentKindOf;
    std::function<void (IContentEditor* editor, double start, double end)> onEditorLoopRangeChanged;
    std::function<void (IContentEditor* editor, const juce::String& newName)> onEditorRenamed;

private:
    std::vector<IContentEditor*> editors; // registration order, not owned
    IContentEditor* activeEditor = nullptr;
    std::map<juce::String, SidePanelSlot> sidePanels;
    EmptyOverlay emptyOverlay;
    FreezePill freezePill;
    void placeFreezePill();
    void showEditorOfKind (int kind);
};
} // namespace Virodad
