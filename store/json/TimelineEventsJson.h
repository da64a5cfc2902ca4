#pragma once

// The timeline lists of the project part: tempo points, meter points,
// markers and the harmony lane's scale and chord events.

#include "Common/MusicalTime.h"
#include "store/HarmonyEvents.h"
#include "store/ProjectState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// Tempo and meter points are read without repair; the maps repair them.
juce::var tempoPointToVar (const Virodad::TempoPoint& point);
Virodad::TempoPoint tempoPointFromVar (const juce::var& object);

juce::var meterPointToVar (const Virodad::MeterPoint& point);
Virodad::MeterPoint meterPointFromVar (const juce::var& object);

juce::var markerToVar (const MarkerState& marker);
MarkerState markerFromVar (const juce::var& object);

juce::var harmonyScaleEventToVar (const Virodad::HarmonyScaleEvent& event);
Virodad::HarmonyScaleEvent harmonyScaleEventFromVar (const juce::var& object);

juce::var harmonyChordEventToVar (const Virodad::HarmonyChordEvent& event);
Virodad::HarmonyChordEvent harmonyChordEventFromVar (const juce::var& object);
} // namespace VirodadStore
