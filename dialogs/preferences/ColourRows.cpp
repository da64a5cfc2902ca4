/*
 * Implements the theme page's rows, which turn a combo choice or a picked colour into a call to
 * the theme watcher or to the owner's callbacks. The two rows with a "Pick" button share
 * showRowColourPopup, which keeps previewing apart from choosing: a preview goes to onPreview, a
 * final choice to onChange. Selections made by the code itself are sent with dontSendNotification,
 * so showing a stored value isn't taken for a user's choice.
 */
#include "dialogs/preferences/ColourRows.h"

#include "Common/TrackColourThemes.h"
#include "dialogs/AddTrackDialog.h"
#include "theme/ThemeFileWatcher.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPickerPopup.h"
#include "widgets/ThemedDialog.h"

namespace Virodad::PreferenceRows
{
bool folderHasThemeFiles (const juce::File& folder)
{
    return folder.isDirectory() && !folder.findChildFiles (juce::File::findFiles, false, "*.json").isEmpty();
}

juce::File findThemesFolder()
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // The variable exe is already the program's directory, not the program. For /a/b/c/d/e/app it
    // is /a/b/c/d/e, so the first candidate is /a/Themes and the last is /a/b/c/Themes.
    const juce::File candidates[]{
        exe.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("Themes"),
        juce::File::getCurrentWorkingDirectory().getChildFile ("Themes"), exe.getChildFile ("Themes"),
        exe.getParentDirectory().getParentDirectory().getChildFile ("Themes")};
    for (const auto& folder : candidates)
        if (folderHasThemeFiles (folder))
            return folder;
    // This folder may not exist, so callers have to test the folder or the file they build from
    // it.
    return candidates[3];
}

// Returns a pointer the caller doesn't own; it dangles once the popup is gone. The callbacks
// passed in may hold a bare pointer to the row, because both are called only after the SafePointer
// test.
ColorPickerPopup* showRowColourPopup (juce::Component& row, juce::Colour selected, const SwatchProvider& extra,
                                      std::function<void (juce::Colour)> live, std::function<void (juce::Colour)> chosen)
{
    auto popup = std::make_unique<ColorPickerPopup> (buildTrackColourSwatches (extra ? extra() : std::vector<juce::Colour>{}),
                                                     6, true);
    popup->setSelectedColour (selected);
    // The row may be deleted (a page rebuild) while its popup is open.
    juce::Component::SafePointer<juce::Component> safe (&row);
    popup->onColourPreview = [safe, live] (int, juce::Colour c)
    {
        if (safe != nullptr && live)
            live (c);
    };
    popup->onColourChosen = [safe, chosen] (int, juce::Colour c)
    {
        if (safe != nullptr && chosen)
            chosen (c);
    };
    // Taken before the move, since the unique_ptr gives up the popup on the next line.
    auto* made = popup.get();
    launchColourCallOut (std::move (popup), row.getScreenBounds());
    return made;
}

// The watcher is kept by reference and must outlive the row.
ThemePropertyComponent::ThemePropertyComponent (ThemeFileWatcher& w) : ComboRow (TRANS ("Theme")), watcher (w)
{
    refresh();
}

void ThemePropertyComponent::refresh()
{
    combo.clear();
    const auto folder = findThemesFolder();
    if (folder.isDirectory())
    {
        // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
        int id = 1;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            combo.addItem (file.getFileNameWithoutExtension(), id++);
    }
    const auto watched = watcher.getThemeFile();
    // The watched file is matched by bare name, so Dark.json selects "Dark" whatever folder it
    // lies in. If no item matches, none is selected. Without a watched file the first item is
    // shown, but not loaded.
    if (watched.existsAsFile())
    {
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == watched.getFileNameWithoutExtension())
            {
                combo.setSelectedItemIndex (i, juce::dontSendNotification);
                break;
            }
    }
    else if (combo.getNumItems() > 0)
        combo.setSelectedId (1, juce::dontSendNotification);
}

// Goes by the item's text instead of its id, because ids only reflect the order in which the files
// were found. The folder is looked up again, and a file deleted since the list was filled is
// ignored.
void ThemePropertyComponent::chosen (int)
{
    const auto name = combo.getText();
    if (name.isEmpty())
        return;
    const auto file = findThemesFolder().getChildFile (name + ".json");
    if (file.existsAsFile())
        watcher.selectThemeFile (file);
}

