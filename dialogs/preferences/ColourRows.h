#pragma once

#include "dialogs/preferences/PreferenceRows.h"

class ColorPickerPopup;
class ThemeFileWatcher;

// The theme page's rows: the theme file, the track colour theme, accent
// colours, the playhead colour and the gradient preview. Message thread.
namespace Virodad::PreferenceRows
{
using SwatchProvider = std::function<std::vector<juce::Colour>()>;

// The "Themes" folder: four levels above the program, the working folder,
// beside the program, two levels above it; the first holding a "*.json" file
// directly, else the last.
juce::File findThemesFolder();
bool folderHasThemeFiles (const juce::File& folder);

// Opens the swatch grid (the 24 fixed swatches and the extra ones) at the row;
// both callbacks reach the row only while it exists.
ColorPickerPopup* showRowColourPopup (juce::Component& row, juce::Colour selected, const SwatchProvider& extra,
                                      std::function<void (juce::Colour)> live,
                                      std::function<void (juce::Colour)> chosen);

class ThemePropertyComponent : public ComboRow
{
public:
    explicit ThemePropertyComponent (ThemeFileWatcher& watcher);
    void refresh() override;

private:
    void chosen (int id) override;
    ThemeFileWatcher& watcher;
};

class ThemeGradientPreviewPropertyComponent : public juce::PropertyComponent
{
public:
    ThemeGradientPreviewPropertyComponent (std::function<juce::String()> name,
                                           std::function<std::vector<juce::Colour> (const juce::String&)> colours);
    void paint (juce::Graphics&) override;
    void refresh() override {}

private:
    std::function<juce::String()> nameProvider;
    std::function<std::vector<juce::Colour> (const juce::String&)> coloursProvider;
};

class ThemeAccentColorPropertyComponent : public Row
{
public:
    ThemeAccentColorPropertyComponent (const juce::String& label, juce::Colour colour,
                                       std::function<void (juce::Colour)> onChange,
                                       std::function<void (juce::Colour)> onPreview, SwatchProvider extra);
    juce::TextButton& getButton() noexcept { return pick; }
    juce::Colour getColour() const noexcept { return colour; }
    ColorPickerPopup* showColorPopup();

private:
    void recolour();
    juce::Colour colour;
    std::function<void (juce::Colour)> onChange, onPreview;
    SwatchProvider extra;
    juce::TextButton pick;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ThemeAccentColorPropertyComponent)
};

class PlayheadColorPropertyComponent : public Row
{
public:
    using Callback = std::function<void (int source, juce::Colour)>;
    PlayheadColorPropertyComponent (int source, juce::Colour custom, Callback onChange, Callback onPreview,
                                    SwatchProvider extra);
    ~PlayheadColorPropertyComponent() override;
    void resized() override;
    void refresh() override;
    juce::ComboBox& getCombo() noexcept { return combo; }
    juce::TextButton& getButton() noexcept { return pick; }
    int getSource() const noexcept { return source; }
    juce::Colour getCustomColour() const noexcept { return custom; }
    juce::Colour shownColour() const;
    ColorPickerPopup* showColorPopup();

private:
    void sourceChosen();
    void notifySourceChanged();
    int source;
    juce::Colour custom;
    Callback onChange, onPreview;
    SwatchProvider extra;
    ThemedControls::ComboBox combo;
    juce::TextButton pick;
    JUCE_DECLARE_WEAK_REFERENCEABLE (PlayheadColorPropertyComponent)
};

class TrackMixerColorThemePropertyComponent : public ComboRow
{
public:
    TrackMixerColorThemePropertyComponent (juce::String theme, std::function<void (const juce::String&)> onChange,
                                           std::function<void (const juce::String&)> onApply);

private:
    void chosen (int id) override;
    juce::String stored;
    std::function<void (const juce::String&)> onChange, onApply;
};
} // namespace Virodad::PreferenceRows
