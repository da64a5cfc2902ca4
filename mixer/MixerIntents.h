#pragma once

#include <functional>
#include <variant>

// What the mixer's views ask their presenter to do. The presenter installs
// the callback when it attaches to a view; until then intents are dropped.
namespace Virodad::Mixer
{
struct SetTrackVolumeIntent
{
    int trackIndex = -1;
    float gain = 1.0f; // linear
};

using Intent = std::variant<SetTrackVolumeIntent>;

struct IntentForwarder
{
    std::function<void (const Intent&)> callback;

    void send (const Intent& intent) const
    {
        if (callback)
            callback (intent);
    }
};
} // namespace Virodad::Mixer
