/*
 * Gives the picker tests sample presets, a guard for the picker's static state and a way to find
 * an open view. A test makes the guard first, which saves the settings, resets them and points the
 * favourite hooks at a plain set; its destructor puts the settings back. Entries carry made-up
 * paths, which serve as keys for stars and are not read here.
 */
#pragma once

#include "browser/TrackPresetPicker.h"
#include "widgets/SelectorComponentBase.h"

#include <map>
#include <set>

// Presets, favourite hooks over a plain set and the picker's shared state
// put back afterwards, for the track preset picker tests.
namespace TrackPresetTest
{
using Entry = Virodad::TrackPresetManager::PresetEntry;
namespace Picker = Virodad::TrackPresetPicker;

// The path is built from category and name, so two entries are distinct only if that pair differs:
// "Wobble" in "Bass" becomes "/presets/Bass/Wobble.json", and no category becomes "none".
inline Entry entry (const juce::String& name, const juce::String& category, juce::StringArray tags = {},
                    const juce::String& description = {}, const juce::String& type = {})
{
    Entry e;
    e.name = name;
    e.category = category;
    e.tags = tags;
    e.description = description;
    e.trackType = type;
    e.file = juce::File ("/presets/" + (category.isEmpty() ? juce::String ("none") : category) + "/" + name + ".json");
    return e;
}

inline juce::String pathOf (const Entry& e) { return e.file.getFullPathName(); }

// Two categories and two presets without one, sorted as the manager sorts.
inline std::vector<Entry> sampleEntries()
{
    return {entry ("Deep Sub", "Bass", {"sub", "low"}, "A round sub with drive.", "instrument"),
            entry ("Wobble", "Bass", {"lfo"}),
            entry ("Glass Pad", "Pads", {"airy"}, "Soft shimmer.", "instrument"),
            entry ("Vocal Chain", "", {"voice"}, "Compressed vocal.", "audio"),
            entry ("Drum Bus", "", {}, {}, "audio")};
}

// Installs hooks over `starred` and restores the shared state afterwards.
struct SharedStateGuard
{
    // The initialisers read the current state before the body resets it. The hooks capture this,
    // so a guard must stay where it was made and not be copied.
    explicit SharedStateGuard (bool withHooks = true)
        : style (Picker::getStyle()), starredOnly (Picker::getStarredOnly()), recent (Picker::recentPresets()),
          alphabetical (SelectorComponentBase::isSortAlphabetical())
    {
        SelectorComponentBase::setSortAlphabetical (false);
        Picker::setRecentPresets ({});
        Picker::setStarredOnly (false);
        if (withHooks)
            Picker::installFavouriteHooks ({[this] (const juce::String& f) { return starred.count (f) > 0; },
                                            [this] (const juce::String& f, bool on)
                                            {
                                                // Counts calls rather than changes, so a test can
                                                // tell that an ignored toggle never reached the
                                                // hook.
                                                ++favouriteWrites;
                                                if (on)
                                                    starred.insert (f);
                                                else
                                                    starred.erase (f);
                                            }});
        else
            Picker::installFavouriteHooks ({});
        Picker::setSettingsChangedCallback ([this] { ++settingsSaves; });
    }
    // The callbacks go first, so restoring the values cannot call into a guard that is being
    // destroyed. They are cleared, not put back: with nested guards the outer one has no hooks
    // once the inner one ends.
    ~SharedStateGuard()
    {
        Picker::installFavouriteHooks ({});
        Picker::setSettingsChangedCallback ({});
        Picker::setStyle (style);
        Picker::setStarredOnly (starredOnly);
        Picker::setRecentPresets (recent);
        SelectorComponentBase::setSortAlphabetical (alphabetical);
    }

    std::set<juce::String> starred;
    int favouriteWrites = 0, settingsSaves = 0;
    Picker::Style style;
    bool starredOnly;
    std::vector<juce::String> recent;
    bool alphabetical;
};
// The view of the given type in a visible call-out on the desktop, or null.
template <typename View>
View* openView()
{
    auto& desktop = juce::Desktop::getInstance();
    // Only direct children of a call-out are looked at. A box that is hidden but not yet deleted
    // is passed over.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            for (auto* child : box->getChildren())
                if (auto* view = dynamic_cast<View*> (child))
                    return view;
    return nullptr;
}
} // namespace TrackPresetTest
