/*
 * Switches between the registered clip editors and lays out the active one with its side panel.
 * Choosing an editor, by id or by the clip's kind, sets activeEditor and the visibility flags
 * first; resized() then reads both to share out the width. Side panels live in slots keyed by
 * editor id, where the wish to show a panel is kept apart from whether it is visible now. Loop
 * ranges, renames and the freeze pill's buttons are passed on to the owner through callbacks.
 */
#include "shell/ContentEditorContainer.h"

#include "editors/beats/ArpeggiatorPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "theme/ThemePalette.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// The clip editors sit on the same ground as a plug-in window.
juce::Colour background() { return ThemePalette::instance().app.pluginWindow.background; }
} // namespace

void ContentEditorContainer::EmptyOverlay::paint (juce::Graphics& g)
{
    g.fillAll (background());
    g.setColour (juce::Colour (0xFF808080));
    g.setFont (16.0f);
    g.drawText ("Select a clip to edit", getLocalBounds(), juce::Justification::centred, true);
}

ContentEditorContainer::ScrollableSidePanelHost::ScrollableSidePanelHost()
{
    // Only a vertical bar is shown; the third argument still allows vertical scrolling when there
    // is no bar.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setSingleStepSizes (16, 16);
    addAndMakeVisible (viewport);
}

ContentEditorContainer::ScrollableSidePanelHost::~ScrollableSidePanelHost()
{
    viewport.setViewedComponent (nullptr, false);
}

void ContentEditorContainer::ScrollableSidePanelHost::setContent (juce::Component* panel)
{
    // The same panel again keeps its scroll position; another one starts at the top.
    if (panel == content)
        return;
    content = panel;
    viewport.setViewedComponent (panel, false);
    viewport.setViewPosition (0, 0);
    resized();
}

bool ContentEditorContainer::ScrollableSidePanelHost::holdsArpeggiator() const
{
    return dynamic_cast<const ArpeggiatorPanel*> (content) != nullptr;
}

void ContentEditorContainer::ScrollableSidePanelHost::resized()
{
    viewport.setBounds (getLocalBounds());
    if (content == nullptr)
        return;
    // Only the arpeggiator can grow past the slot and scroll: in a host 200 high it gets 300, in
    // one 500 high it gets 500. Other panels take the host's height. The bar's width is left free
    // in either case.
    const int minimum = holdsArpeggiator() ? 300 : getHeight();
    content->setSize (std::max (0, getWidth() - viewport.getScrollBarThickness()), std::max (getHeight(), minimum));
}

ContentEditorContainer::ContentEditorContainer()
{
    addAndMakeVisible (emptyOverlay);
    addChildComponent (freezePill);
    freezePill.onRefreeze = [this]
    {
        // The track id is read at the click, not captured, so the button acts on the track set
        // last; 0 means no track.
        if (freezePillTrackId != 0 && onRefreezeTrack)
            onRefreezeTrack (freezePillTrackId);
    };
    freezePill.onUnfreeze = [this]
    {
        if (freezePillTrackId != 0 && onUnfreezeTrack)
            onUnfreezeTrack (freezePillTrackId);
    };
    freezePill.onPreferredWidthChanged = [this] { positionFreezePill(); };
}

ContentEditorContainer::~ContentEditorContainer()
{
    sidePanelHost.setContent (nullptr);
}

void ContentEditorContainer::positionFreezePill()
{
    if (freezePill.getFreezeState() <= 0)
        return;
    constexpr int pillHeight = 22, pillTop = 6;
    auto* editor = activeEditor != nullptr ? activeEditor->getComponent() : nullptr;
    // Without a visible editor the pill is centred in the whole container. In an area 800 wide a
    // pill of 200 starts 300 from the left edge.
    const auto area = editor != nullptr && editor->isVisible() ? editor->getBounds() : getLocalBounds();
    const int width = std::min (area.getWidth(), freezePill.getPreferredWidth());
    freezePill.setBounds (area.getX() + (area.getWidth() - width) / 2, area.getY() + pillTop, width, pillHeight);
    // Editors are siblings added after the pill and would cover it; false leaves the keyboard
    // focus alone.
    freezePill.toFront (false);
}

