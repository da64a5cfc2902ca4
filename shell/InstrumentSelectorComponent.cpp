/*
 * Builds the instrument picker: built-in instruments and plug-ins become one option list, which is
 * filtered into rows with headings and shown in a call-out. An option's position in that list is
 * its item number, and rows, badges and the chosen item all refer to it, so the list must not be
 * reordered once the picker exists. The popup's show function ties it together: it finds the
 * anchor area, builds the options, adds categories and wraps the caller's callback.
 */
#include "shell/InstrumentSelectorComponent.h"

#include "Common/DeviceStarKey.h"
#include "Common/EditorRoutines.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "shell/PluginSelectorLists.h"

#include <utility>

// Lists the built-ins first, as kind 2 with a registry id, then the plug-ins, as kind 1 with a
// path and index. A star is set when the option's key is among the favourites, so the keys made
// here must match the stored ones exactly.
std::vector<InstrumentSelectorComponent::Option>
InstrumentSelectorComponent::buildOptions (const std::vector<PluginMenuEntry>& entries,
                                           const std::set<juce::String>& favourites)
{
    std::vector<Option> options;
    for (const auto& [id, displayName] : InternalInstrumentRegistry::instance().listAvailable())
    {
        Option o;
        o.kind = 2;
        o.name = displayName;
        o.id = id;
        o.starKey = Virodad::deviceStarKey ("instrument", displayName, "internal-instrument:" + id);
        o.starred = favourites.count (o.starKey) > 0;
        options.push_back (o);
    }
    for (const auto& entry : entries)
    {
        Option o;
        o.kind = 1;
        o.name = entry.name;
        o.path = entry.path;
        o.index = entry.index;
        // A plug-in's categories go in as keywords; the category field is left unset here, and
        // show fills it for built-ins only.
        o.keywords = entry.categories;
        o.starKey = Virodad::InstrumentOptions::instrumentStarKey (entry);
        o.starred = favourites.count (o.starKey) > 0;
        options.push_back (o);
    }
    return options;
}

InstrumentSelectorComponent::InstrumentSelectorComponent (
    std::vector<Option> o, bool starredOnly, std::function<void (bool)> onStarredOnlyChanged,
    std::function<void (const Selection&)> selection, std::function<void (const juce::String&)> onStarToggled,
    const juce::String& hiddenTypes, std::function<void (const juce::String&)> onHiddenTypesChanged)
    : PluginSelectorComponentBase (std::move (o), starredOnly, std::move (onStarredOnlyChanged),
                                   std::move (onStarToggled), std::move (onHiddenTypesChanged)),
      onSelection (std::move (selection))
{
    // A plug-in installed in two formats shows beside its name which copy each row is.
    std::vector<Virodad::SelectorEntryForBadge> forBadges;
    // One record for each option, in the same order, since getItemTag looks badges up by item
    // number.
    forBadges.reserve (options.size());
    for (const auto& option : options)
        forBadges.push_back ({option.kind == 1, option.name, option.path});
    badges = Virodad::formatBadgesForDuplicateNames (forBadges);
    // Comes before the rebuild because rebuildEntries reads the type filter.
    initTypeFilter (hiddenTypes);
    resetLayoutAndRebuild();
}

bool InstrumentSelectorComponent::isBuiltInOption (int item) const
{
    // The validity test has to come first, as it guards the index.
    return valid (item) && options[(size_t)item].kind == 2;
}

