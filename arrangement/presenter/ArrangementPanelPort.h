#pragma once

// The presenter's view of the arrangement panel: the panel implements this,
// tests use a fake. Message thread only.

#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/presenter/ArrangementViewModel.h"

#include <functional>

namespace Virodad::Arrangement
{
class ArrangementPanelPort
{
public:
    virtual ~ArrangementPanelPort() = default;

    // Set by the presenter's attach; the panel sends every gesture through it.
    std::function<void (const ArrangementIntent&)> onIntent;

    // Sends one intent; nothing when no presenter is attached.
    void sendIntent (const ArrangementIntent& intent) const
    {
        if (onIntent)
            onIntent (intent);
    }

    virtual int getTrackSlotCount() const = 0;
    virtual bool isRefreshSuspended() const = 0;
    virtual void setTimeline (const TimelineInfo& timeline) = 0;
    virtual void setViewModel (const ArrangementViewModel& model) = 0;
};
} // namespace Virodad::Arrangement
