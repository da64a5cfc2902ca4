#pragma once

// The presenter's view of the arrangement panel: the panel implements this,
// tests use a fake. Message thread only.

#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/presenter/ArrangementViewModel.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace Virodad::Arrangement
{
class ArrangementPanelPort
{
public:
    virtual ~ArrangementPanelPort() = default;

    // Set by the presenter's attach; the panel sends every gesture through it.
    std::function<void (const ArrangementIntent&)> onIntent;

    // Sends one record. With no presenter attached nothing is built or
    // copied; otherwise the intent holds a copy of the record (moved in when
    // the caller hands over a temporary) and lives until the presenter
    // returns.
    template <typename Record>
        requires (!std::same_as<std::remove_cvref_t<Record>, ArrangementIntent>)
    void sendIntent (Record&& record) const
    {
        if (onIntent)
            onIntent (ArrangementIntent (std::forward<Record> (record)));
    }

    // An intent that is already built; nothing when no presenter is attached.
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
