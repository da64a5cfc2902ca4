/*
 * Stops, starts and seeks the engine, with a TransportMutationScope held round each of those
 * engine calls. A stop that the store must hear of works out the playhead's new beat first, then
 * stops the engine and last dispatches the action.
 */
#include "sync/TransportCoordinator.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"

std::optional<double> TransportCoordinator::stopReturnBeat() const
{
    if (engine->loopState.isPreviewMode())
        return std::nullopt;

    const auto& map = engine->getTempoMap();
    const double rate = engine->getEngineSampleRate();
    // An engine without a rate yet counts as standing at second 0, which avoids a division by
    // zero.
    const double nowSeconds = rate > 0.0 ? (double)engine->positionSamples.load() / rate : 0.0;
    const double current = map.secondsToBeat (nowSeconds);
    const double started = engine->playStartSeconds.load();
    // A negative start time means there is no play start, so the modes that return to it give no
    // beat.
    const std::optional<double> playStart =
        started >= 0.0 ? std::optional<double> (map.secondsToBeat (started)) : std::nullopt;
    const bool wasPlaying = engine->playing.load();

    std::optional<double> beat;
    switch (engine->stopMode)
    {
    case HostAudioProcessor::stopReturnToStart:
        break;
    case HostAudioProcessor::stopStayWhereStopped:
        beat = current;
        break;
    case HostAudioProcessor::stopReturnToPlayStart:
        beat = playStart;
        break;
    // Only a stop during playback returns to the play start; a stop while already stopped leaves
    // the choice to the store.
    default:
        if (wasPlaying)
            beat = playStart;
        break;
    }
    if (beat.has_value())
        beat = std::max (0.0, *beat);
    return beat;
}

void TransportCoordinator::stopEngineAndSyncStore()
{
    Virodad::AppLog::write (
        "[Transport] stopEngineAndSyncStore (wasPlaying=" + juce::String (engine->playing.load() ? 1 : 0) + ")");
    VirodadStore::StopAction action;
    action.positionBeats = -1.0;
    action.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
    // Asked before engine->stop(), because the answer depends on the playing flag and position of
    // the running engine. Without a beat, -1 stays in the action.
    if (const auto beat = stopReturnBeat())
        action.positionBeats = *beat;
    {
        const Virodad::TransportMutationScope scope;
        engine->stop();
    }
    store->dispatch (action);
}

void TransportCoordinator::stopEngineOnly()
{
    Virodad::AppLog::write ("[Transport] stopEngineOnly (wasPlaying=" + juce::String (engine->playing.load() ? 1 : 0) +
                            ")");
    const Virodad::TransportMutationScope scope;
    engine->stop();
}

void TransportCoordinator::startEngineOnly()
{
    const Virodad::TransportMutationScope scope;
    engine->play();
}

void TransportCoordinator::setPlayPositionSeconds (double seconds)
{
    const Virodad::TransportMutationScope scope;
    engine->setPlayPositionSeconds (seconds);
}