ThemeGradientPreviewPropertyComponent::ThemeGradientPreviewPropertyComponent (
    std::function<juce::String()> name, std::function<std::vector<juce::Colour> (const juce::String&)> colours)
    : juce::PropertyComponent (TRANS ("Theme Gradient Preview"), 44), nameProvider (std::move (name)),
      coloursProvider (std::move (colours))
{
}

void ThemeGradientPreviewPropertyComponent::paint (juce::Graphics& g)
{
    const auto card = getLocalBounds().reduced (2);
    g.setColour (ThemePalette::instance().dialog.inputBg);
    g.fillRoundedRectangle (card.toFloat(), 6.0f);
    if (!coloursProvider)
        return;
    const auto colours = coloursProvider (nameProvider ? nameProvider() : juce::String());
    const auto strip = card.reduced (10, 8);
    if (colours.empty() || strip.getWidth() <= 0 || strip.getHeight() <= 0)
        return;
    const int n = (int) colours.size();
    int x = strip.getX();
    for (int i = 0; i < n; ++i)
    {
        // The last band takes the remainder of the integer division: three colours on 100 pixels
        // get 33, 33 and 34, so the bands reach the right edge.
        const int w = i == n - 1 ? strip.getRight() - x : juce::jmax (1, strip.getWidth() / n);
        if (w <= 0)
            break;
        g.setColour (colours[(size_t) i]);
        g.fillRect (x, strip.getY(), w, strip.getHeight());
        x += w;
    }
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRect (strip, 1);
}

ThemeAccentColorPropertyComponent::ThemeAccentColorPropertyComponent (const juce::String& label, juce::Colour c,
                                                                      std::function<void (juce::Colour)> change,
                                                                      std::function<void (juce::Colour)> preview,
                                                                      SwatchProvider swatches)
    : Row (label), colour (c), onChange (std::move (change)), onPreview (std::move (preview)),
      extra (std::move (swatches)), pick (TRANS ("Pick"))
{
    pick.onClick = [this] { showColorPopup(); };
    control = &pick;
    addAndMakeVisible (pick);
    recolour();
}

// "Pick" is written in the same soft black on every swatch.
static juce::Colour pickTextColour()
{
    return juce::Colours::black.withAlpha (0.65f);
}

void ThemeAccentColorPropertyComponent::recolour()
{
    pick.setColour (juce::TextButton::buttonColourId, colour);
    pick.setColour (juce::TextButton::textColourOffId, pickTextColour());
}

// Both callbacks store the colour and repaint the button, so getColour() follows previews too;
// onChange hears only of the final choice.
ColorPickerPopup* ThemeAccentColorPropertyComponent::showColorPopup()
{
    return showRowColourPopup (
        *this, colour, extra,
        [this] (juce::Colour c)
        {
            colour = c;
            recolour();
            if (onPreview)
                onPreview (c);
        },
        [this] (juce::Colour c)
        {
            colour = c;
            recolour();
            if (onChange)
                onChange (c);
        });
}

PlayheadColorPropertyComponent::PlayheadColorPropertyComponent (int s, juce::Colour c, Callback change,
                                                                Callback preview, SwatchProvider swatches)
    : Row (TRANS ("Playhead Color")), source (s), custom (c), onChange (std::move (change)),
      onPreview (std::move (preview)), extra (std::move (swatches)), pick (TRANS ("Pick"))
{
    combo.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    ThemedDialog::styleComboBox (combo);
    // The order defines the source numbers: source is the index and the combo id is source + 1, so
    // "Custom" is source 4 and id 5. It must agree with the switch in shownColour().
    const char* items[]{"Theme default", "Primary Color", "Secondary Color", "Tertiary Color", "Custom"};
    for (int i = 0; i < 5; ++i)
        combo.addItem (TRANS (items[i]), i + 1);
    combo.onChange = [this] { sourceChosen(); };
    pick.onClick = [this] { showColorPopup(); };
    addAndMakeVisible (combo);
    addAndMakeVisible (pick);
    refresh();
}

PlayheadColorPropertyComponent::~PlayheadColorPropertyComponent()
{
    // The look is shared and the combo only borrows it; JUCE expects no component to be using a
    // LookAndFeel when that is deleted.
    combo.setLookAndFeel (nullptr);
}

