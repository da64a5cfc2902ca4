#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The one builder of the program's own project document for the project
// importers: hands out track and clip ids, keeps each track's clip list, the
// sample files the audio clips use and the hosted plug-in records, and
// assembles the root object. No file access; one importer thread owns it.
namespace Virodad
{
struct ImportedTrackInfo
{
    juce::String name;
    juce::int32 type = 0;
    double volume = 1.0;
    double pan = 0.0;
    bool mute = false;
    bool solo = false;
    juce::int32 armed = -1; // negative: armed only for track index 0
    bool monitor = false;
    juce::String customColor;
    juce::String internalInstrumentId;
    juce::int64 outputBusTarget = 0;
};

struct ImportedAudioClipInfo
{
    juce::String name;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    juce::String sampleFilePath;
    double sampleRate = 0.0;
    double sampleLengthSeconds = 0.0;
    double contentStartOffset = 0.0;
    double sampleGain = 1.0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
};

struct ImportedPluginInfo
{
    juce::String name;
    juce::String identifier;
    juce::String manufacturer;
    juce::String format; // empty: "VST3"
    juce::int32 id = 0;
    juce::String state;
    bool bypassed = false;
};

struct ImportedProjectInfo
{
    double bpm = 120.0;
    juce::int32 beatsPerBar = 4;
    juce::int32 beatUnit = 4;
    double masterVolume = 1.0;
    double masterPan = 0.0;
    juce::var tempoPoints, meterPoints, markers;
    bool hasLoop = false;
    bool loopEnabled = false;
    double loopStartBeat = 0.0;
    double loopEndBeat = 0.0;
    juce::String projectTitle, author, comment;
};

class ImportedProjectJson
{
public:
    juce::StringArray sampleFiles;
    juce::StringArray warnings;
    juce::Array<juce::var> tracks;
    juce::Array<juce::var> contents;
    juce::int32 nextTrackId = 1;
    juce::int32 nextContentId = 1;
    std::vector<juce::Array<juce::var>> trackContentIds;
    juce::DynamicObject::Ptr plugins;

    juce::int32 addTrack (const ImportedTrackInfo& info);
    juce::int32 addNoteClip (juce::int32 trackIndex, const juce::String& name, double startBeat, double lengthBeats,
                             const juce::var& notes, double contentStartOffset);
    juce::int32 addAudioClip (juce::int32 trackIndex, const ImportedAudioClipInfo& info);
    void addAutomationLane (juce::int32 trackIndex, const juce::String& parameterId, const juce::var& points,
                            bool enabled);
    void addHostedEffect (juce::int32 trackIndex, const ImportedPluginInfo& info);
    void setInternalInstrument (juce::int32 trackIndex, const juce::String& instrumentId);
    void setPluginInstrument (juce::int32 trackIndex, const ImportedPluginInfo& info);
    juce::int64 trackIdAt (juce::int32 trackIndex) const;
    juce::DynamicObject* trackObjectAt (juce::int32 trackIndex) const;
    juce::var buildProject (const ImportedProjectInfo& info);

    static juce::var makePluginRecord (const ImportedPluginInfo& info);

private:
    juce::DynamicObject& pluginsEntryForTrack (juce::int32 trackIndex);
    void addContentIdToTrack (juce::int32 trackIndex, juce::int32 contentId);
    juce::DynamicObject::Ptr newClip (juce::int32 trackIndex, int type, const juce::String& name, double startBeat,
                                      double lengthBeats, juce::int32& id);
};

// A random version-4 UUID as 32 lower-case hexadecimal digits.
juce::String newCompactUuid();
} // namespace Virodad
