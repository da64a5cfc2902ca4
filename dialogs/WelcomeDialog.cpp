/*
 * Shows the first-run quick settings: familiar DAW, display scale, track colour theme and
 * language. The dialog works on its own copy of QuickSettings; each control updates that copy or
 * reads its value and then calls the matching hook at once, so the closing button has nothing left
 * to apply. Choosing a DAW goes through applyFamiliarDaw, which turns one id into an interaction
 * preset, a row of the behaviour table and four key bindings. The combo boxes use item ids one
 * above the index in their name lists, and the handlers convert back. resized stores the card
 * rectangle that paint later draws behind the controls.
 */
#include "dialogs/WelcomeDialog.h"

#include "Common/InterfaceLanguages.h"
#include "Common/PianoRollInteractionPresets.h"
#include "Common/TrackColourThemes.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
// One row of settings for a DAW. applyFamiliarDaw passes each field to one hook, and the integers
// are mode numbers handed on unchanged.
struct DawBehaviour
{
    // Compared exactly, case included, with the preset id of the chosen combo entry.
    const char* id;
    int clickSeek;
    bool detached;
    int stop;
    bool loopOnDrag, edgeSnap, keyboardPiano;
    int layout;
};

// "virodad" is also what any unknown id gets.
constexpr DawBehaviour behaviours[]{{"virodad", 1, true, 0, true, true, true, 0},
                                    {"fl", 0, false, 1, false, false, true, 0},
                                    {"ableton", 2, true, 0, true, true, false, 1},
                                    {"cubase", 0, true, 2, true, true, false, 0},
                                    {"logic", 0, true, 0, true, false, false, 1},
                                    {"reaper", 2, true, 3, true, true, false, 0}};

// Hooks are optional; calling an empty std::function would throw, so an unset one is passed over.
template <typename Hook, typename Value> void call (const Hook& hook, Value value)
{
    if (hook)
        hook (value);
}
} // namespace

// Paints the theme's colours as equal stripes over the input background, with a thin dark frame on
// top. Without a hook or colours the loop does not run, and just background and frame appear.
void WelcomeDialogContent::ThemeGradientStrip::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    g.fillAll (ThemePalette::instance().dialog.inputBg);
    const auto list = colours ? colours() : std::vector<juce::Colour>{};
    const int n = (int) list.size();
    int x = 0;
    for (int i = 0; i < n; ++i)
    {
        // The last stripe takes what the division leaves: 7 colours on 100 pixels give six of 14
        // and one of 16. With more colours than pixels each stripe is 1 wide and the last share
        // can fall below zero, as 3 - 4 = -1 for 5 colours on 3 pixels, which ends the loop.
        const int w = i == n - 1 ? getWidth() - x : juce::jmax (1, getWidth() / n);
        if (w <= 0)
            break;
        g.setColour (list[(size_t) i]);
        g.fillRect (x, 0, w, getHeight());
        x += w;
    }
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRect (getLocalBounds(), 1);
}

// Returns the same four commands for any id, so switching from one DAW to another replaces each
// earlier binding and leaves none behind. An unknown id gets the defaults at the end.
std::vector<std::pair<juce::String, juce::KeyPress>> WelcomeDialogContent::familiarDawKeyBindings (const juce::String& id)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // A text character of 0 leaves the match to key code and modifiers.
    const auto key = [] (int code, int mods = 0) { return K (code, M (mods), 0); };
    // commandModifier is Cmd on macOS and Ctrl elsewhere, so one table serves all platforms.
    const int ctrl = M::commandModifier, shift = M::shiftModifier, alt = M::altModifier;
    const auto star = key (K::numberPadMultiply);
    if (id == "ableton")
        return {{"file.exportAudio", key ('r', ctrl)}, {"view.zoomToFit", key ('w')},
                {"transport.toggleRecording", key (K::F9Key)}, {"transport.toggleMetronome", key ('o')}};
    if (id == "cubase")
        return {{"file.exportAudio", key ('r', ctrl)}, {"view.zoomToFit", key ('f', shift)},
                {"transport.toggleRecording", star}, {"transport.toggleMetronome", key ('c')}};
    if (id == "logic")
        return {{"file.exportAudio", key ('r', ctrl)}, {"view.zoomToFit", key ('z')},
                {"transport.toggleRecording", star}, {"transport.toggleMetronome", key ('k')}};
    if (id == "reaper")
        return {{"file.exportAudio", key ('r', ctrl | alt)}, {"view.zoomToFit", key (K::pageDownKey, ctrl)},
                {"transport.toggleRecording", key ('r', ctrl)}, {"transport.toggleMetronome", key ('m', ctrl | shift)}};
    return {{"file.exportAudio", key ('r', ctrl)}, {"view.zoomToFit", key ('f', shift)},
            {"transport.toggleRecording", star}, {"transport.toggleMetronome", key ('m', ctrl)}};
}

