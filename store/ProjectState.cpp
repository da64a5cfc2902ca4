/*
 * Turns the tempo and meter settings into maps, takes new points back in, and compares project
 * records. The settings have two forms: a point list, and single values for a project without one.
 * The build methods read the list first and fall back on the single values; the install methods
 * pass new points through a map and write both forms together. The equality operators allow
 * nearlyEqual's tolerance on floating-point fields.
 */
#include "store/ProjectState.h"

#include "store/StateCompare.h"

#include <algorithm>

namespace VirodadStore
{
Virodad::TempoMap ProjectState::buildTempoMap() const
{
    if (tempoPoints.empty())
        return Virodad::TempoMap (bpm);

    Virodad::TempoMap map;
    map.setPoints (tempoPoints);
    return map;
}

Virodad::MeterMap ProjectState::buildMeterMap() const
{
    if (meterPoints.empty())
        return Virodad::MeterMap (beatsPerBar, beatUnit);

    Virodad::MeterMap map;
    map.setPoints (meterPoints);
    return map;
}

// Both branches write bpm, so the earlier tempo does not survive a call, even one with an empty
// list.
void ProjectState::installTempoPoints (std::vector<Virodad::TempoPoint> points)
{
    Virodad::TempoMap map;
    map.setPoints (std::move (points));
    const auto& installed = map.getPoints();
    if (installed.size() > 1)
    {
        tempoPoints = installed;
        bpm = std::clamp (installed.front().bpm, 1.0, 999.0);
    }
    else
    {
        // With the list empty, buildTempoMap goes back to bpm, which takes over the map's initial
        // tempo.
        tempoPoints.clear();
        bpm = std::clamp (map.initialTempo(), 1.0, 999.0);
    }
}

void ProjectState::installMeterPoints (std::vector<Virodad::MeterPoint> points)
{
    Virodad::MeterMap map;
    map.setPoints (std::move (points));
    const auto& installed = map.getPoints();
    // beatsPerBar and beatUnit cannot hold a colour, so a lone coloured point has to stay in the
    // list or its colour would be lost.
    if (installed.size() > 1 || (installed.size() == 1 && installed.front().color != 0))
    {
        meterPoints = installed;
        beatsPerBar = std::clamp (installed.front().numerator, 1, 32);
        beatUnit = installed.front().denominator;
    }
    else
    {
        const auto meter = map.meterAtBar (0);
        meterPoints.clear();
        beatsPerBar = std::clamp (meter.numerator, 1, 32);
        beatUnit = meter.denominator;
    }
}

bool operator== (const MarkerState& a, const MarkerState& b)
{
    return nearlyEqual (a.beat, b.beat) && a.name == b.name && a.comment == b.comment && a.color == b.color;
}

bool operator== (const ProjectState& a, const ProjectState& b)
{
    // A field added to the struct must be added here too, or projects differing only in it compare
    // equal. Tempos of 120 and 120.00005 count as the same, 120 and 120.001 do not. Lists compare
    // by position, so reordered markers are a difference.
    return nearlyEqual (a.bpm, b.bpm) && a.beatsPerBar == b.beatsPerBar && a.beatUnit == b.beatUnit &&
           a.tempoPoints == b.tempoPoints && a.meterPoints == b.meterPoints && a.markers == b.markers &&
           nearlyEqual (a.songStartBeat, b.songStartBeat) && nearlyEqual (a.songEndBeat, b.songEndBeat) &&
           a.harmonyScaleEvents == b.harmonyScaleEvents && a.harmonyChordEvents == b.harmonyChordEvents &&
           a.scaleRoot == b.scaleRoot && a.scaleType == b.scaleType && nearlyEqual (a.masterVolume, b.masterVolume) &&
           nearlyEqual (a.masterPan, b.masterPan) && a.masterLayout == b.masterLayout &&
           nearlyEqual (a.tuningFrequency, b.tuningFrequency) && a.isLoopingEnabled == b.isLoopingEnabled &&
           nearlyEqual (a.loopStartBeat, b.loopStartBeat) && nearlyEqual (a.loopEndBeat, b.loopEndBeat) &&
           a.loopOwnerContentId == b.loopOwnerContentId && a.metronomeEnabled == b.metronomeEnabled &&
           nearlyEqual (a.metronomeVolume, b.metronomeVolume) && a.metronomeAccentEnabled == b.metronomeAccentEnabled &&
           a.automationMode == b.automationMode && a.lastPluginScanTime == b.lastPluginScanTime &&
           a.beatsColorScheme == b.beatsColorScheme && a.beatsCellWidth == b.beatsCellWidth &&
           a.beatsMaxVoices == b.beatsMaxVoices && a.trackTypeFilter == b.trackTypeFilter &&
           a.mixerTrackTypeFilter == b.mixerTrackTypeFilter && a.masterEffects == b.masterEffects &&
           a.masterAutomationLanes == b.masterAutomationLanes && a.masterMixerCollapsed == b.masterMixerCollapsed &&
           a.masterCollapsed == b.masterCollapsed && a.masterHeight == b.masterHeight &&
           a.masterBusColor == b.masterBusColor;
}
} // namespace VirodadStore
