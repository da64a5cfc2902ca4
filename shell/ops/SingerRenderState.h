#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace Virodad
{
// The shell's record of its singing render: which clip renders, with which
// two request values, and the re-render asked for while it runs. Message
// thread only; the cancel flag is the one field a render worker shares: it
// reads it, the shell raises it, and each render gets a fresh flag, so a
// raised one is never lowered under a worker still reading it.
struct SingerRenderState
{
    struct Request
    {
        juce::int64 contentId = 0;
        int first = 0, second = 0;
        bool operator== (const Request& o) const
        {
            return contentId == o.contentId && first == o.first && second == o.second;
        }
    };

    bool running = false;
    Request current;
    juce::uint64 generation = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    Request pending;
    bool restartPending = false;

    // A render of `request` has started (the worker holds the returned flag).
    std::shared_ptr<std::atomic<bool>> begin (const Request& request);
    // The render has ended or was abandoned.
    void finish();

    // A voice change of the clip that renders now: the running render is told
    // to stop (a later generation, its flag raised) and the same request is
    // queued. False, and nothing changed, when that clip is not rendering.
    bool restartFor (juce::int64 contentId);
};
} // namespace Virodad
