#pragma once

#include "shell/IContentEditor.h"
#include "widgets/FreezePill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

    // Shows a side panel taller than its slot with a vertical scroll bar; the
    // panel stays its owner's.
    class ScrollableSidePanelHost : public juce::Component
    {
    public:
        ScrollableSidePanelHost();
        ~ScrollableSidePanelHost() override;
        void setContent (juce::Component* panel);
        juce::Component* getContent() const noexcept { return content; }
        const juce::Viewport& getViewport() const noexcept { return viewport; }
        void resized() override;
        // The arpeggiator's panel wants a narrower slot.
        bool holdsArpeggiator() const;

    private:
        juce::Viewport viewport;
        juce::Component* content = nullptr; // not owned
    };

    struct SidePanelSlot
    {
        juce::Component* panel = nullptr; // not owned
        bool shown = false;
        int preferredWidth = 0; // 0 or less: automatic
    };

    ContentEditorContainer();
    ~ContentEditorContainer() override;

    void registerEditor (IContentEditor* editor);
    void wireEditorCallbacks (IContentEditor* editor);
    void setActiveEditor (IContentEditor* editor);
    void clearActiveEditor();

    // Brings forward the editor of the clip's kind (contentKindOf: 1 notes,
    // 2 audio, 3 beats); any other kind, or no editor for it, leaves none.
    void showEditorForContent (juce::int64 contentId);
    // The same, and the chosen editor shows the clip.
    void openContent (juce::int64 contentId);
    void showPianoRoll() { showEditorOfKind (1); }
    // The sample editor ("sampleeditor") to the front; nothing when there is none.
    void showSampleEditor();
    // The beats editor ("beatseditor") to the front; nothing when there is none.
    void showBeatsEditor();
    bool isPianoRollActive() const { return isActiveEditor ("pianoroll"); }
    bool isSampleEditorActive() const { return isActiveEditor ("sampleeditor"); }
    bool isBeatsEditorActive() const { return isActiveEditor ("beatseditor"); }
    // Every editor's playhead back to the clip's start.
    void resetAllEditorPlayheads();
    // No editor keeps a loop range (recording starts, a clip is chosen, the project loop switches).
    void clearAllLoopRanges();

    // The piano roll's panel goes through the scrolling host, at an automatic width.
    void setPianoRollSidePanel (juce::Component* panel);
    void setSampleEditorSidePanel (juce::Component* panel, int preferredWidth);
    // Per editor id; false until set. The sample editor makes room for its panel.
    void setSidePanelVisible (const juce::String& editorId, bool shown);
    void setPianoRollSidePanelVisible (bool shown) { setSidePanelVisible ("pianoroll", shown); }
    void setSampleEditorSidePanelVisible (bool shown) { setSidePanelVisible ("sampleeditor", shown); }
    bool isSidePanelShown (const juce::String& editorId) const;
    void hideAllSidePanels();
    void hideSidePanelsExcept (const juce::String& editorId);
    const ScrollableSidePanelHost& getSidePanelHost() const noexcept { return sidePanelHost; }

    const std::vector<IContentEditor*>& getEditors() const noexcept { return editors; }
    IContentEditor* getActiveEditor() const noexcept { return activeEditor; }
    const EmptyOverlay& getEmptyOverlay() const noexcept { return emptyOverlay; }
    // The shown track's freeze state over the editor (0 none, 1 frozen,
    // 2 stale); Refreeze and Unfreeze reach the owner with that track's id.
    FreezePill& getFreezePill() noexcept { return freezePill; }
    void setFreezeState (int state) { freezePill.setFreezeState (state); }
    juce::int64 freezePillTrackId = 0;
    std::function<void (juce::int64 trackId)> onRefreezeTrack, onUnfreezeTrack;
    void positionFreezePill();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<int (juce::int64 contentId)> contentKindOf;
    std::function<void (IContentEditor* editor, double start, double end)> onEditorLoopRangeChanged;
    std::function<void (IContentEditor* editor, const juce::String& newName)> onEditorRenamed;

private:
    std::vector<IContentEditor*> editors; // registration order, not owned
    IContentEditor* activeEditor = nullptr;
    FreezePill freezePill;
    std::map<juce::String, SidePanelSlot> sidePanels;
    ScrollableSidePanelHost sidePanelHost;
    EmptyOverlay emptyOverlay;
    void setSlotPanel (const juce::String& editorId, juce::Component* panel);
    void showEditorOfKind (int kind);
    bool isActiveEditor (const char* editorId) const;
};
} // namespace Virodad
