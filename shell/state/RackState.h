#pragma once

#include "widgets/UiFrameClock.h"

#include <map>
#include <memory>
#include <set>

class EffectSelectionHost;

namespace Virodad
{
class RackRuntimeReadings;
namespace Rack
{
class RackPresenter;
class RackTabComponent;
}

// The rack tab with its presenter, the effect chooser it asks, its runtime
// readings and clock task, and the editor windows waiting for their plug-in.
// Message thread (shell/AppShellRack.cpp, AppShellRackInstrumentServices.cpp,
// ops/AppShellRackView.cpp, RackCallbacks.cpp, AppShellEffectDetail.cpp,
// AppShellEditorWindows.cpp and the anchors and lookups that find the rack).
struct ShellRackState
{
    ShellRackState(); // shell/AppShellRack.cpp, with the parts' headers
    ~ShellRackState();

    std::unique_ptr<Rack::RackTabComponent> rackTab; // made with the state, never null
    // Before the rack presenter it asks; made with the rack's wiring.
    std::unique_ptr<EffectSelectionHost> effectSelectionHost;
    std::unique_ptr<Rack::RackPresenter> rackPresenter;
    std::unique_ptr<RackRuntimeReadings> rackRuntime;
    // The meters task's rack refresh: frames counted while the tab shows,
    // runs left until the next refresh while it is hidden.
    int rackFrameCount = 0;
    int rackHiddenCountdown = 0;
    bool rackChainBypassed = false, rackShowsMaster = false;
    // Editors of plug-ins dropped from the browser, opened once the track (or
    // track and slot) holds the plug-in.
    std::set<int> pendingInstrumentEditors;
    std::multimap<int, int> pendingEffectEditors;
    juce::Component::SafePointer<juce::Component> shownEqPopup;
};
} // namespace Virodad