// Initial values are set with dontSendNotification, so opening the dialog reports no change to the
// hooks.
WelcomeDialogContent::WelcomeDialogContent (const juce::String& titleText, QuickSettings s) : settings (std::move (s))
{
    // Promises JUCE that paint covers the whole component, so paint has to begin with its
    // background fill.
    setOpaque (true);
    const auto& palette = ThemePalette::instance();
    const auto setUpLabel = [this, &palette] (juce::Label& label, const juce::String& text, float height, bool note)
    {
        label.setText (text, juce::dontSendNotification);
        // Heights above 20 are bold, which here means the title at 22.
        label.setFont (juce::Font (height, height > 20.0f ? juce::Font::bold : juce::Font::plain));
        label.setColour (juce::Label::textColourId, note ? palette.dialog.subduedText : palette.dialog.titleText);
        if (note)
            label.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    };
    setUpLabel (title, titleText, 22.0f, false);
    setUpLabel (dawLabel, TRANS ("What DAW are you familiar with?"), 13.0f, false);
    setUpLabel (scaleLabel, TRANS ("Display scaling"), 13.0f, false);
    setUpLabel (themeLabel, TRANS ("Track/Mixer color theme"), 13.0f, false);
    setUpLabel (languageLabel, TRANS ("Language"), 13.0f, false);
    setUpLabel (dawNote, TRANS ("Matches editing, click-to-seek, plugin windows and keys to that DAW. Changeable in Preferences."),
                12.0f, true);
    setUpLabel (languageNote, TRANS ("Used for tooltips only. Takes effect after restarting the application."), 12.0f, true);

    for (auto* box : {&daw, &theme, &languageCombo})
    {
        ThemedDialog::styleComboBox (*box);
        addAndMakeVisible (*box);
    }
    daw.setTooltip (TRANS ("Match the mouse and keyboard behaviour of a DAW you already know."));
    for (const auto& preset : getPianoRollInteractionPresets())
    {
        // The id is added before the item, so the list size is already the item id: index 0 gets
        // id 1. JUCE reserves id 0 for "nothing selected".
        dawIds.add (preset.id);
        daw.addItem (juce::String (preset.id) == "virodad" ? TRANS ("None (use Virodad defaults)") : juce::String (preset.displayName),
                     dawIds.size());
    }
    // A preset that is not in the list leaves the box without a selection; theme and language fall
    // back to their first entry instead.
    if (const int at = dawIds.indexOf (settings.interaction.activePreset); at >= 0)
        daw.setSelectedId (at + 1, juce::dontSendNotification);
    daw.onChange = [this] { applyFamiliarDaw(); };

    scale.setTooltip (TRANS ("How large the interface is drawn."));
    scale.setSliderStyle (juce::Slider::LinearHorizontal);
    scale.setRange (50.0, 200.0, 1.0);
    scale.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
    scale.setTextBoxIsEditable (true);
    scale.setTextValueSuffix ("%");
    ThemedDialog::styleSliderTextBox (scale);
    // The setting is a factor and the slider shows percent: 1.25 becomes 125, and 3.0 is limited
    // to 200.
    scale.setValue (juce::jlimit (50.0, 200.0, settings.uiScale * 100.0), juce::dontSendNotification);
    // While the thumb is dragged the hook stays quiet, as each step would rescale the interface
    // under the mouse. The final value is sent once on release; typed values arrive with dragging
    // false and are sent at once.
    scale.onDragStart = [this] { dragging = true; };
    scale.onDragEnd = [this]
    {
        dragging = false;
        call (settings.onUiScaleChanged, (float) (scale.getValue() / 100.0));
    };
    scale.onValueChange = [this]
    {
        if (!dragging)
            call (settings.onUiScaleChanged, (float) (scale.getValue() / 100.0));
    };
    addAndMakeVisible (scale);

    theme.setTooltip (TRANS ("The colour theme the interface uses."));
    themeNames = trackColorThemeNames();
    int themeId = 1;
    for (int i = 0; i < themeNames.size(); ++i)
    {
        theme.addItem (themeNames[i], i + 1);
        // Id 1 doubles as "no match yet", so once a later entry has matched, the remaining names
        // are not compared.
        if (themeId == 1 && themeNames[i].equalsIgnoreCase (settings.colourThemeName))
            themeId = i + 1;
    }
    theme.setSelectedId (themeId, juce::dontSendNotification);
    theme.onChange = [this]
    {
        const int index = theme.getSelectedId() - 1;
        if (index < 0 || index >= themeNames.size())
            return;
        // The name is stored before the repaint, because the gradient looks up its colours by
        // settings.colourThemeName.
        settings.colourThemeName = themeNames[index];
        call (settings.onColourThemeChanged, settings.colourThemeName);
        gradient.repaint();
    };
    // Asked on each paint, so the strip follows the current theme name without keeping colours of
    // its own.
    gradient.colours = [this]
    {
        return settings.getColourThemeColours ? settings.getColourThemeColours (settings.colourThemeName)
                                              : std::vector<juce::Colour>{};
    };
    addAndMakeVisible (gradient);

    languageCombo.setTooltip (TRANS ("The language the interface is shown in."));
    int languageId = 1;
    for (const auto& language : Virodad::interfaceLanguages())
    {
        // The list keeps the plain name, which is compared, stored and passed to the hook;
        // shownName() is just what the user reads.
        languageNames.add (language.name);
        languageCombo.addItem (language.shownName(), languageNames.size());
        if (settings.language.equalsIgnoreCase (language.name))
            languageId = languageNames.size();
    }
    languageCombo.setSelectedId (languageId, juce::dontSendNotification);
    languageCombo.onChange = [this]
    {
        const int index = languageCombo.getSelectedId() - 1;
        if (index < 0 || index >= languageNames.size())
            return;
        settings.language = languageNames[index];
        call (settings.onLanguageChanged, settings.language);
    };

    // Closes the window with result 1. Outside a DialogWindow the button does nothing.
    ThemedDialog::setupSecondaryButton (*this, go, TRANS ("Let's go!"), {},
                                        [this]
                                        {
                                            if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
                                                window->exitModalState (1);
                                        });
    addAndMakeVisible (go);
    setSize (660, 342);
    resized();
}

