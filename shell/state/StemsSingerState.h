#pragma once

#include "shell/ShellSmallComponents.h"
#include "shell/ops/SingerRenderState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class LoadingOverlay;

namespace Virodad
{
class ModelCacheCheck;
class SoulXLocalRuntimeController;
class StemSeparationController;
struct SingerRenderWorkerState;

// Stem separation and the local singing voice of the main window: the model
// download check, the progress overlay both show, the separation controller,
// the singing runtime and the singing render's record, status and bar. Message
// thread; singerRenderBusy is also read by the render worker's progress
// (shell/ops/AppShellStems.cpp, AppShellSoulXRuntime.cpp, AppShellSingerRender.cpp,
// AppShellProgressOverlay.cpp).
struct ShellStemsSingerState
{
    ShellStemsSingerState();
    ~ShellStemsSingerState();

    std::unique_ptr<ModelCacheCheck> modelCacheCheck;
    std::unique_ptr<LoadingOverlay> progressOverlay;
    std::unique_ptr<StemSeparationController> stemSeparation; // shut down in the shell's tear-down
    // The local singing runtime, from construction to tear-down; its shutdown joins its workers.
    std::unique_ptr<SoulXLocalRuntimeController> soulXRuntime;
    bool singerAvailable = false;
    juce::String singerStatusText;
    SingerRenderState singerRender;
    // Made once by the shell's constructor; a render worker keeps it alive through its own copy.
    std::shared_ptr<SingerRenderWorkerState> singerRenderWorkerState;
    std::atomic<bool> singerRenderBusy{false};
    juce::String singerRenderBusyText;
    // The thin bar in the status row while the singing voice renders.
    SingerRenderProgressBar singerProgress;
};
} // namespace Virodad
