#pragma once

#include <juce_core/juce_core.h>

class TracksArrangementPanel;

namespace Virodad::Arrangement
{
// Scrolls the lanes the least distance that brings a track's row of one
// parameter into view: its track automation row when shown, else its clip
// row, else the track's whole lane. A track without a lane changes nothing.
void revealLaneRow (TracksArrangementPanel& panel, int track, const juce::String& parameterId);
} // namespace Virodad::Arrangement
