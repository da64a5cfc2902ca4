#include "realtime/NodeRetireBin.h"

#include "Common/RenderPathGuard.h"
#include "realtime/PublishedPayload.h"

#include <new>

void NodeRetireBin::retire (std::shared_ptr<void> node)
{
    Virodad::warnIfOnRenderPath ("NodeRetireBin::retire");

    if (node == nullptr)
        return;

    if (!blocksCompletedProvider)
    {
        node.reset();
        return;
    }

    try
    {
        entries.push_back ({node, blocksCompletedProvider()});
    }
    catch (const std::bad_alloc&)
    {
        // Freeing now could pull the node from under a running render; keeping
        // it for the rest of the process is the lesser harm.
        if (new (std::nothrow) std::shared_ptr<void> (std::move (node)) == nullptr)
            node.reset();
    }
}

bool NodeRetireBin::drainExpired()
{
    Virodad::warnIfOnRenderPath ("NodeRetireBin::drainExpired");

    if (entries.empty() || !blocksCompletedProvider)
        return false;

    const auto now = blocksCompletedProvider();
    std::erase_if (entries, [now] (const Entry& e) { return hasRetireExpired (e.retiredAtBlock, now); });
    return !entries.empty();
}
