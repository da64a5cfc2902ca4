/*
 * Declares a component that works on its own QuickSettings, passed in by value with the starting
 * choices and the callbacks that carry each new choice out. The combo boxes, the slider and the
 * gradient strip are plain members, and the accessors hand out references to them, which are valid
 * only as long as the dialog exists.
 */
#pragma once

#include "dialogs/preferences/PreferenceItems.h"
#include "widgets/FineDragSlider.h"
#include "widgets/ThemedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
// The first-start setup: the DAW the user knows, the interface scale, the
// track/mixer colour theme and the language, each applied the moment it is
// chosen; "Let's go!" only closes the window. Message thread.
class WelcomeDialogContent : public juce::Component
{
public:
    // The callbacks start empty, and calling an empty std::function throws, so each needs a test
    // before use. The defaults for scale, colour theme and language repeat the fallbacks in
    // VIRODAD_PREFERENCE_ITEMS (1.0, "It's Logical", "English"); change them in both places.
    struct QuickSettings
    {
        PianoRollInteractionSettings interaction = pianoRollDefaultInteraction();
        std::function<void (const PianoRollInteractionSettings&)> onInteractionChanged;
        std::function<void (int)> onPlayheadClickSeekModeChanged;
        std::function<void (bool)> onPluginWindowsDetachedChanged;
        std::function<void (int)> onFollowPlayheadModeChanged, onStopPlayheadModeChanged;
        std::function<void (bool)> onClipLoopOnEdgeDragChanged, onClipEdgeSnapChanged, onKeyboardPianoEnabledChanged;
        std::function<void (int)> onTypingKeyboardLayoutChanged;
        std::function<void (const juce::String& commandId, const juce::KeyPress&)> onKeyBindingRequested;
        float uiScale = 1.0f;
        std::function<void (float)> onUiScaleChanged;
        juce::String colourThemeName = "It's Logical";
        std::function<void (const juce::String&)> onColourThemeChanged;
        std::function<std::vector<juce::Colour> (const juce::String&)> getColourThemeColours;
        juce::String language = "English";
        std::function<void (const juce::String&)> onLanguageChanged;
    };

    class ThemeGradientStrip : public juce::Component
    {
    public:
        // Asked for as a function, so the answer can differ after a theme change; the strip still
        // needs a repaint() to show it.
        std::function<std::vector<juce::Colour>()> colours;
        void paint (juce::Graphics&) override;
    };

    WelcomeDialogContent (const juce::String& titleText, QuickSettings settings);

    void applyFamiliarDaw();
    // Static, so the bindings can be had without a dialog. Each pair has the shape
    // onKeyBindingRequested takes: command id, then key.
    static std::vector<std::pair<juce::String, juce::KeyPress>> familiarDawKeyBindings (const juce::String& dawId);

    // Kept for tests: the controls, to drive the dialog as a user would.
    juce::ComboBox& dawBox() noexcept { return daw; }
    juce::ComboBox& themeBox() noexcept { return theme; }
    juce::ComboBox& languageBox() noexcept { return languageCombo; }
    juce::Slider& scaleSlider() noexcept { return scale; }
    ThemeGradientStrip& strip() noexcept { return gradient; }
    const QuickSettings& getSettings() const noexcept { return settings; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // The area is passed by reference so that a row can cut its slice off and leave the rest to
    // the next one.
    void layoutLabelledRow (juce::Rectangle<int>& area, int labelWidth, juce::Label& label, juce::Component& control);

    QuickSettings settings;
    juce::Label title, dawLabel, scaleLabel, themeLabel, languageLabel, dawNote, languageNote;
    ThemedControls::ComboBox daw, theme, languageCombo;
    FineDragSlider scale;
    ThemeGradientStrip gradient;
    juce::TextButton go;
    juce::StringArray dawIds, themeNames, languageNames;
    juce::Rectangle<int> card;
    bool dragging = false;
};
} // namespace Virodad
