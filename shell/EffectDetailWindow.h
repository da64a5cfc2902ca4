#pragma once

#include "rack/FloatingPluginWindow.h"
#include "widgets/EffectDetailView.h"

#include <functional>
#include <memory>

namespace Virodad
{
// The view is held in a base of its own, so it exists before the window that
// shows it and goes after it.
struct EffectDetailViewHolder
{
    std::unique_ptr<EffectDetailView> view;
};

// A built-in effect's detail view in the same floating window as a hosted
// plug-in's editor: attached or detached as the setting says, kept with the
// main window by the shell's clock. Message thread.
class EffectDetailWindow final : private EffectDetailViewHolder, public ::FloatingPluginWindow
{
public:
    EffectDetailWindow (std::unique_ptr<EffectDetailView> detail, const juce::String& title, juce::Component& shell)
        : EffectDetailViewHolder{std::move (detail)},
          ::FloatingPluginWindow (shell, title, *view, juce::jmax (360, view->getWidth()), view->getHeight())
    {
    }

    ~EffectDetailWindow() override
    {
        onActivated = nullptr;
        onBoundsChanged = nullptr;
    }

    EffectDetailView& getView() noexcept { return *view; }

    // The window became the active one.
    std::function<void()> onActivated;
    // Every move or resize, with whether the window is parented.
    std::function<void (juce::Rectangle<int>, bool parented)> onBoundsChanged;

    void activeWindowStatusChanged() override
    {
        ::FloatingPluginWindow::activeWindowStatusChanged();
        if (isActiveWindow() && onActivated)
            onActivated();
    }

    void moved() override
    {
        ::FloatingPluginWindow::moved();
        reportBounds();
    }

    void resized() override
    {
        ::FloatingPluginWindow::resized();
        reportBounds();
    }

private:
    void reportBounds()
    {
        if (onBoundsChanged)
            onBoundsChanged ({getWindowPosition().x, getWindowPosition().y, getWidth(), getHeight()}, isAttached());
    }
};
} // namespace Virodad
