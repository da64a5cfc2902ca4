/*
 * Moves pending pitch requests out of the content repository, renders them one after another on a
 * worker thread and hands the results back. pitchRendersSettled takes the requests and opens the
 * job; run fills the results; finished passes them to the repository and decides whether the
 * continuation runs. The repository is reached through a lookup rather than a kept pointer,
 * because it may vanish while the window is open.
 */
#include "shell/ops/PitchRenderSettle.h"

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/ShellStateListener.h"
#include "sync/StateStoreSync.h"
#include "sync/ContentRepository.h"
#include "widgets/ThemedProgressWindow.h"

namespace Virodad
{
namespace
{
// Renders the requests on its own thread; the results are read on the message
// thread only after the thread ended (finished). Deletes itself there.
class PitchSettleJob final : public ThemedProgressWindow
{
public:
    // The base class is built before the members, so the window text still reads r.size() before r
    // is moved from.
    PitchSettleJob (juce::Component* parent, std::vector<PitchRenderJob> r, PitchRenderScheduler::Renderer renderWith,
                    PitchRepositoryLookup l, std::function<void()> t)
        : ThemedProgressWindow ("Rendering pitch corrections...",
                                "Rendering " + juce::String (r.size()) + " pitch correction"
                                    + (r.size() == 1 ? "..." : "s..."),
                                parent),
          requests (std::move (r)), renderer (std::move (renderWith)), lookup (std::move (l)), then (std::move (t))
    {
    }

    void run() override
    {
        // A cancel is noticed between renders only, so a render already begun is completed and its
        // result kept.
        for (size_t i = 0; i < requests.size() && !threadShouldExit(); ++i)
        {
            results.push_back (PitchRenderScheduler::render (renderer, requests[i]));
            setProgress ((double) (i + 1) / (double) requests.size());
        }
    }

    void finished (bool cancelled) override
    {
        if (auto* repository = lookup ? lookup() : nullptr)
        {
            // Renders completed before a cancel are adopted too; only after that does the requeue
            // put back what is still pending.
            repository->adoptSettledPitchRenders (results);
            if (cancelled)
                repository->requeuePendingPitchRenders();
            else if (then)
                then();
        }
        // No member may be touched after this, and the job must therefore have been created with
        // new.
        delete this;
    }

private:
    std::vector<PitchRenderJob> requests;
    std::vector<PitchRenderResult> results;
    PitchRenderScheduler::Renderer renderer;
    PitchRepositoryLookup lookup;
    std::function<void()> then;
};
} // namespace

PitchRepositoryLookup pitchRepositoryOf (AppShell& shell)
{
    return [safe = juce::WeakReference<AppShell> (&shell)]() -> VirodadStore::ContentRepository*
    {
        if (safe == nullptr)
            return nullptr;
        auto& sync = safe->getStateListener().getSyncHolder();
        return sync != nullptr ? &sync->contentRepository() : nullptr;
    };
}

bool pitchRendersSettled (const PitchRepositoryLookup& lookup, juce::Component* parent, std::function<void()> then)
{
    auto* repository = lookup ? lookup() : nullptr;
    if (repository == nullptr)
        return true;
    auto requests = repository->takePendingPitchRequests();
    if (requests.empty())
        return true;
    // The lookup is copied into the job, which calls it again at the end instead of holding this
    // repository pointer.
    auto* job = new PitchSettleJob (parent, std::move (requests), repository->pitchRenderer(), lookup, std::move (then));
    job->openWindow();
    return false;
}
} // namespace Virodad
