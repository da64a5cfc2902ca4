#pragma once

// What the arrangement panel shows, built by the presenter on every refresh:
// one header row and one clip list per track slot, the shown automation lanes
// and the timeline. Plain values; large read-only parts (audio, step data,
// clip automation, miniature notes) are shared, never copied.

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "engine/TrackContent.h"
#include "store/ProjectState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Virodad::Arrangement
{
struct MiniNotesVM
{
    struct Note
    {
        float start = 0.0f; // beats from the clip's material start
        float length = 0.0f;
        int pitch = 60;
    };

    std::vector<Note> notes;
    int lowestPitch = 60;
    int highestPitch = 72;
};

struct ClipVM
{
    int64_t contentId = 0;
    int64_t sourceContentId = 0; // the clip's own id when it is no alias
    int kind = 0;                // 0 notes, 1 sample, 3 beats, others automation
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    double contentStartOffset = 0.0;
    double loopLengthBeats = 0.0;
    bool loopDisabled = false;
    juce::String name;
    bool recording = false;
    bool lengthIsManual = false;
    bool canFitToContent = false; // the menu offers "Fit length to content"
    int aliasCount = 1;
    bool selected = false;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    float sampleGain = 1.0f;
    bool sampleNormalize = false;
    bool sampleLoaded = false;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;
    std::shared_ptr<const MiniNotesVM> miniNotes;
    uint64_t notesSignature = 0;
    uint32_t eventCount = 0;
    std::shared_ptr<const TrackContent::BeatsStepData> beatsSteps;
    std::shared_ptr<const std::vector<AutomationLane>> clipAutomation;
    double pendingStretchRatio = 1.0;
    bool pendingStretchKeepsEnd = false;

    struct HeldNote
    {
        double startBeat = 0.0; // relative to the clip start
        int pitch = 60;
    };

    // Live recording preview: grows the clip to nowBeat and draws the held
    // notes up to it into a new miniature (the shared one is left alone).
    void appendHeldNotes (double nowBeat, const std::vector<HeldNote>& heldNotes);
};

struct TrackRowVM
{
    bool valid = false; // the engine has a track in this slot
    int64_t trackId = 0;
    juce::String name;
    juce::Colour colour;
    int kind = 0; // 0 instrument, 1 audio, 2 drums, 3 bus
    bool solo = false;
    bool mute = false;
    bool dimmed = false;
    float volume = 1.0f;
    float pan = 0.0f;
    bool hasEffects = false;
    bool armed = false;
    bool monitor = false;
    juce::String iconFileName;
    int freezeState = 0; // 0 not frozen, 1 frozen, 2 frozen and out of date
    bool hasState = false;
    bool collapsed = false;
    int height = 0;
    int automationSpace = 0;
    int automationLanesInHeight = 0;
    std::vector<juce::String> busFeeders;
    std::vector<std::pair<double, double>> busActivity; // merged beat ranges
};

struct TrackClipsVM
{
    bool valid = false;
    std::vector<ClipVM> clips; // engine clip order
    uint64_t signature = 0;    // unchanged signature: the panel may skip the track
};

struct AutomationLaneVM
{
    juce::String parameterId;
    juce::String displayName;
    float defaultValue = 0.0f;
    juce::String targetId;
    std::vector<AutomationPoint> points;
    bool enabled = true;
};

struct TrackAutomationVM
{
    std::vector<AutomationLaneVM> lanes; // enabled lanes in lane order
    std::set<juce::String> parametersWithPoints;
};

struct ArrangementViewModel
{
    std::vector<TrackRowVM> tracks;
    std::vector<TrackClipsVM> trackClips;
    bool automationChanged = false; // trackLanes and masterLanes were rebuilt
    std::vector<TrackAutomationVM> trackLanes;
    TrackAutomationVM masterLanes;
    int trackTypeFilter = 15;
    bool surroundMaster = false;
    bool masterCollapsed = false;
    int masterHeight = 45;
};

struct TimelineInfo
{
    int beatsPerBar = 4;
    int beatUnit = 4;
    double bpm = 120.0;
    std::vector<Virodad::MeterPoint> meterPoints;
    std::vector<Virodad::TempoPoint> tempoPoints;
    double gridSnap = 0.0;
    std::vector<VirodadStore::MarkerState> markers;
    double songStartBeat = 0.0, songEndBeat = -1.0;
    std::vector<Virodad::HarmonyScaleEvent> harmonyScales;
    std::vector<Virodad::HarmonyChordEvent> harmonyChords;
};
} // namespace Virodad::Arrangement
