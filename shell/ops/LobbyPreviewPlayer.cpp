/*
 * Turns a project id and an audio hash into a sounding preview, moving from stopped through
 * fetching and starting to playing. A cached file skips the fetch. Two counters guard against late
 * events: the request number retires replies and failures of earlier plays, and the generation
 * tells whether the transport still holds this player's preview. While a preview is starting or
 * playing, a timer polls the transport and follows what it sounds. Failures and normal ends both
 * go through stop, which is where the state returns to stopped.
 */
#include "shell/ops/LobbyPreviewPlayer.h"

#include "browser/BrowserPreviewController.h"
#include "cloud/CloudHashes.h"
#include "engine/HostAudioProcessor.h"

namespace Virodad
{
LobbyPreviewPlayer::LobbyPreviewPlayer (Dependencies d) : deps (std::move (d)) {}

LobbyPreviewPlayer::~LobbyPreviewPlayer()
{
    *alive = false;
}

juce::File LobbyPreviewPlayer::cacheFileFor (const juce::File& folder, const juce::String& audioHash)
{
    // The name comes from the server: only a content hash names a file.
    if (folder == juce::File() || !isCloudContentHash (audioHash))
        return {};
    return folder.getChildFile (audioHash + ".mp3");
}

LobbyPreviewPlayer::Transport LobbyPreviewPlayer::samplePreviewTransport (BrowserPreviewController& previews,
                                                                          HostAudioProcessor& engine)
{
    Transport t;
    t.play = [&previews] (const juce::File& file, std::function<void (const juce::String&)> onFailed)
    { return previews.playOtherSamplePreview (file, std::move (onFailed)); };
    t.stop = [&previews] { previews.stopSamplePreview(); };
    t.currentGeneration = [&previews] { return previews.getPreviewGeneration(); };
    t.soundingGeneration = [&previews] { return previews.getSoundingPreviewGeneration(); };
    t.positionSeconds = [&engine]
    {
        // Before the engine has a sample rate the position reads 0 instead of dividing by zero;
        // 88200 samples at 44100 Hz give 2 seconds.
        const double rate = engine.getEngineSampleRate();
        return rate > 0.0 ? (double) engine.positionSamples.load() / rate : 0.0;
    };
    t.lengthSeconds = [&previews] { return previews.getSamplePreviewLengthSeconds(); };
    return t;
}

void LobbyPreviewPlayer::setState (State newState)
{
    if (state == newState)
        return;
    state = newState;
    if (onStateChanged)
        onStateChanged();
}

void LobbyPreviewPlayer::play (const juce::String& id, const juce::String& audioHash)
{
    // Stopping first raises the request number, so a fetch still under way for the previous
    // project can no longer start playback.
    stop();
    projectId = id;
    const auto target = cacheFileFor (deps.cacheFolder ? deps.cacheFolder() : juce::File(), audioHash);
    if (target == juce::File())
        return finish ("This project has no preview.");
    // Only a verified download is ever written there.
    if (target.existsAsFile() && target.getSize() > 0)
        return startPlaying (target);
    if (!deps.fetch)
        return finish ("Previews are not available.");
    if (!target.getParentDirectory().createDirectory())
        return finish ("The preview cache could not be created.");
    const auto thisRequest = request;
    setState (State::fetching);
    deps.fetch (audioHash, target,
                [this, token = alive, thisRequest, target] (bool ok, juce::String error)
                {
                    // The token is tested first: it is shared with the callback and outlives the
                    // player, while request is a member and must not be read once the player is
                    // gone.
                    if (!*token || thisRequest != request)
                        return;
                    if (!ok)
                        return finish (error.isNotEmpty() ? error : juce::String ("download failed"));
                    startPlaying (target);
                });
}

void LobbyPreviewPlayer::startPlaying (const juce::File& file)
{
    if (!deps.transport.play)
        return finish ("Previews are not available.");
    const auto thisRequest = request;
    generation = deps.transport.play (file,
                                      [this, token = alive, thisRequest] (const juce::String& reason)
                                      {
                                          if (*token && thisRequest == request)
                                              finish (reason);
                                      });
    if (generation == 0)
        return finish ("The preview file is missing.");
    setState (State::starting);
    startTimerHz (uiClockHz);
}

void LobbyPreviewPlayer::timerCallback()
{
    const auto newest = deps.transport.currentGeneration ? deps.transport.currentGeneration() : 0;
    const auto sounding = deps.transport.soundingGeneration ? deps.transport.soundingGeneration() : 0;
    // Checked before the sounding test, so a preview that was replaced while still starting ends
    // here instead of waiting for a sound that will not come.
    if (newest != generation)
    {
        // Another preview took over: it keeps the transport.
        generation = 0;
        return stop();
    }
    if (state == State::starting)
    {
        // The transport accepted the file but does not sound it yet, so the next tick looks again.
        if (sounding != generation)
            return;
        setState (State::playing);
    }
    if (sounding != generation)
        return stop(); // played to its end, or stopped elsewhere
    if (onPosition)
        onPosition (deps.transport.positionSeconds ? deps.transport.positionSeconds() : 0.0,
                    deps.transport.lengthSeconds ? deps.transport.lengthSeconds() : 0.0);
}

void LobbyPreviewPlayer::finish (const juce::String& error)
{
    // Copied before stopping, because the handlers that stop calls may start another project and
    // replace the member.
    const auto id = projectId;
    stop();
    if (onError)
        onError (id, error);
}

void LobbyPreviewPlayer::stop()
{
    ++request;
    const bool wasActive = state != State::stopped;
    // The transport is shared with other previews, so it is stopped only while its newest
    // generation is still the one this player started.
    if (generation != 0 && deps.transport.stop && deps.transport.currentGeneration
        && deps.transport.currentGeneration() == generation)
        deps.transport.stop();
    generation = 0;
    stopTimer();
    setState (State::stopped);
    if (wasActive && onPosition)
        onPosition (0.0, 0.0);
}
} // namespace Virodad