void InstrumentSelectorComponent::rebuildEntries()
{
    // The list routines read catalogue records; stars follow the options.
    std::vector<Virodad::DeviceCatalogueEntry> catalogue;
    // Record i mirrors option i, so an index into the catalogue serves directly as an item number.
    catalogue.reserve (options.size());
    for (const auto& o : options)
        catalogue.push_back ({o.kind, o.name, o.path, o.category, o.keywords, o.starred});
    // Takes the address of the type filter rather than a copy; the record lives only for this
    // call.
    const Virodad::DeviceListFilters filters{getSearchText(), starFilterOn, &typeFilter};

    entries.clear();
    if (isSortAlphabetical())
    {
        Virodad::appendAlphabeticalDeviceList (catalogue, filters, entries);
    }
    else
    {
        // Gathered apart so that the INTERNAL heading is added only when at least one built-in
        // passes the filters.
        std::vector<Entry> builtIns;
        Virodad::appendGroupedBuiltInList (catalogue, filters, builtIns);
        if (!builtIns.empty())
        {
            entries.push_back ({0, -1, "INTERNAL"});
            entries.insert (entries.end(), builtIns.begin(), builtIns.end());
        }
        bool header = false;
        for (int i = 0; i < (int)catalogue.size(); ++i)
        {
            if (catalogue[(size_t)i].kind != 1 || !Virodad::passesDeviceFilters (catalogue[(size_t)i], filters))
                continue;
            // The exchange returns the old flag and sets it, so the first plug-in that passes adds
            // the heading and later ones do not. If none passes, no heading appears.
            if (!std::exchange (header, true))
                entries.push_back ({0, -1, "PLUGIN INSTRUMENTS"});
            entries.push_back ({2, i, catalogue[(size_t)i].name});
        }
    }
    // Heading rows carry item -1, as they stand for no option; this one keeps the list from being
    // blank.
    if (entries.empty())
        entries.push_back ({0, -1, "(no matches)"});
    updateColumnCount();
}

juce::String InstrumentSelectorComponent::getItemTag (int item)
{
    // Item -1 and numbers beyond the badges give an empty tag.
    return item >= 0 && item < (int)badges.size() ? badges[(size_t)item] : juce::String();
}

bool InstrumentSelectorComponent::isItemEmphasised (int item)
{
    return isBuiltInOption (item);
}

void InstrumentSelectorComponent::itemChosen (int item)
{
    // An item that fails the check is dropped without calling onSelection.
    if (!valid (item))
        return;
    const auto& o = options[(size_t)item];
    handOver (onSelection, Selection{o.kind, o.path, o.id, o.name, o.index});
}

void InstrumentSelectorComponent::launch (std::unique_ptr<InstrumentSelectorComponent> picker,
                                          juce::Rectangle<int> screenArea)
{
    // With no area to point at, a one-pixel square at the mouse position becomes the anchor.
    if (screenArea.isEmpty())
        screenArea = juce::Rectangle<int> (1, 1).withPosition (
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    SelectorComponentBase::launchCallOut (std::move (picker), screenArea, nullptr);
}

void InstrumentSelectionPopup::show (std::vector<Virodad::InstrumentOptions::PluginMenuEntry> entries,
                                     const std::set<juce::String>& starredKeys, bool starredOnly,
                                     std::function<void (bool)> onStarredOnlyChanged,
                                     std::function<void (const Selection&)> onSelection,
                                     const juce::PopupMenu::Options& popupOptions,
                                     std::function<void (const juce::String&)> onStarToggled,
                                     const juce::String& hiddenTypes,
                                     std::function<void (const juce::String&)> onHiddenTypesChanged)
{
    auto area = popupOptions.getTargetScreenArea();
    // The target component is a fallback, used only while it is showing, since its screen bounds
    // mean little otherwise. If the area is still empty, launch falls back to the mouse.
    if (area.isEmpty())
        if (const auto* target = popupOptions.getTargetComponent(); target != nullptr && target->isShowing())
            area = target->getScreenBounds();

    const auto& registry = InternalInstrumentRegistry::instance();
    auto options = InstrumentSelectorComponent::buildOptions (entries, starredKeys);
    // The lookup runs for plug-ins too, but the kind test stops them from taking a category. A
    // built-in whose id is not found keeps its category unset.
    for (auto& o : options)
        if (const auto found = registry.find (o.id); o.kind == 2 && found != registry.end())
            o.category = found->second.category;

    // The picker's selection also carries a name, which the popup's own type does not take, so the
    // lambda copies the other four fields across. It also lets the caller pass an empty callback.
    auto picker = std::make_unique<InstrumentSelectorComponent> (
        std::move (options), starredOnly, std::move (onStarredOnlyChanged),
        [chosen = std::move (onSelection)] (const InstrumentSelectorComponent::Selection& s)
        {
            if (chosen)
                chosen (Selection{s.kind, s.path, s.id, s.index});
        },
        std::move (onStarToggled), hiddenTypes, std::move (onHiddenTypesChanged));
    InstrumentSelectorComponent::launch (std::move (picker), area);
}
