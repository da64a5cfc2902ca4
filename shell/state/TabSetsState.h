#pragma once

#include "shell/ShellSmallComponents.h"
#include "shell/ShellTabStrip.h"
#include "widgets/PoppableTabSet.h"

#include <array>

namespace Virodad
{
// The bottom tabs' pages (Content, Rack, Mixer, Visual Mixer, Inputs, EQ),
// each laid out at least its minimum height and clipped below it, the
// pop-out bookkeeping of the bottom tab bar and of the tracks area (whose
// host is the arrangement), and the bottom tab strip. Message thread
// (shell/AppShellTabWindows.cpp, ops/AppShellBottomTabs.cpp, ops/AppShellPanelSizes.cpp
// and the files that show or select a bottom tab).
struct ShellTabSetsState
{
    // The pages outlive the strip and the windows that show them.
    std::array<BottomPanelClipWrapper, 6> bottomPanelClips{
        {BottomPanelClipWrapper{320}, BottomPanelClipWrapper{340}, BottomPanelClipWrapper{438},
         BottomPanelClipWrapper{438}, BottomPanelClipWrapper{340}, BottomPanelClipWrapper{340}}};
    // The strip's seam points at its set, so the sets are made before the strip and outlive it.
    PoppableTabSet bottomTabSet, tracksTabSet;
    ShellTabStrip bottomTabs{"bottom"};
};
} // namespace Virodad
