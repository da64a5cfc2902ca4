// The arrangement's ruler lanes as the shell keeps them: one settings flag per
// lane, handed to the arrangement panel with each change. Message thread.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
// The settings flag of a lane row (const or not with the values); null outside 0..4.
template <typename Values>
auto* laneFlag (Values& v, int row) noexcept
{
    using Flag = decltype (&v.rulerLaneVisible);
    switch (row)
    {
    case 0: return &v.rulerLaneVisible;
    case 1: return &v.markerLaneVisible;
    case 2: return &v.timeSignatureLaneVisible;
    case 3: return &v.tempoLaneVisible;
    case 4: return &v.harmonyLaneVisible;
    default: return Flag (nullptr);
    }
}
} // namespace

bool AppShell::isLaneVisible (int row) const
{
    const auto* flag = laneFlag (values, row);
    return flag != nullptr && *flag;
}

void AppShell::setLaneVisible (int row, bool visible)
{
    auto* flag = laneFlag (values, row);
    if (flag == nullptr)
        return;
    *flag = visible;
    arrangementPanel->setRulerLaneVisible (row, visible);
    saveSettings();
    menuItemsChanged();
}
