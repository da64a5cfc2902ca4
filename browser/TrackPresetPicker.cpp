/*
 * Sends a preset request to the list or the browser view and holds the settings both share. show
 * takes the stored style, and showWithStyle opens that view with a callback that stores a newly
 * picked style and opens the same request again, so the user can switch back and forth. The shared
 * state is one static object that the accessors use directly. Picking another style or calling
 * setStarredOnlyAndNotify also runs the settings callback; the plain setters stay silent.
 * StyleSwitch at the end is the control for the switch: it reports clicks and draws the value it
 * is given.
 */
#include "browser/TrackPresetPicker.h"

#include "theme/ThemePalette.h"

#include <algorithm>
#include <utility>

namespace Virodad::TrackPresetPicker
{
namespace
{
struct SharedState
{
    Style style = Style::List;
    bool starredOnly = false;
    std::vector<juce::String> recent;
    FavouriteHooks hooks;
    std::function<void()> settingsChanged;
};

SharedState& state()
{
    static SharedState s;
    return s;
}

void notifySettingsChanged()
{
    // Calls a copy, so the callback may install another one while it runs.
    if (auto callback = state().settingsChanged)
        callback();
}
} // namespace

void show (Request request)
{
    const auto style = state().style;
    showWithStyle (std::move (request), style);
}

void showWithStyle (Request request, Style style)
{
    // The window of the asking view is preferred. The safe pointer turns null once that view is
    // deleted, and the request's own area is used then.
    auto anchor = request.area;
    if (auto* target = request.target.getComponent())
        if (auto* top = target->getTopLevelComponent())
            anchor = top->getScreenBounds();

    // Copied before the request is moved into the callback below; taken afterwards they would be
    // empty. The request keeps its own copies for reopening.
    auto presets = request.presets;
    auto onChosen = request.onChosen;
    // Owns the request; a view calls it only after closing itself.
    StyleCallback onStyle = [kept = std::move (request)] (Style picked)
    {
        // Picking the current style again saves nothing but still reopens the view.
        if (picked != state().style)
        {
            state().style = picked;
            notifySettingsChanged();
        }
        // Passes a copy of the request, so it remains whole in the callback. The anchor is worked
        // out afresh, as the window may have moved.
        showWithStyle (kept, picked);
    };
    if (style == Style::List)
        showListStyle (std::move (presets), std::move (onChosen), anchor, std::move (onStyle));
    else
        showBrowserStyle (std::move (presets), std::move (onChosen), anchor, std::move (onStyle));
}

Style getStyle() { return state().style; }
void setStyle (Style style) { state().style = style; }
bool getStarredOnly() { return state().starredOnly; }
void setStarredOnly (bool on) { state().starredOnly = on; }

void setStarredOnlyAndNotify (bool on)
{
    if (on == state().starredOnly)
        return;
    state().starredOnly = on;
    notifySettingsChanged();
}

Style styleFromString (const juce::String& text)
{
    // " Browser " gives Browser; any other text, an empty one included, gives List.
    return text.trim().toLowerCase() == "browser" ? Style::Browser : Style::List;
}

juce::String styleToString (Style style) { return style == Style::List ? "list" : "browser"; }

// Refers to the live list, so a later change shows through it; copy it to keep a snapshot.
const std::vector<juce::String>& recentPresets() { return state().recent; }

void addRecentPreset (const juce::String& file)
{
    if (file.isEmpty())
        return;
    auto& recent = state().recent;
    // Removing the old place first makes this a move to the front: adding c to a, b, c gives c, a,
    // b. A new file on a full list makes thirteen, and the last is dropped.
    recent.erase (std::remove (recent.begin(), recent.end(), file), recent.end());
    recent.insert (recent.begin(), file);
    if (recent.size() > (size_t) maxRecentPresets)
        recent.resize ((size_t) maxRecentPresets);
}

void setRecentPresets (std::vector<juce::String> list)
{
    if (list.size() > (size_t) maxRecentPresets)
        list.resize ((size_t) maxRecentPresets);
    state().recent = std::move (list);
}

FavouriteHooks& favouriteHooks() { return state().hooks; }
void installFavouriteHooks (FavouriteHooks hooks) { state().hooks = std::move (hooks); }

// Both hooks are needed; one alone counts as none.
bool favouritesAvailable()
{
    const auto& hooks = state().hooks;
    return hooks.isFavourite != nullptr && hooks.setFavourite != nullptr;
}

void setSettingsChangedCallback (std::function<void()> callback) { state().settingsChanged = std::move (callback); }

void closeEnclosingCallOut (juce::Component* component, int result)
{
    if (component == nullptr)
        return;
    if (auto* box = component->findParentComponentOfClass<juce::CallOutBox>())
    {
        // The box is hidden at once because JUCE finishes the modal state, and runs its callbacks,
        // later from the message loop.
        box->exitModalState (result);
        box->setVisible (false);
    }
}

// ---- the style switch

StyleSwitch::StyleSwitch()
{
    setTooltip (juce::translate ("Choose the preset browser or the simple list"));
    setSize (width, height);
}

// Does not call onChange, so an owner can set the value from its own handler without a loop.
void StyleSwitch::setValue (int style)
{
    if (style == value)
        return;
    value = style;
    repaint();
}

void StyleSwitch::mouseMove (const juce::MouseEvent& e)
{
    if (const int s = segmentAt (e.x); s != hoverSegment)
    {
        hoverSegment = s;
        repaint();
    }
}

void StyleSwitch::mouseExit (const juce::MouseEvent&)
{
    if (hoverSegment == -1)
        return;
    hoverSegment = -1;
    repaint();
}

void StyleSwitch::mouseDown (const juce::MouseEvent& e)
{
    // The value is left alone: the owner decides whether to call setValue or close the view.
    // Segments match the Style values, 0 for Browser and 1 for List.
    if (onChange != nullptr)
        onChange (segmentAt (e.x) == 1 ? Style::List : Style::Browser);
}

void StyleSwitch::paint (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.dialog.inputBg);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (p.combo.outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        const int left = i == 0 ? 0 : getWidth() / 2;
        // The right half takes the odd pixel: a width of 53 splits into 26 and 27.
        const int w = i == 0 ? getWidth() / 2 : getWidth() - getWidth() / 2;
        if (i == value || i == hoverSegment)
        {
            g.setColour (p.accent.primary.withAlpha (i == value ? 0.22f : 0.08f));
            g.fillRoundedRectangle (juce::Rectangle<float> ((float) left + 2.0f, 2.0f, (float) w - 4.0f,
                                                            (float) getHeight() - 4.0f),
                                    3.0f);
        }
        // Centres a 14 x 10 icon: in a 26 x 22 segment it starts 6 pixels in and 6 down.
        const float x0 = (float) (left + (w - 14) / 2), y0 = (float) ((getHeight() - 10) / 2);
        g.setColour (i == value ? p.accent.primary.brighter (0.3f) : p.text.muted);
        if (i == 1)
        {
            // Three bars for the list; the last ends at 8.4 + 1.6 = 10, the icon's height.
            for (const float dy : {0.0f, 4.2f, 8.4f})
                g.fillRect (juce::Rectangle<float> (x0, y0 + dy, 14.0f, 1.6f));
        }
        else
        {
            g.drawRoundedRectangle (x0 + 0.5f, y0 + 0.5f, 13.0f, 9.0f, 1.5f, 1.0f);
            g.fillRect (juce::Rectangle<float> (x0 + 3.92f, y0, 1.0f, 10.0f));
        }
    }
}
} // namespace Virodad::TrackPresetPicker
