#pragma once

// The lobby's preview player: fetches a public project's preview audio (a
// blob named by its SHA-256) into the preview cache and plays it through the
// program's sample preview path, reporting the play position to the lobby
// view. One project at a time. Message thread only.
//
// Hand-off: the fetch runs on the asset client's thread and reports back on
// the message thread. Retire rule: a reply whose request number is no longer
// the current one, or that finds the player gone (liveness flag), starts
// nothing; a verified file it left in the cache stays for the next play.

#include "widgets/UiFrameClock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class HostAudioProcessor;

namespace Virodad
{
class BrowserPreviewController;

class LobbyPreviewPlayer : private UiClockedTimer
{
public:
    // The sample preview path the player plays through.
    struct Transport
    {
        // Starts decoding the file; its preview generation, 0 when nothing started.
        std::function<juce::int64 (const juce::File&, std::function<void (const juce::String& reason)> onFailed)> play;
        std::function<void()> stop;
        std::function<juce::int64()> currentGeneration;  // the newest preview asked for
        std::function<juce::int64()> soundingGeneration; // the preview the engine sounds; 0: none
        std::function<double()> positionSeconds;
        std::function<double()> lengthSeconds;
    };

    using FetchDone = std::function<void (bool ok, juce::String error)>;

    struct Dependencies
    {
        // Downloads the blob into the file, verified against its hash; the callback on the message thread.
        std::function<void (const juce::String& hash, const juce::File& target, FetchDone done)> fetch;
        std::function<juce::File()> cacheFolder;
        Transport transport;
    };

    enum class State
    {
        stopped,
        fetching,
        starting,
        playing
    };

    explicit LobbyPreviewPlayer (Dependencies dependencies);
    ~LobbyPreviewPlayer() override;

    // Stops what plays and starts the project's preview.
    void play (const juce::String& projectId, const juce::String& audioHash);
    // Stops the transport when it plays this player's preview, drops the
    // audio handed to it, stops the UI clock and reports position 0, length 0.
    void stop();

    State getState() const noexcept { return state; }
    bool isActive() const noexcept { return state != State::stopped; }
    const juce::String& getProjectId() const noexcept { return projectId; }

    // Where a preview blob is kept: "<hash>.mp3" in the folder; an invalid
    // file for anything but 64 lower-case hexadecimal digits.
    static juce::File cacheFileFor (const juce::File& folder, const juce::String& audioHash);

    // The program's sample preview path as a transport.
    static Transport samplePreviewTransport (BrowserPreviewController& previews, HostAudioProcessor& engine);

    static constexpr int uiClockHz = 30;

    std::function<void (double positionSeconds, double lengthSeconds)> onPosition;
    std::function<void (const juce::String& projectId, const juce::String& error)> onError;
    std::function<void()> onStateChanged;

private:
    void timerCallback() override;
    void startPlaying (const juce::File& file);
    void finish (const juce::String& error);
    void setState (State newState);

    Dependencies deps;
    State state = State::stopped;
    juce::String projectId;
    juce::int64 request = 0;    // bumped by every play and stop
    juce::int64 generation = 0; // the preview handed to the transport; 0: none
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace Virodad
