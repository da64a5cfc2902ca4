#pragma once

#include "Common/MusicalTime.h"
#include "store/AutomationLaneState.h"
#include "store/DeviceSlotState.h"
#include "store/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
struct MarkerState
{
    double beat = 0.0;
    juce::String name;
    juce::String comment;
    juce::int64 color = 0; // ARGB, 0 for none
};

// Project-wide settings (the project file's "global" object).
struct ProjectState
{
    double bpm = 120.0;  // used when there are no tempo points
    int beatsPerBar = 4; // used when there are no meter points
    int beatUnit = 4;
    std::vector<Virodad::TempoPoint> tempoPoints;
    std::vector<Virodad::MeterPoint> meterPoints;
    std::vector<MarkerState> markers;
    double songStartBeat = 0.0;
    double songEndBeat = -1.0; // -1: not set
    std::vector<Virodad::HarmonyScaleEvent> harmonyScaleEvents;
    std::vector<Virodad::HarmonyChordEvent> harmonyChordEvents;
    int scaleRoot = 0; // 0..11
    int scaleType = 0; // 0..12
    float masterVolume = 1.0f;
    float masterPan = 0.0f;
    int masterLayout = 0; // 0 stereo, 1 "5.1", 2 "7.1", 3 "5.1.4", 4 "7.1.4"
    double tuningFrequency = 440.0;
    bool isLoopingEnabled = false;
    double loopStartBeat = 0.0;
    double loopEndBeat = -1.0; // -1: not set
    juce::int64 loopOwnerContentId = 0;
    bool metronomeEnabled = false;
    float metronomeVolume = 0.5f;
    bool metronomeAccentEnabled = true;
    int automationMode = 0; // 0..3
    juce::int64 lastPluginScanTime = 0;
    int beatsColorScheme = 2;
    int beatsCellWidth = 28;
    int beatsMaxVoices = 1;   // 1..8
    int trackTypeFilter = 15; // bit n shows TrackState::Type n
    int mixerTrackTypeFilter = 15;
    std::vector<EffectSlotState> masterEffects;
    std::vector<AutomationLaneState> masterAutomationLanes;
    bool masterMixerCollapsed = false;
    bool masterCollapsed = true;
    int masterHeight = 45;       // 45..400
    juce::String masterBusColor; // empty for the theme colour

    // Maps built from copies of the points, repaired by the maps themselves;
    // bpm and the time signature apply only when there are no points.
    Virodad::TempoMap buildTempoMap() const;
    Virodad::MeterMap buildMeterMap() const;

    // Installs points as the maps repair them and keeps the single values in
    // step with the first point: with two or more points (or one coloured
    // meter) the list stays and its first point gives bpm or the time
    // signature; one plain point is only the project's tempo or signature.
    void installTempoPoints (std::vector<Virodad::TempoPoint> points);
    void installMeterPoints (std::vector<Virodad::MeterPoint> points);
};

bool operator== (const MarkerState& a, const MarkerState& b);
bool operator== (const ProjectState& a, const ProjectState& b);
} // namespace VirodadStore
