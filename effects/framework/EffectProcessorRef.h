#pragma once

#include "effects/framework/InternalEffectProcessor.h"

#include <atomic>
#include <memory>

// How an editor reaches its effect's processor without outliving it: the
// pointer together with shared ownership of the processor's alive flag,
// which the processor's destructor clears. Holding the reference keeps only
// the flag alive, so testing it never touches a freed processor. Message thread.
template <typename Processor = InternalEffectProcessor> class EffectProcessorRef
{
public:
    // Points at the processor, sharing its flag, or at nothing.
    void reset (Processor* p = nullptr)
    {
        processor = p;
        alive = p != nullptr ? p->aliveToken : nullptr;
    }
    // The processor while its flag is set, else none.
    Processor* get() const noexcept { return processor != nullptr && alive != nullptr && alive->load() ? processor : nullptr; }
    // The pointer as last given, alive or not (to tell a rebind from a repeat).
    Processor* pointer() const noexcept { return processor; }
    const std::shared_ptr<std::atomic<bool>>& flag() const noexcept { return alive; }

private:
    Processor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
};
