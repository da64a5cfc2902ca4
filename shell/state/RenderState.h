#pragma once

#include "shell/GuiLoadPolicies.h"
#include "widgets/GuiLoadMonitor.h"

#include <atomic>
#include <memory>

namespace juce
{
class OpenGLContext;
}

namespace Virodad
{
// How the main window renders: the OpenGL renderer, the paint load it
// measures and the frame pacing it steers (shell/AppShell.cpp).
struct ShellRenderState
{
    MainWindowPaintMeter paintMeter; // open from paint to paintOverChildren
    std::unique_ptr<juce::OpenGLContext> openGLContext;
    GuiLoadMonitor guiLoadMonitor{33, 500};
    GuiStarvationWatch starvationWatch;
    // The only writer of the frame divider while the shell lives; its end puts the divider back to 1.
    std::unique_ptr<FrameDivisorGovernor> frameDivisorGovernor;
    bool overrideActive = false, overrideValue = false, gpuDetachedForSession = false;
    int glPacingStep = 1;
    double yieldMs = 0.0;
    bool swapPacingEnabled = true, yieldPacingEnabled = true;
    // Shared with the yield job on the OpenGL thread, which clears it when done;
    // the job holds its own reference, so it may outlive the shell.
    std::shared_ptr<std::atomic<bool>> glYieldBusy = std::make_shared<std::atomic<bool>> (false);
};
} // namespace Virodad
