// The arrangement's ruler lanes as the shell keeps them: one flag per lane,
// handed to the arrangement panel with each change. Message thread.

#include "shell/AppShell.h"

bool AppShell::isLaneVisible (int row) const { return row >= 0 && row < (int) laneVisible.size() && laneVisible[(size_t) row]; }

void AppShell::setLaneVisible (int row, bool visible)
{
    if (row < 0 || row >= (int) laneVisible.size())
        return;
    laneVisible[(size_t) row] = visible;
    arrangementPanel.setRulerLaneVisible (row, visible);
    saveSettings();
    menuItemsChanged();
}
