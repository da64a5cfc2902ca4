// The beats editor's side in the shell: where its rows and MIDI out may
// send, a MIDI device chosen there switched on in the program's settings,
// a beats clip described for the songwriting partner, and the play button's
// solo preview of the shown clip, and the cloud samples dropped on its rows.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellStateListener.h"
#include "shell/state/MidiState.h"
#include "shell/ops/BeatsEditorChoices.h"
#include "widgets/ChatMessageText.h"

#include "Common/AppLog.h"
#include "Common/TrackColourThemes.h"
#include "shell/ops/BeatsClipDescription.h"
#include "shell/ops/PlaySource.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/state/ViewOps.h"

// The beats editor's own steps, which only this file calls.
namespace
{
struct BeatsEditorTag;
}
template <>
struct AppShell::Steps<BeatsEditorTag>
{
    static void toggleBeatsClipSolo (AppShell& shell, juce::int64 clipId);
    static void rearmBeatsSoloPreview (AppShell& shell, juce::int64 clipId, int steps);
};

void ShellWindowOps::wireBeatsEditorShellCallbacks (AppShell& shell)
{
    shell.clipEditors->beatsEditor->setRowPalette (Virodad::trackColorThemeColours (shell.values.trackMixerColorTheme));
    shell.clipEditors->beatsEditor->onMidiOutputDeviceChosen = [&shell] (const juce::String& id, const juce::String& name)
    {
        shell.enableMidiOutputForDrumTrackSend (id, name);
        shell.refreshBeatsEditorTrackChoices();
    };
    shell.clipEditors->beatsEditor->onPlaySoloToggled = [&shell] (juce::int64 clipId) { AppShell::Steps<BeatsEditorTag>::toggleBeatsClipSolo (shell, clipId); };
    shell.clipEditors->beatsEditor->onCloudSampleRequested = [&shell] (const juce::String& key, std::function<void (const juce::File&)> done)
    { shell.ensureCloudSampleCached (key, std::move (done)); };
    shell.clipEditors->beatsBinding->onPatternRecorded = [&shell] (juce::int64 clipId, int steps) { AppShell::Steps<BeatsEditorTag>::rearmBeatsSoloPreview (shell, clipId, steps); };
}

// The beats editor's shell side (shell/ops/AppShellBeatsEditor.cpp): the
// targets its rows and MIDI-out menu offer, given again only when they
// changed; whether the engine plays the clip solo; the play button's toggle.
void AppShell::refreshBeatsEditorTrackChoices()
{
    if (clipEditors->beatsEditor == nullptr)
        return;
    knownMidiOutputDevices = midiOutputDevices ? midiOutputDevices() : juce::Array<juce::MidiDeviceInfo>();
    ShellViewOps::giveBeatsEditorChoices (*this);
}

void ShellViewOps::giveBeatsEditorChoices (AppShell& shell)
{
    if (shell.clipEditors->beatsEditor == nullptr)
        return;
    const auto& state = shell.store.getState();
    const auto* shown = state.findContent (shell.clipEditors->beatsEditor->getContent());
    const bool beatsShown = shown != nullptr && shown->type == VirodadStore::ContentState::Type::Beats;
    auto choices = Virodad::makeBeatsEditorChoices (state, beatsShown ? shown->trackIndex : -1,
                                                    shell.getAudioInterfaceOutputChoices(), shell.knownMidiOutputDevices,
                                                    shell.midiState->configuredMidiOutputs);
    // Given after every applied state: an unchanged list touches no row.
    if (shell.beatsChoicesGiven != nullptr && *shell.beatsChoicesGiven == choices)
        return;
    shell.clipEditors->beatsEditor->setRoutingChoices (choices.buses, choices.interfaceOutputs);
    shell.clipEditors->beatsEditor->setMidiDestinations (choices.midiDestinations);
    shell.beatsChoicesGiven = std::make_unique<Virodad::BeatsEditorChoices> (std::move (choices));
}

// A MIDI output device chosen as a drum track's send is switched on in the settings.
void AppShell::enableMidiOutputForDrumTrackSend (const juce::String& deviceId, const juce::String& deviceName)
{
    const auto outputs = Virodad::withMidiOutputEnabled (midiState->configuredMidiOutputs, deviceId, deviceName);
    if (! outputs.has_value())
        return;
    applyConfiguredMidiPorts (midiState->configuredMidiInputs, *outputs);
    saveSettings();
    Virodad::AppLog::write ("[Beats] enabled MIDI output for drum-track send: "
                            + (deviceName.isNotEmpty() ? deviceName : deviceId));
}

// A beats clip described for the songwriting partner, with the kit of the
// track it is attached from (its own track when that index is invalid).
Virodad::WhatsAppChat::Attachment AppShell::describeBeatsClipJson (juce::int64 contentId, int trackIndex) const
{
    const auto& state = store.getState();
    const auto* clip = state.findContent (contentId);
    if (clip == nullptr)
        return {};
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        trackIndex = clip->trackIndex;
    const VirodadStore::TrackState none;
    const bool valid = trackIndex >= 0 && trackIndex < (int)state.tracks.size();
    return Virodad::describeBeatsClip (*clip, valid ? state.tracks[(size_t)trackIndex] : none);
}

bool AppShell::isBeatsClipPlayingSolo (juce::int64 clipId) const
{
    const auto& transport = store.getState().transport;
    return clipId != 0 && engine.playing.load() && engine.loopState.isPreviewMode()
           && transport.previewMode == (int)Virodad::PlaySource::beatsClip && transport.previewContentId == clipId;
}

void AppShell::Steps<BeatsEditorTag>::toggleBeatsClipSolo (AppShell& shell, juce::int64 clipId)
{
    if (shell.clipEditors->beatsEditor == nullptr)
        return;
    if (shell.isBeatsClipPlayingSolo (clipId))
    {
        shell.stopPlayback();
        shell.clipEditors->beatsEditor->setPlayingSolo (false);
        return;
    }
    const auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
    if (clipId == 0 || shell.store.getState().findContent (clipId) == nullptr || sync == nullptr
        || sync->findEngineContent (clipId) == nullptr)
        return;
    shell.startPlayback (Virodad::PlaySource::beatsClip, clipId);
    shell.clipEditors->beatsEditor->setPlayingSolo (true);
}

void AppShell::Steps<BeatsEditorTag>::rearmBeatsSoloPreview (AppShell& shell, juce::int64 clipId, int steps)
{
    if (!shell.isBeatsClipPlayingSolo (clipId))
        return;
    const auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
    const auto* clip = sync != nullptr ? sync->findEngineContent (clipId) : nullptr;
    if (clip == nullptr)
        return;
    // The loop covers the pattern's steps, four to a beat, at least one beat,
    // from where the clip starts (the steps play on the song's beats).
    const double secondsPerBeat = shell.previewSecondsPerBeat();
    const double startBeat = clip->startBeat;
    const double endBeat = startBeat + juce::jlimit (4, 64, steps) * 0.25;
    shell.engine.loopState.markTrackPreview (startBeat * secondsPerBeat, endBeat * secondsPerBeat, clipId);
}