// Sends the complete set of values whichever entry is picked, so going back to the defaults also
// undoes an earlier choice.
void WelcomeDialogContent::applyFamiliarDaw()
{
    const int index = daw.getSelectedId() - 1;
    if (index < 0 || index >= dawIds.size())
        return;
    const auto id = dawIds[index];
    // The preset is written into the dialog's copy first, because the next line passes that copy
    // on.
    applyPianoRollInteractionPreset (settings.interaction, id);
    call (settings.onInteractionChanged, settings.interaction);
    // Starts from the first row, which stays in place when no id matches.
    auto b = behaviours[0];
    for (const auto& candidate : behaviours)
        if (id == candidate.id)
            b = candidate;
    call (settings.onPlayheadClickSeekModeChanged, b.clickSeek);
    call (settings.onPluginWindowsDetachedChanged, b.detached);
    // The follow mode is 1 whatever DAW is chosen, so the table has no column for it.
    call (settings.onFollowPlayheadModeChanged, 1);
    call (settings.onStopPlayheadModeChanged, b.stop);
    call (settings.onClipLoopOnEdgeDragChanged, b.loopOnDrag);
    call (settings.onClipEdgeSnapChanged, b.edgeSnap);
    call (settings.onKeyboardPianoEnabledChanged, b.keyboardPiano);
    call (settings.onTypingKeyboardLayoutChanged, b.layout);
    // This hook takes two arguments, so it is tested here and not through call.
    if (settings.onKeyBindingRequested)
        for (const auto& [command, key] : familiarDawKeyBindings (id))
            settings.onKeyBindingRequested (command, key);
}

