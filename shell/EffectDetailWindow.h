#pragma once

#include "shell/FloatingPluginWindow.h"
#include "widgets/EffectDetailView.h"

#include <memory>

namespace Virodad
{
// The view is held in a base of its own, so it exists before the window that
// shows it and goes after it.
struct EffectDetailViewHolder
{
    std::unique_ptr<EffectDetailView> view;
};

// A floating window owning one built-in effect's detail view.
class EffectDetailWindow final : private EffectDetailViewHolder, public FloatingPluginWindow
{
public:
    EffectDetailWindow (std::unique_ptr<EffectDetailView> detail, const juce::String& title, juce::Component* shell)
        : EffectDetailViewHolder{std::move (detail)},
          FloatingPluginWindow (*view, title, shell, juce::jmax (360, view->getWidth()), view->getHeight())
    {
    }

    EffectDetailView& getView() noexcept { return *view; }
};
} // namespace Virodad