bool ContentEditorContainer::isActiveEditor (const char* editorId) const
{
    return activeEditor != nullptr && activeEditor->getEditorId() == editorId;
}

void ContentEditorContainer::registerEditor (IContentEditor* editor)
{
    if (editor == nullptr || editor->getComponent() == nullptr)
        return;

    // Order matters: when two editors accept a kind, showEditorOfKind takes the one registered
    // first.
    editors.push_back (editor);
    addChildComponent (editor->getComponent());
}

void ContentEditorContainer::wireEditorCallbacks (IContentEditor* editor)
{
    if (editor == nullptr)
        return;

    // At most one editor shows a loop range at a time.
    editor->onLoopRangeChanged = [this, editor] (double start, double end)
    {
        for (auto* other : editors)
            if (other != editor)
                other->clearLoopRange();

        if (onEditorLoopRangeChanged)
            onEditorLoopRangeChanged (editor, start, end);
    };

    editor->onRenamed = [this, editor] (const juce::String& newName)
    {
        if (onEditorRenamed)
            onEditorRenamed (editor, newName);
    };
}

// Null hides all editors but also the empty overlay; clearActiveEditor() is the call that brings
// the overlay up. Visibility has to be set before resized(), which lays out only a visible editor.
void ContentEditorContainer::setActiveEditor (IContentEditor* editor)
{
    activeEditor = editor;

    for (auto* e : editors)
        e->getComponent()->setVisible (e == editor);

    hideSidePanelsExcept (editor != nullptr ? editor->getEditorId() : juce::String());
    emptyOverlay.setVisible (false);
    resized();
}

void ContentEditorContainer::clearActiveEditor()
{
    activeEditor = nullptr;

    for (auto* e : editors)
        e->getComponent()->setVisible (false);

    hideAllSidePanels();
    emptyOverlay.setVisible (true);
    resized();
}

void ContentEditorContainer::showEditorForContent (juce::int64 contentId)
{
    showEditorOfKind (contentKindOf ? contentKindOf (contentId) : 0);
}

void ContentEditorContainer::showEditorOfKind (int kind)
{
    // Kind 0 stands for no editor and is ruled out before an editor is asked, so an unknown clip
    // ends in clearActiveEditor().
    const auto accepts = std::find_if (editors.begin(), editors.end(),
                                       [kind] (IContentEditor* e) { return kind > 0 && e->handlesKind (kind); });
    if (accepts == editors.end())
        clearActiveEditor();
    else if (*accepts != activeEditor)
        setActiveEditor (*accepts); // the same editor again keeps its layout
}

void ContentEditorContainer::showSampleEditor()
{
    const auto found = std::find_if (editors.begin(), editors.end(),
                                     [] (IContentEditor* e) { return e->getEditorId() == "sampleeditor"; });
    if (found != editors.end() && *found != activeEditor)
        setActiveEditor (*found);
}

void ContentEditorContainer::showBeatsEditor()
{
    const auto found = std::find_if (editors.begin(), editors.end(),
                                     [] (IContentEditor* e) { return e->getEditorId() == "beatseditor"; });
    if (found != editors.end() && *found != activeEditor)
        setActiveEditor (*found);
}

void ContentEditorContainer::resetAllEditorPlayheads()
{
    for (auto* e : editors)
        e->setPlayheadPosition (0.0);
}

void ContentEditorContainer::setSlotPanel (const juce::String& editorId, juce::Component* panel)
{
    auto& slot = sidePanels[editorId];
    if (slot.panel == panel)
        return;
    // The old panel is only detached. The new one joins hidden, and a later resized() shows it if
    // its editor is active and its slot is marked shown.
    if (slot.panel != nullptr)
        removeChildComponent (slot.panel);
    slot.panel = panel;
    if (panel != nullptr)
        addChildComponent (panel);
}

void ContentEditorContainer::setPianoRollSidePanel (juce::Component* panel)
{
    // The scrolling host, not the panel, sits in the slot, so swapping one panel for another
    // leaves the slot as it is.
    sidePanelHost.setContent (panel);
    sidePanels["pianoroll"].preferredWidth = 0;
    setSlotPanel ("pianoroll", panel != nullptr ? &sidePanelHost : nullptr);
    resized();
}

