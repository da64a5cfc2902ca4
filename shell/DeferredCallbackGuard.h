#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Virodad
{
// Turns posted callbacks into no-ops once their owner is gone: the owner
// holds the guard and calls invalidate (or is destroyed) before anything the
// callbacks touch goes away. Message thread.
class DeferredCallbackGuard
{
public:
    DeferredCallbackGuard() = default;
    ~DeferredCallbackGuard() { invalidate(); }

    DeferredCallbackGuard (const DeferredCallbackGuard&) = delete;
    DeferredCallbackGuard& operator= (const DeferredCallbackGuard&) = delete;

    // Calling an empty function raises std::bad_function_call, as a plain call would.
    std::function<void()> makeSafeCallback (std::function<void()> fn) const
    {
        return [flag = alive, fn = std::move (fn)]
        {
            if (flag->load())
                fn();
        };
    }

    void callAsync (std::function<void()> fn) const
    {
        juce::MessageManager::callAsync (makeSafeCallback (std::move (fn)));
    }

    void invalidate() noexcept { alive->store (false); }
    bool isAlive() const noexcept { return alive->load(); }
    std::shared_ptr<std::atomic<bool>> aliveFlag() const { return alive; }

private:
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace Virodad
