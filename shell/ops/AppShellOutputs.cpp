// The outputs menu of a hosted instrument with extra output buses: one
// sub-menu per bus, its targets ticked, the choice applied to the store as
// it is when the user picks it.

#include "shell/AppShell.h"

#include "shell/ops/AuxOutputRouting.h"

std::vector<std::pair<int, juce::String>> AppShell::getAudioInterfaceOutputChoices()
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return {};
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    return Virodad::audioInterfaceOutputChoices (device->getOutputChannelNames(),
                                                 setup.useDefaultOutputChannels ? juce::BigInteger() : setup.outputChannels);
}

void AppShell::showInstrumentOutputsMenu (juce::Rectangle<int> screenArea, int trackIndex)
{
    const int track = trackIndex >= 0 ? trackIndex : currentTrackIndex;
    if (track < 0 || track >= HostAudioProcessor::maxTracks)
        return;
    engine.refreshInstrumentAuxOutputBuses (track);
    auto* engineTrack = engine.getTrack (track);
    if (engineTrack == nullptr || engineTrack->hostedInstrument == nullptr)
        return;
    auto options = juce::PopupMenu::Options();
    if (screenArea.getWidth() > 0 && screenArea.getHeight() > 0)
        options = options.withTargetScreenArea (screenArea);
    juce::PopupMenu menu;
    const int buses = juce::jmin ((int)engineTrack->auxBusCount, (int)Track::maxAuxBuses);
    if (buses <= 0)
    {
        menu.addItem (1, "This instrument has no extra output buses", false);
        menu.showMenuAsync (options);
        return;
    }
    const auto& state = store.getState();
    if (track >= (int)state.tracks.size())
        return;

    const auto targets = Virodad::instrumentOutputTargets (
        state, track, Virodad::interfaceOutputTargets (getAudioInterfaceOutputChoices()));
    const int busTargets = (int)Virodad::listBusTrackOutputTargets (state, track).size();
    const auto& stored = state.tracks[(size_t)track].instrumentAuxOutputTargets;
    auto* plugin = engineTrack->hostedInstrument;
    juce::StringArray names;
    for (int i = 0; i < buses; ++i)
    {
        const auto routing = i < (int)stored.size() ? stored[(size_t)i] : std::vector<juce::int64>{};
        const auto* bus = plugin->getBus (false, i + 1);
        const auto pluginName = bus != nullptr ? bus->getName() : juce::String();
        names.add (Virodad::auxBusMenuName (pluginName, i, routing, targets, false));

        juce::PopupMenu sub;
        sub.addItem (Virodad::auxNoneItemId (i), "None", true, routing.empty());
        sub.addSeparator();
        for (int j = 0; j < (int)targets.size(); ++j)
        {
            if (j == 1 && busTargets > 0)
                sub.addSectionHeader ("Send to Bus Track");
            if (j == busTargets + 1)
                sub.addSectionHeader ("Send to Audio Interface");
            const bool ticked = std::find (routing.begin(), routing.end(), targets[(size_t)j].id) != routing.end();
            sub.addItem (Virodad::auxTargetItemId (i, j), targets[(size_t)j].name, true, ticked);
        }
        sub.addSeparator();
        sub.addItem (Virodad::auxNewBusItemId (i), "Send to a new bus track");
        menu.addSubMenu (Virodad::auxBusMenuName (pluginName, i, routing, targets, true), sub,
                         engineTrack->auxBusGeometry[(size_t)i].numChannels > 0);
    }
    menu.showMenuAsync (options,
                        [safe = juce::WeakReference<AppShell> (this), track, targets, names] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            const auto choice = Virodad::decodeAuxMenuResult (result, (int)targets.size());
                            Virodad::applyAuxMenuChoice (safe->store, track, choice, targets, names[choice.busIndex]);
                        });
}

void AppShell::routeInstrumentOutputToNewBus (int trackIndex, int busIndex, const juce::String& busName)
{
    Virodad::routeInstrumentOutputToNewBus (store, trackIndex, busIndex, busName);
}
