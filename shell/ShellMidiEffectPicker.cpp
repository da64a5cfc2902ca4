#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "plugins/PluginCatalog.h"
#include "rack/BuiltInDeviceCatalogue.h"
#include "rack/RackTabComponent.h"
#include "shell/AppShell.h"
#include "shell/state/MidiOps.h"
#include "store/StateStore.h"
#include "widgets/MidiEffectPicker.h"

// The MIDI-effect picker over the built-in MIDI effects, with the browser's
// stars and the stored filter choices (ShellMidiEffectPicker.cpp); without
// onChosen a choice is added at the end of the current track's MIDI chain.
// The MIDI-effect picker as the rack's "+" and "Replace" open it, and as the
// add-device commands do (a choice then goes to the end of the current
// track's MIDI chain). The plug-ins are the catalogue's MIDI effects, read
// afresh at each opening (a scan may have changed them).
void AppShell::showMidiEffectSelectionPopup (juce::Rectangle<int> anchorArea,
                                             std::function<void (const EffectSelectorComponent::Selection&)> onChosen)
{
    std::vector<std::pair<juce::String, juce::String>> builtIns;
    for (const auto& d : Virodad::Rack::listBuiltInMidiEffectDevices())
        builtIns.emplace_back (d.id.fromFirstOccurrenceOf (":", false, false), d.name);
    std::vector<Virodad::PluginCatalogueSummary> plugins;
    for (const auto& entry : Virodad::PluginCatalog::findEntries ("MidiEffect"))
    {
        Virodad::PluginCatalogueSummary summary;
        summary.name = entry.name;
        summary.path = entry.path;
        summary.category = entry.type;
        // What a choice hands back: the uid that picks this plug-in out of its file.
        summary.index = entry.uid;
        for (const auto& preset : entry.presets)
            summary.presetNames.add (preset.name);
        plugins.push_back (std::move (summary));
    }
    juce::WeakReference<AppShell> safe (this);
    // Without a caller's handler the choice goes to the end of the current track's MIDI chain.
    if (!onChosen)
        onChosen = [safe] (const EffectSelectorComponent::Selection& chosen)
        {
            auto* shell = safe.get();
            if (shell == nullptr)
                return;
            const auto& tracks = shell->store.getState().tracks;
            const int index = shell->currentTrackIndex;
            if (index < 0 || index >= (int)tracks.size())
                return;
            ShellMidiOps::addChosenMidiEffect (*shell, index, (int)tracks[(size_t)index].midiEffects.size(), chosen);
        };
    Virodad::showMidiEffectPicker (
        builtIns, plugins, browserSlot != nullptr ? browserSlot->getStarredKeys() : std::set<juce::String>{},
        values.midiEffectMenuShowStarredOnly,
        [safe] (bool on)
        {
            if (auto* shell = safe.get())
            {
                shell->values.midiEffectMenuShowStarredOnly = on;
                shell->saveSettings();
            }
        },
        std::move (onChosen), anchorArea,
        [safe] (const juce::String& key)
        {
            if (auto* shell = safe.get())
                shell->toggleBrowserStar (key);
        },
        values.midiEffectMenuHiddenPluginTypes,
        [safe] (const juce::String& hidden)
        {
            if (auto* shell = safe.get())
            {
                shell->values.midiEffectMenuHiddenPluginTypes = hidden;
                shell->saveSettings();
            }
        });
}