// Takes the row off the caller's area, so successive calls stack downwards. A row is 26 high, or
// whatever height is left.
void WelcomeDialogContent::layoutLabelledRow (juce::Rectangle<int>& area, int labelWidth, juce::Label& label,
                                              juce::Component& control)
{
    auto row = area.removeFromTop (juce::jmin (26, area.getHeight()));
    label.setBounds (row.removeFromLeft (labelWidth));
    control.setBounds (row);
}

void WelcomeDialogContent::resized()
{
    auto area = getLocalBounds().reduced (24);
    title.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    area.removeFromTop (juce::jmin (10, area.getHeight()));
    // Kept as a member because paint draws the card from it. Its 198 units less the 10 above and
    // below leave 178, exactly the sum of the rows and gaps inside; a new row needs a larger value
    // here and in setSize.
    card = area.removeFromTop (juce::jmin (198, area.getHeight()));
    auto inner = card.reduced (12, 10);
    // At the full width of 660 the inner width is 588, so labels get 280 and controls 308. When
    // narrower, labels take at most half.
    const int labelWidth = juce::jmin (280, inner.getWidth() / 2);
    const auto skip = [&inner] (int n) { inner.removeFromTop (juce::jmin (n, inner.getHeight())); };
    layoutLabelledRow (inner, labelWidth, dawLabel, daw);
    dawNote.setBounds (inner.removeFromTop (juce::jmin (16, inner.getHeight())));
    skip (6);
    layoutLabelledRow (inner, labelWidth, scaleLabel, scale);
    skip (6);
    layoutLabelledRow (inner, labelWidth, themeLabel, theme);
    skip (4);
    // Trimmed by the label width, so the strip lines up under the theme box.
    gradient.setBounds (inner.removeFromTop (juce::jmin (20, inner.getHeight())).withTrimmedLeft (labelWidth));
    skip (6);
    layoutLabelledRow (inner, labelWidth, languageLabel, languageCombo);
    languageNote.setBounds (inner.removeFromTop (juce::jmin (16, inner.getHeight())));
    area.removeFromTop (juce::jmin (12, area.getHeight()));
    go.setBounds (area.removeFromTop (juce::jmin (22, area.getHeight())).removeFromRight (juce::jmin (110, area.getWidth())));
}

// Draws from back to front: the background, a rounded panel 12 units in from the edge, then the
// card behind the controls.
void WelcomeDialogContent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    ThemedDialog::fillDialogBackground (g, *this, palette.dialog.background);
    const auto panel = getLocalBounds().reduced (12).toFloat();
    g.setColour (palette.dialog.inputBg);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);
    // The card is empty until resized has run, and again when the window is too small to hold it.
    if (card.getWidth() > 0 && card.getHeight() > 0)
    {
        g.setColour (palette.dialog.rowOdd);
        g.fillRoundedRectangle (card.toFloat(), 4.0f);
        g.setColour (palette.combo.outline);
        g.drawRoundedRectangle (card.toFloat(), 4.0f, 1.0f);
    }
}
} // namespace Virodad
