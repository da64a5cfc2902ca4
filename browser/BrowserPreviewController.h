#pragma once

// Turns the browser's requests to hear a sample into engine previews and
// keeps the preview panels in step with what the engine plays. One object,
// owned by the shell for the whole run. Everything but the decode runs on
// the message thread.
//
// Hand-off: a decode job runs on `decodePool`'s one worker and reads only
// `previewGeneration` and its own exit flag; its buffer is moved into one
// callAsync message. Retire rule: a job or message whose generation is no
// longer current, or whose alive flag is false, drops its buffer unused.

#include "engine/HostAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class BrowserPanel;
class InternalEffectProcessor;
class TransportCoordinator;
class Track;

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
class BrowserPreviewController
{
public:
    struct Dependencies
    {
        HostAudioProcessor* engine = nullptr;        // never null
        VirodadStore::StateStore* store = nullptr;   // read only
        TransportCoordinator* transport = nullptr;   // never null
        std::function<void()> stopProjectPlayback;
        std::function<int()> getSelectedTrackIndex;
        std::function<std::vector<int>()> getArmedInstrumentTracks;
        std::function<void (const juce::String&)> showStatusMessage;
        std::function<void (const juce::String& key, std::function<void (const juce::File&)> done)> fetchCloudSample;
        std::function<juce::File()> getCloudCacheFolder;
        std::function<juce::String()> describeUiContext;
        std::function<std::unique_ptr<juce::AudioPluginInstance> (const juce::String& path, juce::String& error)>
            createPluginByPath;
        std::function<std::unique_ptr<juce::AudioPluginInstance> (const juce::String& path, int uniqueId,
                                                                  juce::String& error)>
            createPluginByPathAndId;
        std::function<std::unique_ptr<InternalEffectProcessor> (const juce::String& effectTypeId)> createInternalEffect;
    };

    explicit BrowserPreviewController (Dependencies deps);
    ~BrowserPreviewController();

    void setBrowserPanel (BrowserPanel* panel) noexcept { browserPanel = panel; }

    void playSamplePreview (const juce::File& file, double startSeconds);
    // A sample preview another view asks for (the lobby): the browser's own
    // displays do not claim it. The preview's generation, 0 when the file is
    // no regular file; onFailed runs on the message thread when the file
    // cannot be decoded while it is still the current preview.
    juce::int64 playOtherSamplePreview (const juce::File& file, std::function<void (const juce::String& reason)> onFailed);
    // The generation of the sample preview the engine sounds now; 0: none.
    juce::int64 getSoundingPreviewGeneration() const noexcept;
    // The length of the sample preview the engine holds, in seconds.
    double getSamplePreviewLengthSeconds() const noexcept { return loadedLengthSeconds; }
    void playBrowserSampleFile (const juce::File& file);
    void handleCloudSampleClicked (const juce::String& key);
    void stopSamplePreview();
    void seekSamplePreview (double seconds);
    void restartSamplePreview() { seekSamplePreview (0.0); }
    void handleTrackPreviewState (bool previewTrackSounding);
    void updatePreviewDisplays (bool playing, bool samplePreviewLoaded, double positionSeconds, bool midiPreviewActive,
                                double midiPreviewBeat);

    // Auditions on a temporary track the engine plays for three seconds.
    void previewInstrument (const juce::String& deviceId, int uniqueId);
    void previewTrackPreset (const juce::File& presetFile);
    void stopInstrumentPreview();
    void stopTrackPresetPreview();
    // Loops the file's notes over whole bars through the armed instrument
    // tracks (or the selected one); false when nothing started.
    bool previewMidiFile (const juce::File& midiFile);
    void stopMidiPreview();
    // An instrument or track-preset audition or a MIDI-file preview sounds.
    bool isAuditionSounding() const;
    // Ends every audition and MIDI-file preview at once, buttons included.
    void stopPreviewPlayback();
    static double midiLoopLengthBeats (double spanBeats, double beatsPerBar);

    // The engine holds this browser's sample preview (no owner, sample kind).
    bool isSamplePreviewLoaded() const noexcept;

    const juce::String& getPendingCloudKey() const noexcept { return pendingCloudKey; }
    juce::int64 getPreviewGeneration() const noexcept { return previewGeneration.load(); }
    bool trackPresetPreviewActive = false, instrumentPreviewActive = false;

    static constexpr int decodeChunk = 65536;
    static constexpr const char* armHint = "Arm an instrument track (REC) to preview";

private:
    class SampleDecodeJob;
    struct DecodedSample;

    using DecodeFailed = std::function<void (const juce::String& reason)>;
    juce::int64 startSampleDecode (const juce::File& file, double startSeconds, DecodeFailed onFailed);
    static void decodeSample (BrowserPreviewController* self, std::shared_ptr<std::atomic<bool>> alive,
                              juce::ThreadPoolJob& job, const juce::File& file, juce::int64 generation,
                              double startSeconds, const DecodeFailed& onFailed);
    void onSampleDecoded (DecodedSample& result);
    std::unique_ptr<juce::AudioPluginInstance> createPlugin (const juce::String& path, int uniqueId);
    bool installBuiltInInstrument (Track& track, const juce::String& id, const juce::var* state);
    bool installHostedInstrument (Track& track, const juce::String& path, int uniqueId, const juce::String& stateBase64);
    void startAudition (std::unique_ptr<Track> track);
    double beatsPerBar() const;
    std::vector<int> midiPreviewTargets() const;
    bool transportPlays() const noexcept;
    void stopEngineOnly();
    void moveTransportTo (double seconds);

    Dependencies deps;
    BrowserPanel* browserPanel = nullptr;
    juce::String pendingCloudKey;
    std::atomic<juce::int64> previewGeneration{0};
    juce::int64 loadedGeneration = 0, otherViewGeneration = 0; // message thread
    double loadedLengthSeconds = 0.0;
    std::shared_ptr<std::atomic<bool>> aliveFlag;
    std::unique_ptr<juce::ThreadPool> decodePool; // last: its worker goes first

    JUCE_DECLARE_NON_COPYABLE (BrowserPreviewController)
};

} // namespace Virodad
