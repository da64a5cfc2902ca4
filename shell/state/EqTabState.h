#pragma once

#include "shell/EffectDetailTabHost.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace Virodad
{
class EffectDetailView;

// The "EQ" tab: its page, the detail view the page shows (made when the tab
// is first wanted) and the EQ slot last shown per track id (-1 the master).
// The view goes before the page that holds it. Message thread
// (shell/AppShellEffectDetail.cpp and the tab's other readers).
struct ShellEqTabState
{
    ShellEqTabState(); // shell/AppShellEffectDetail.cpp, with the view's header
    ~ShellEqTabState();

    EffectDetailTabHost host;
    std::unique_ptr<EffectDetailView> view;
    std::map<juce::int64, juce::String> slotByTrackId;
};
} // namespace Virodad
