#include "instruments/InternalInstrumentRegistry.h"
#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"
#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "plugins/PluginCatalog.h"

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

// The instrument picker over the built-in instruments, with the browser's
// stars and the stored filter choices; the choice goes to onChosen once.
void AppShell::showInstrumentPicker (juce::Rectangle<int> anchor,
                                     std::function<void (const InstrumentSelectorComponent::Selection&)> onChosen)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    auto options = Virodad::InstrumentOptions::buildOptions (registry.listAvailable(), instrumentPluginEntries(), {});
    for (auto& o : options)
    {
        if (const auto found = registry.find (o.id); found != registry.end())
            o.category = found->second.category;
        o.starred = browserSlot->isStarred (o.starKey);
    }
    juce::WeakReference<AppShell> safe (this);
    auto picker = std::make_unique<InstrumentSelectorComponent> (
        std::move (options), values.instrumentMenuShowStarredOnly,
        [safe] (bool on)
        {
            if (auto* shell = safe.get())
            {
                shell->values.instrumentMenuShowStarredOnly = on;
                shell->saveSettings();
            }
        },
        std::move (onChosen),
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
    InstrumentSelectorComponent::launch (std::move (picker), anchor);
}

void AppShell::showInstrumentPicker (juce::Rectangle<int> anchor, const juce::Component* anchorComponent,
                                     std::function<void (const InstrumentSelectorComponent::Selection&)> onChosen)
{
    if (anchor.isEmpty() && anchorComponent != nullptr && anchorComponent->isShowing())
        anchor = anchorComponent->getScreenBounds();
    showInstrumentPicker (anchor, std::move (onChosen));
}
