#pragma once

#include "shell/PluginEditorWindow.h"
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
class EffectDetailWindow final : private EffectDetailViewHolder, public ReportingPluginWindow
{
public:
    EffectDetailWindow (std::unique_ptr<EffectDetailView> detail, const juce::String& title, juce::Component& shell)
        : EffectDetailViewHolder{std::move (detail)},
          ReportingPluginWindow (shell, title, *view, juce::jmax (360, view->getWidth()), view->getHeight())
    {
    }

    EffectDetailView& getView() noexcept { return *view; }
};
} // namespace Virodad
