#pragma once

// The presenter's sample-stretch jobs: a copy of the clip is rendered on one
// worker thread; the result comes back to the message thread and is committed
// as one undo step, or dropped when the clip changed meanwhile.

#include "arrangement/presenter/ArrangementClipVM.h"

#include <cstdint>
#include <memory>

namespace Virodad
{
class ArrangementPresenter;

class SampleStretchJobs
{
public:
    explicit SampleStretchJobs (ArrangementPresenter& owner);
    ~SampleStretchJobs();

    void start (int trackIndex, int64_t contentId, double ratio, bool keepEnd);
    bool flush (int timeoutMs);
    int pendingCount() const;
    // Jobs started in this state epoch, keyed by source id.
    Arrangement::PendingStretches pendingBySource (uint64_t epoch) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace Virodad
