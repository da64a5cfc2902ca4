#pragma once

#include "rack/BrowserDeviceFeed.h"
#include "widgets/UiFrameClock.h"

#include <memory>

namespace Virodad
{
class BrowserPreviewController;

// The browser column's catalogue, auditions and undo history follow
// (shell/AppShellBrowser.cpp). Made after the panel, so they end first.
struct ShellBrowserState
{
    ShellBrowserState();
    ~ShellBrowserState();

    // The browser's catalogue of devices and project clips.
    Rack::BrowserDeviceFeed deviceCatalogue;
    // The browser's auditions; the task after them goes before them.
    std::unique_ptr<BrowserPreviewController> browserPreview;
    UiFrameClock::EntryHandle browserPreviewTask;
    // The browser's undo history follows the store's history while the Project tab shows.
    UiFrameClock::EntryHandle browserHistoryTask;
    juce::uint64 browserHistoryRevision = 0;
};
} // namespace Virodad
