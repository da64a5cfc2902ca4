#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/PluginCatalog.h"
#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"

// The instrument picker as the add-track dialog and the rack's instrument
// slot open it: the built-ins, then the catalogue's instrument plug-ins, read
// afresh at each opening (a scan may have changed them).
namespace
{
// A hosted sampler is never offered: the built-in one takes its place.
bool isSamplerEntry (const Virodad::PluginMenuEntry& entry)
{
    const auto file = entry.path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    const auto base = file.containsChar ('.') ? file.upToLastOccurrenceOf (".", false, false) : file;
    return entry.name.trim().equalsIgnoreCase ("Sampler") || base.equalsIgnoreCase ("Sampler");
}
} // namespace

// The catalogue's instrument plug-ins as the pickers list them, without a hosted sampler.
std::vector<Virodad::InstrumentOptions::PluginMenuEntry> AppShell::instrumentPluginEntries() const
{
    std::vector<Virodad::InstrumentOptions::PluginMenuEntry> entries;
    for (const auto& entry : Virodad::PluginCatalog::listEntries ("Instrument"))
        if (!isSamplerEntry (entry))
            entries.push_back ({entry.name, entry.path, entry.type, entry.categories, entry.uid});
    return entries;
}

// The instrument picker with the catalogue's plug-ins, the browser's stars
// and the stored filter choices; the choice goes to onChosen once, named.
void AppShell::showInstrumentPicker (juce::Rectangle<int> anchor,
                                     std::function<void (const InstrumentSelectorComponent::Selection&)> onChosen)
{
    showInstrumentPicker (anchor, nullptr, std::move (onChosen));
}

void AppShell::showInstrumentPicker (juce::Rectangle<int> anchor, const juce::Component* anchorComponent,
                                     std::function<void (const InstrumentSelectorComponent::Selection&)> onChosen)
{
    auto entries = instrumentPluginEntries();
    // The callers show the chosen name (the add-track dialog's button), which the popup does not carry.
    auto named = [entries, done = std::move (onChosen)] (const InstrumentSelectionPopup::Selection& s)
    {
        if (!done)
            return;
        InstrumentSelectorComponent::Selection out{s.kind, s.path, s.builtInId, {}, s.pluginNumber};
        if (s.kind == 2)
            out.name = InternalInstrumentRegistry::instance().nameForId (s.builtInId);
        else if (s.kind == 1)
            for (const auto& e : entries)
                if (e.path == s.path && e.index == s.pluginNumber)
                {
                    out.name = e.name;
                    break;
                }
        done (out);
    };
    // An empty area makes the popup point at the component.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (const_cast<juce::Component*> (anchorComponent))
                             .withTargetScreenArea (anchor);

    juce::WeakReference<AppShell> safe (this);
    InstrumentSelectionPopup::show (
        std::move (entries), browserSlot != nullptr ? browserSlot->getStarredKeys() : std::set<juce::String>{},
        values.instrumentMenuShowStarredOnly,
        [safe] (bool on)
        {
            if (auto* shell = safe.get())
            {
                shell->values.instrumentMenuShowStarredOnly = on;
                shell->saveSettings();
            }
        },
        std::move (named), options,
        [safe] (const juce::String& key)
        {
            if (auto* shell = safe.get())
                shell->toggleBrowserStar (key);
        },
        values.instrumentMenuHiddenPluginTypes,
        [safe] (const juce::String& hidden)
        {
            if (auto* shell = safe.get())
            {
                shell->values.instrumentMenuHiddenPluginTypes = hidden;
                shell->saveSettings();
            }
        });
}
