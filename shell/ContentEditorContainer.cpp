#include "shell/ContentEditorContainer.h"

#include "editors/sample/SampleEditorContainer.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// Until the theme exists: the look-and-feel's window background.
juce::Colour backgroundOf (const juce::Component& c)
{
    return c.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}
} // namespace

void ContentEditorContainer::EmptyOverlay::paint (juce::Graphics& g)
{
    g.fillAll (backgroundOf (*this));
    g.setColour (juce::Colour (0xFF808080));
    g.setFont (16.0f);
    g.drawText ("Select a clip to edit", getLocalBounds(), juce::Justification::centred, true);
}

ContentEditorContainer::ContentEditorContainer()
{
    addAndMakeVisible (emptyOverlay);
    addChildComponent (freezePill);
    freezePill.onPreferredWidthChanged = [this] { placeFreezePill(); };
}

void ContentEditorContainer::placeFreezePill()
{
    constexpr int pillHeight = 26, pillTop = 6;
    const int width = std::min (freezePill.getPreferredWidth(), std::max (0, getWidth() - 16));
    freezePill.setBounds ((getWidth() - width) / 2, pillTop, width, pillHeight);
}

void ContentEditorContainer::registerEditor (IContentEditor* editor)
{
    if (editor == nullptr || editor->getComponent() == nullptr)
        return;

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
    const auto accepts = std::find_if (editors.begin(), editors.end(),
                                       [kind] (IContentEditor* e) { return kind > 0 && e->handlesKind (kind); });
    if (accepts == editors.end())
        clearActiveEditor();
    else if (*accepts != activeEditor)
        setActiveEditor (*accepts); // the same editor again keeps its layout
}

void ContentEditorContainer::resetAllEditorPlayheads()
{
    for (auto* e : editors)
        e->setPlayheadPosition (0.0);
}

void ContentEditorContainer::setSidePanel (const juce::String& editorId, juce::Component* panel, int preferredWidth)
{
    auto& slot = sidePanels[editorId];
    slot.preferredWidth = preferredWidth;

    if (slot.panel != panel)
    {
        if (slot.panel != nullptr)
            removeChildComponent (slot.panel);

        slot.panel = panel;

        if (panel != nullptr)
            addChildComponent (panel);
    }

    resized();
}

void ContentEditorContainer::setSidePanelVisible (const juce::String& editorId, bool visible)
{
    auto& slot = sidePanels[editorId];
    if (slot.shown == visible)
        return;

    slot.shown = visible;
    if (editorId == "sampleeditor")
        for (auto* editor : editors)
            if (editor->getEditorId() == "sampleeditor")
                if (auto* sampleEditor = dynamic_cast<SampleEditorContainer*> (editor))
                    sampleEditor->layoutSidePanel();
    resized();
}

bool ContentEditorContainer::isSidePanelVisible (const juce::String& editorId) const
{
    const auto found = sidePanels.find (editorId);
    return found != sidePanels.end() && found->second.shown;
}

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
    g.fillAll (backgroundOf (*this));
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

            const int width = slot.preferredWidth <= 0 ? std::clamp (bounds.getWidth() / 3, 220, 420)
                                                       : std::min (bounds.getWidth() / 2, slot.preferredWidth);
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
    placeFreezePill();
}
} // namespace Virodad
