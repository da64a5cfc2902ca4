#pragma once

// The piano roll's controller and clip-automation lane edits the shown clip's
// automation lanes through the arrangement presenter, as the arrangement's
// clip-automation rows do; the lane draws the shown engine clip's lanes.

#include <juce_core/juce_core.h>

#include <functional>

class PianoRollComponent;
class TrackContent;
class VelocityEditorComponent;

namespace Virodad
{
class ArrangementPresenter;

struct PianoRollAutomationLaneHooks
{
    std::function<TrackContent*()> shownClip;      // the engine clip the roll shows, or null
    std::function<int()> ownerTrack;               // its track index, or -1
    std::function<ArrangementPresenter*()> presenter;
    std::function<void (const juce::String&)> showStatus; // a short note in the status line
};

void wirePianoRollAutomationLane (VelocityEditorComponent& lane, PianoRollComponent& roll, PianoRollAutomationLaneHooks hooks);
} // namespace Virodad
