#pragma once

#include "browser/TrackPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Where the user picks a track preset to load: a request is shown in the
// user's style, the three-column dialog or the compact list, and a switch
// in either view reopens it in the other. The style, the list's "starred
// only" filter, the recently loaded presets and the favourite hooks are
// process-wide plain data. Message thread only, no locks.
namespace Virodad::TrackPresetPicker
{
enum class Style
{
    Browser = 0,
    List = 1
};

using PresetList = std::vector<TrackPresetManager::PresetEntry>;
using ChosenCallback = std::function<void (const TrackPresetManager::PresetEntry&)>;
using StyleCallback = std::function<void (Style)>;

struct Request
{
    PresetList presets; // in display order (category, then name)
    ChosenCallback onChosen;
    juce::Component::SafePointer<juce::Component> target; // the view that asked
    juce::Rectangle<int> area; // screen area, used when target is gone
};

struct FavouriteHooks
{
    std::function<bool (const juce::String& file)> isFavourite;
    std::function<void (const juce::String& file, bool favourite)> setFavourite;
};

// Opens the request in the current style.
void show (Request request);
void showWithStyle (Request request, Style style);
void showBrowserStyle (PresetList presets, ChosenCallback onChosen, juce::Rectangle<int> anchor, StyleCallback onStyle);
void showListStyle (PresetList presets, ChosenCallback onChosen, juce::Rectangle<int> anchor, StyleCallback onStyle);

Style getStyle();
void setStyle (Style style);
bool getStarredOnly();
void setStarredOnly (bool on);
// Stores a change and saves the settings.
void setStarredOnlyAndNotify (bool on);

Style styleFromString (const juce::String& text);
juce::String styleToString (Style style);

constexpr int maxRecentPresets = 12;
// Newest first, no duplicates, at most twelve.
const std::vector<juce::String>& recentPresets();
void addRecentPreset (const juce::String& file);
void setRecentPresets (std::vector<juce::String> list);

FavouriteHooks& favouriteHooks();
void installFavouriteHooks (FavouriteHooks hooks);
bool favouritesAvailable();
void setSettingsChangedCallback (std::function<void()> callback);

// Closes the nearest call-out box above the component with a result.
void closeEnclosingCallOut (juce::Component* component, int result);

// The two-segment browser/list switch both views carry (52 x 22).
class StyleSwitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    StyleSwitch();

    std::function<void (Style)> onChange;
    void setValue (int style);
    int getValue() const noexcept { return value; }
    int getHoverSegment() const noexcept { return hoverSegment; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int width = 52, height = 22;

private:
    int segmentAt (int x) const noexcept { return x >= getWidth() / 2 ? 1 : 0; }

    int value = 1;
    int hoverSegment = -1;
};
} // namespace Virodad::TrackPresetPicker
