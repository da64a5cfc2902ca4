#pragma once

// Where items dropped from the browser or the desktop go. The arrangement
// hands every field over unchanged; the controller checks, reports and
// dispatches on its own. Message thread.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Virodad
{
class BrowserDropController
{
public:
    virtual ~BrowserDropController() = default;

    virtual void handleSampleDrop (int track, const juce::String& filePath, double beat) = 0;
    virtual void handleSampleDropOnContent (int track, int64_t contentId, const juce::String& filePath) = 0;
    virtual void handleSampleDropOnAudioTrack (int track, const juce::String& filePath, const juce::String& value) = 0;
    virtual void handleSampleDropOnInstrument (int track, const juce::String& filePath) = 0;
    virtual void handleSampleDropToNewTrack (const juce::String& filePath, const juce::String& text) = 0;
    virtual void handleSampleDropToNewSamplerTrack (const juce::String& filePath, const juce::String& text) = 0;
    virtual void handleSampleDropToInsertedTrack (const juce::String& filePath, const juce::String& text, int insertIndex) = 0;
    virtual void handleSampleDropToNewTrackAtBeat (const juce::String& filePath, double beat) = 0;
    virtual void handleCloudSampleDrop (int track, const juce::String& key, const juce::String& name) = 0;
    virtual void handleCloudSampleDropAtBeat (int track, const juce::String& key, const juce::String& name, double beat) = 0;
    virtual void handleCloudSampleDropOnContent (int track, int64_t contentId, const juce::String& key, const juce::String& name) = 0;
    virtual void handleCloudSampleDropOnInstrument (int track, const juce::String& key, const juce::String& name) = 0;
    virtual void handleCloudSampleDropToNewTrack (const juce::String& key, const juce::String& name) = 0;
    virtual void handleCloudSampleDropToNewSamplerTrack (const juce::String& key, const juce::String& name) = 0;
    virtual void handleCloudSampleDropToInsertedTrack (const juce::String& key, const juce::String& name, int insertIndex) = 0;
    virtual void handleMidiFileDrop (int track, const juce::String& filePath, double beat) = 0;
    virtual void handleMidiFilesDropToNewTracks (const juce::StringArray& filePaths, double beat) = 0;
    virtual void handleChordClipDrop (int track, double beat, const juce::String& name, const juce::var& notes, double lengthBeats) = 0;
    virtual void handleEffectDrop (int track, const juce::String& path, const juce::String& name, int slotIndex, bool flag) = 0;
    virtual void handleMidiEffectDrop (int track, const juce::String& name, int slotIndex, bool flag) = 0;
    virtual void handleInstrumentDrop (int track, const juce::String& path, int presetIndex, const juce::String& presetName, int uid) = 0;
    virtual void handleInstrumentDropToNewTrack (const juce::String& path, const juce::String& name, int presetIndex,
                                                 const juce::String& presetName, int uid) = 0;
    virtual void handleInstrumentDropToInsertedTrack (const juce::String& path, const juce::String& name, int presetIndex,
                                                      const juce::String& presetName, int insertIndex, int uid) = 0;
};
} // namespace Virodad