void ContentEditorContainer::setSampleEditorSidePanel (juce::Component* panel, int preferredWidth)
{
    sidePanels["sampleeditor"].preferredWidth = preferredWidth;
    setSlotPanel ("sampleeditor", panel);
    resized();
}

void ContentEditorContainer::setSidePanelVisible (const juce::String& editorId, bool shown)
{
    // The slot is created on first use, so the flag can be set before a panel exists, and it
    // survives a change of panel.
    auto& slot = sidePanels[editorId];
    if (slot.shown == shown)
        return;
    slot.shown = shown;
    if (editorId == "sampleeditor")
        for (auto* editor : editors)
            if (editor->getEditorId() == "sampleeditor")
            {
                if (auto* sampleEditor = dynamic_cast<SampleEditorContainer*> (editor))
                    sampleEditor->layoutSidePanel();
                break;
            }
    resized();
}

bool ContentEditorContainer::isSidePanelShown (const juce::String& editorId) const
{
    const auto found = sidePanels.find (editorId);
    return found != sidePanels.end() && found->second.shown;
}

void ContentEditorContainer::clearAllLoopRanges()
{
    for (auto* e : editors)
        e->clearLoopRange();
}

// Only tests call it: the clip-selection handler picks the editor and gives it the clip itself; kept as one-step open for them.
void ContentEditorContainer::openContent (juce::int64 contentId)
{
    showEditorForContent (contentId);
    // With no editor for the clip's kind nothing is active here, and the id goes nowhere.
    if (activeEditor != nullptr)
        activeEditor->setContent (contentId);
}

// Hides the components but leaves each slot's shown flag, so the next resized() with a matching
// active editor brings the panel back.
void ContentEditorContainer::hideAllSidePanels()
{
    for (auto& [id, slot] : sidePanels)
        if (slot.panel != nullptr)
            slot.panel->setVisible (false);
}

void ContentEditorContainer::hideSidePanelsExcept (const juce::String& editorId)
{
    for (auto& [id, slot] : sidePanels)
        if (id != editorId && slot.panel != nullptr)
            slot.panel->setVisible (false);
}

void ContentEditorContainer::paint (juce::Graphics& g)
{
    g.fillAll (background());
}

void ContentEditorContainer::resized()
{
    const auto bounds = getLocalBounds();
    auto* editorComponent = activeEditor != nullptr ? activeEditor->getComponent() : nullptr;

    if (editorComponent != nullptr && editorComponent->isVisible())
    {
        auto editorArea = bounds;
        const auto activeId = activeEditor->getEditorId();

        for (auto& [id, slot] : sidePanels)
        {
            if (slot.panel == nullptr)
                continue;

            if (id != activeId || !slot.shown)
            {
                slot.panel->setVisible (false);
                continue;
            }

            // Automatic width is a third of the container within 220 to 420: 900 gives 300, 600
            // gives 220, 1500 gives 420. A preferred width is capped at half, so 500 in a
            // container of 900 becomes 450.
            int width = slot.preferredWidth <= 0 ? std::clamp (bounds.getWidth() / 3, 220, 420)
                                                 : std::min (bounds.getWidth() / 2, slot.preferredWidth);
            // The arpeggiator's cut comes after the limits, so 300 becomes 192, below the usual
            // minimum.
            if (slot.panel == &sidePanelHost && sidePanelHost.holdsArpeggiator())
                width = juce::roundToInt (width * 0.64);
            // The minimum of 220 can exceed a narrow container: at 150 the panel takes all 150 and
            // the editor is left with no width.
            slot.panel->setBounds (editorArea.removeFromRight (std::min (width, bounds.getWidth())));
            slot.panel->setVisible (true);
        }

        editorComponent->setBounds (editorArea);
    }
    else
    {
        hideAllSidePanels();
    }

    emptyOverlay.setBounds (bounds);
    // Comes last because the pill is centred on the editor's new bounds.
    positionFreezePill();
}
} // namespace Virodad
