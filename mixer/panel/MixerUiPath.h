#pragma once

#include <juce_core/juce_core.h>

// What a "mixer/..." UI path (the part after "mixer/") names: the panel, the
// strips' viewport, the loudness meter, the master canvas or one element of
// the master or of a track's strip. Paths come from tutorials and the control
// server, so any text must give an answer without surprises.
namespace Virodad::Mixer
{
struct UiPathTarget
{
    enum class Kind
    {
        none,
        panel,
        tracks,
        loudness,
        master,
        masterElement,
        trackElement
    };

    Kind kind = Kind::none;
    int trackIndex = -1;
    juce::String element;
};

// Track indices outside 0..127 name no strip.
UiPathTarget parseMixerUiPath (const juce::String& path);
} // namespace Virodad::Mixer
