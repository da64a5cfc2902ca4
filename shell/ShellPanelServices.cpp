// What the arrangement, the mixers and the inputs panel ask of the shell:
// the collaboration checks and locks, a track's instrument, the mixers'
// track-kind filter and the open device's per-input entries. Message thread.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/CloudState.h"

#include "cloud/collab/CollabSession.h"
#include "engine/Track.h"
#include "shell/BottomBarButtons.h"
#include "shell/ShellMixer.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"

namespace
{
VirodadCollab::CollabSession* connectedSession (const Virodad::CloudProjectWorkflow* workflow)
{
    auto* session = workflow != nullptr ? workflow->getSession() : nullptr;
    return session != nullptr && session->isActive() ? session : nullptr;
}
} // namespace

// What the arrangement, the mixers and the inputs panel ask of the shell
// (ShellPanelServices.cpp). Collaboration: without a connected session
// every scope may be edited, the lock state is -1 and requests do nothing.
bool AppShell::checkCollabEditScope (const juce::String& scope)
{
    // The workflow asks for the soft lock and shows why an edit is refused.
    return connectedSession (cloud->cloudWorkflow.get()) == nullptr || cloud->cloudWorkflow->isCollabEditAllowed (scope);
}

int AppShell::getResourceLockState (const juce::String& scope) const
{
    const auto* session = connectedSession (cloud->cloudWorkflow.get());
    return session != nullptr ? session->lockStatus (scope) : -1;
}

void AppShell::requestResourceLock (const juce::String& scope, bool take)
{
    auto* session = connectedSession (cloud->cloudWorkflow.get());
    if (session == nullptr)
        return;
    if (take)
        session->acquireHardLock (scope);
    else
        session->releaseLock (scope);
}

juce::String AppShell::getTrackInstrumentId (int trackIndex) const
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks)
        return {};
    const auto* track = engine.getTrack (trackIndex);
    return track != nullptr ? track->builtInInstrumentId : juce::String();
}

void AppShell::showMixerTrackFilterMenu (juce::Component& target)
{
    if (mixer == nullptr)
        return;
    Virodad::trackTypeFilterMenu (mixer->getPanel().trackTypeFilter).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&target),
        [safe = juce::WeakReference<AppShell> (this)] (int item)
        {
            if (safe == nullptr || safe->shuttingDown || item < 1 || item > 4 || safe->mixer == nullptr)
                return;
            // The mask as it is now: a kind hidden meanwhile stays hidden.
            const int filtered = Virodad::toggledTrackTypeMask (safe->mixer->getPanel().trackTypeFilter, item);
            Virodad::dispatchTrackTypeFilter (safe->store, filtered);
        });
}

juce::String AppShell::getInputDisplayName (const juce::String& inputId)
{
    return getAudioInputChannelUserLabel (inputId);
}

void AppShell::setAudioInputChannelLabel (const juce::String& channelName, const juce::String& label)
{
    if (!Virodad::setAudioInputChannelLabel (values.inputChannels, getCurrentAudioDeviceName(), channelName, label))
        return;
    saveSettings();
    if (mixer != nullptr)
        mixer->getInputsPanel().refreshInputLabels();
}

void AppShell::setAudioInputChannelColour (const juce::String& channelName, juce::uint32 colour)
{
    if (!Virodad::setAudioInputChannelColour (values.inputChannels, getCurrentAudioDeviceName(), channelName, colour))
        return;
    saveSettings();
    if (mixer != nullptr)
        mixer->getInputsPanel().refreshInputLabels();
}

void AppShell::setAudioInputChannelTrim (const juce::String& channelName, float trimDb, bool save)
{
    if (Virodad::setAudioInputChannelTrim (values.inputChannels, getCurrentAudioDeviceName(), channelName, trimDb) && save)
        saveSettings();
}

void AppShell::resetAudioInputChannels()
{
    if (Virodad::resetAudioInputChannels (values.inputChannels, getCurrentAudioDeviceName()))
        saveSettings();
    publishAudioInputTrims();
}

// The rack shows the master's chain (the mixer's master strip asks).
void AppShell::showMasterInRack()
{
    setRackShowsMaster (true);
}
