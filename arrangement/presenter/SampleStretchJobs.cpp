#include "arrangement/presenter/SampleStretchJobs.h"

#include "arrangement/presenter/ArrangementPresenter.h"

namespace Virodad
{
struct SampleStretchJobs::Impl
{
    explicit Impl (ArrangementPresenter& o) : owner (o) {}
    ArrangementPresenter& owner;
};

SampleStretchJobs::SampleStretchJobs (ArrangementPresenter& owner) : impl (std::make_unique<Impl> (owner)) {}
SampleStretchJobs::~SampleStretchJobs() = default;

void SampleStretchJobs::start (int, int64_t, double, bool) {}
bool SampleStretchJobs::flush (int) { return true; }
int SampleStretchJobs::pendingCount() const { return 0; }
Arrangement::PendingStretches SampleStretchJobs::pendingBySource (uint64_t) const { return {}; }

void ArrangementPresenter::startSampleStretch (int trackIndex, int64_t contentId, double ratio, bool keepEnd)
{
    if (stretchJobs == nullptr)
        stretchJobs = std::make_unique<SampleStretchJobs> (*this);
    stretchJobs->start (trackIndex, contentId, ratio, keepEnd);
}

bool ArrangementPresenter::flushSampleStretches (int timeoutMs)
{
    return stretchJobs == nullptr || stretchJobs->flush (timeoutMs);
}

int ArrangementPresenter::pendingStretchCount() const
{
    return stretchJobs != nullptr ? stretchJobs->pendingCount() : 0;
}
} // namespace Virodad