juce::Colour PlayheadColorPropertyComponent::shownColour() const
{
    const auto& palette = ThemePalette::instance();
    switch (source)
    {
        case 1: return palette.accent.primary;
        case 2: return palette.accent.secondary;
        case 3: return palette.accent.tertiary;
        // A fully transparent custom colour means that none has been set, so the theme's playhead
        // colour stands in.
        case 4: return custom.getAlpha() != 0 ? custom : palette.app.loopMarkers.playhead;
        default: return palette.app.loopMarkers.playhead;
    }
}

void PlayheadColorPropertyComponent::resized()
{
    auto area = valueArea (*this).reduced (2);
    // The button takes a third of the width, at most 64: with 240 pixels it gets 64 and the combo
    // 170 after the gap of 6; with 120 it gets 40.
    pick.setBounds (area.removeFromRight (juce::jmin (area.getWidth() / 3, 64, area.getWidth())));
    combo.setBounds (area.withTrimmedRight (juce::jmin (6, area.getWidth())));
}

void PlayheadColorPropertyComponent::refresh()
{
    combo.setSelectedId (source + 1, juce::dontSendNotification);
    pick.setColour (juce::TextButton::buttonColourId, shownColour());
    pick.setColour (juce::TextButton::textColourOffId, pickTextColour());
}

void PlayheadColorPropertyComponent::sourceChosen()
{
    const int id = combo.getSelectedId();
    // Drops "nothing selected" (id 0) and a repeat of the current source, such as id 3 while
    // source is 2.
    if (id < 1 || id > 5 || id == source + 1)
        return;
    // Has to run before source changes: shownColour() still gives the colour of the old source, so
    // going from "Primary Color" to "Custom" starts with the primary accent.
    if (id == 5 && custom.getAlpha() == 0)
        custom = shownColour();
    source = id - 1;
    notifySourceChanged();
    // The popup opens from a later message, after the combo's own callback has returned. If the
    // row has been deleted by then, the weak reference is null and nothing opens.
    if (source == 4)
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<PlayheadColorPropertyComponent> (this)]
            {
                if (auto* row = safe.get())
                    row->showColorPopup();
            });
}

void PlayheadColorPropertyComponent::notifySourceChanged()
{
    refresh();
    if (onChange)
        onChange (source, custom);
}

// A preview changes only the button, leaving source and custom alone, so the next refresh() brings
// the old colour back. A final choice switches to source 4 from any other source, and the combo
// moves to "Custom".
ColorPickerPopup* PlayheadColorPropertyComponent::showColorPopup()
{
    return showRowColourPopup (
        *this, shownColour(), extra,
        [this] (juce::Colour c)
        {
            pick.setColour (juce::TextButton::buttonColourId, c);
            if (onPreview)
                onPreview (4, c);
        },
        [this] (juce::Colour c)
        {
            source = 4;
            custom = c;
            refresh();
            if (onChange)
                onChange (4, c);
        });
}

TrackMixerColorThemePropertyComponent::TrackMixerColorThemePropertyComponent (
    juce::String theme, std::function<void (const juce::String&)> change, std::function<void (const juce::String&)> apply)
    : ComboRow (TRANS ("Track/Mixer Color theme")), stored (std::move (theme)), onChange (std::move (change)),
      onApply (std::move (apply))
{
    const auto& names = trackColorThemeNames();
    // An unknown name shows the first entry, while stored keeps the name as given until the user
    // chooses. The loop needn't compare index 0, which is already the default.
    int selected = 1;
    for (int i = 0; i < names.size(); ++i)
    {
        combo.addItem (names[i], i + 1);
        if (i > 0 && names[i].equalsIgnoreCase (stored))
            selected = i + 1;
    }
    combo.setSelectedId (selected, juce::dontSendNotification);
}

void TrackMixerColorThemePropertyComponent::chosen (int id)
{
    const auto& names = trackColorThemeNames();
    // Id 3 gives names[2]; id 1 and anything out of range give names[0].
    stored = id >= 2 && id <= names.size() ? names[id - 1] : names[0];
    if (onChange)
        onChange (stored);
    if (onApply)
        onApply (stored);
}
} // namespace Virodad::PreferenceRows
