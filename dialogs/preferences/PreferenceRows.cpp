/*
 * Builds rows for a settings list: each puts a label on the left and an editing control on the
 * right, or shows a block of note text. A constructor fills its control and selects the starting
 * value silently, so opening a page reports no edit. After that a user's edit runs from the
 * control's callback into a chosen or report override, or setFolder, which converts it to the
 * setting's own form and passes it to the creator's function. The choice and boolean rows differ:
 * they share a juce::Value, write edits straight into it and listen to it for changes made
 * elsewhere.
 */
#include "dialogs/preferences/PreferenceRows.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "theme/Typography.h"
#include "widgets/ThemedDialog.h"

namespace Virodad::PreferenceRows
{
// A row 600 wide and 25 high gives x = 200 and an area of 400 by 24; a row 300 wide splits at 150.
// The pixel left out at the bottom keeps the control off the line that paintPropertyRow draws
// there.
juce::Rectangle<int> valueArea (const juce::Component& row)
{
    const int x = juce::jmin (200, row.getWidth() / 2);
    return {x, 0, row.getWidth() - x, row.getHeight() - 1};
}

void paintPropertyRow (juce::Graphics& g, juce::PropertyComponent& row)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.dialog.rowEven);
    g.setColour (palette.combo.outline);
    // Centred half a pixel above the bottom edge, the one-pixel line fills exactly the last pixel
    // row: at height 25 it runs from 24 to 25.
    g.drawLine (0.0f, (float)row.getHeight() - 0.5f, (float)row.getWidth(), (float)row.getHeight() - 0.5f, 1.0f);
    g.setColour (palette.dialog.titleText);
    g.setFont (juce::Font (13.0f));
    // The label starts 8 pixels in and stops 14 before the value area. With the value area at 200
    // it gets 178 pixels, ending at 186. In a very narrow row the difference would go negative, so
    // it is held at 0.
    const int width = juce::jmax (0, valueArea (row).getX() - 14 - 8);
    g.drawFittedText (row.getName(), 8, 0, width, row.getHeight(), juce::Justification::centredLeft, 2);
}

Row::Row (const juce::String& label, int height) : juce::PropertyComponent (label, height) {}

void Row::paint (juce::Graphics& g)
{
    paintPropertyRow (g, *this);
}

void Row::resized()
{
    // A row that leaves control null gets no layout here and has to override resized, as the
    // projects folder row does.
    if (control != nullptr)
        control->setBounds (valueArea (*this).reduced (2));
}

ComboRow::ComboRow (const juce::String& label) : Row (label)
{
    combo.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    ThemedDialog::styleComboBox (combo);
    // The virtual call is only reached from a later change of selection. Derived constructors
    // therefore have to make their first selection with dontSendNotification, or chosen could run
    // on a half-built row.
    combo.onChange = [this] { chosen (combo.getSelectedId()); };
    control = &combo;
    addAndMakeVisible (combo);
}

namespace
{
void setUpCombo (juce::ComboBox& combo)
{
    combo.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    ThemedDialog::styleComboBox (combo);
}
} // namespace

ThemedChoicePropertyComponent::ThemedChoicePropertyComponent (juce::Value& v, const juce::String& label,
                                                              const juce::StringArray& c,
                                                              const juce::Array<juce::var>& vs)
    : Row (label), choices (c), values (vs)
{
    // Makes this row's Value share the caller's source, so an assignment in the combo's handler
    // reaches the caller too. It has to come before refresh, which reads the shared value to pick
    // the first selection.
    value.referTo (v);
    setUpCombo (combo);
    for (int i = 0; i < choices.size(); ++i)
        combo.addItem (choices[i], i + 1);
    combo.onChange = [this]
    {
        // Item ids start at 1 because a ComboBox uses 0 for no selection, so id 3 means values[2].
        // The range check covers both no selection and a values list shorter than the choices.
        const int index = combo.getSelectedId() - 1;
        if (index >= 0 && index < values.size())
            value = values[index];
    };
    control = &combo;
    addAndMakeVisible (combo);
    value.addListener (this);
    refresh();
}

ThemedChoicePropertyComponent::~ThemedChoicePropertyComponent()
{
    value.removeListener (this);
    combo.setLookAndFeel (nullptr);
}

// Selects the item whose value equals the shared one; with duplicates the first match wins. The
// selection is silent, so a change arriving through valueChanged is not written back by the
// combo's handler.
void ThemedChoicePropertyComponent::refresh()
{
    const auto current = value.getValue();
    for (int i = 0; i < values.size(); ++i)
        if (values[i] == current)
        {
            combo.setSelectedId (i + 1, juce::dontSendNotification);
            return;
        }
    // A value that matches no entry shows the first item, but the shared value itself stays as it
    // was until the user picks something.
    if (combo.getNumItems() > 0)
        combo.setSelectedId (1, juce::dontSendNotification);
}

ThemedBooleanPropertyComponent::ThemedBooleanPropertyComponent (juce::Value& v, const juce::String& label,
                                                                const juce::String& buttonText)
    : Row (label), button (buttonText)
{
    value.referTo (v);
    button.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    button.setColour (juce::ToggleButton::textColourId, ThemePalette::instance().dialog.titleText);
    // The toggle has already flipped when onClick runs, so this stores the new state. The write
    // also comes back through valueChanged, where refresh sets the same state without notification
    // and the round trip ends.
    button.onClick = [this] { value = button.getToggleState(); };
    control = &button;
    addAndMakeVisible (button);
    value.addListener (this);
    refresh();
}

ThemedBooleanPropertyComponent::~ThemedBooleanPropertyComponent()
{
    value.removeListener (this);
    button.setLookAndFeel (nullptr);
}

void ThemedBooleanPropertyComponent::refresh()
{
    button.setToggleState ((bool)value.getValue(), juce::dontSendNotification);
}

PreferencesNotePropertyComponent::PreferencesNotePropertyComponent (const juce::String& t, int height,
                                                                    std::function<juce::String()> p)
    : juce::PropertyComponent ({}, height), text (t), provider (std::move (p))
{
}

void PreferencesNotePropertyComponent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.dialog.rowEven);
    g.setColour (palette.combo.outline);
    g.drawLine (0.0f, (float)getHeight() - 0.5f, (float)getWidth(), (float)getHeight() - 0.5f, 1.0f);
    // Wrapped, never squeezed: the page gives a note the height its text needs.
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    // The provider, if there is one, is asked again on every paint, so changed text appears with
    // the next repaint. The row's height does not follow it.
    text.append (currentText(), juce::Font (12.0f), palette.dialog.titleText.withAlpha (0.7f));
    text.setJustification (juce::Justification::topLeft);
    text.draw (g,
               juce::Rectangle<int> (8, 4, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 8)).toFloat());
}

int PreferencesNotePropertyComponent::neededHeight (const juce::String& text, int rowWidth)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (12.0f));
    juce::TextLayout layout;
    // The 16 pixels taken off, and the font and wrapping, have to match paint; otherwise the text
    // would break into different lines than the ones measured here.
    layout.createLayout (s, (float)juce::jmax (1, rowWidth - 16));
    // Rounds up so that no line loses a fraction. A layout 28.3 high gives 29 + 10 = 39; paint
    // takes 8 off for its margins and has 31, two more than needed.
    return (int)std::ceil (layout.getHeight()) + 10;
}

BackupIntervalPropertyComponent::BackupIntervalPropertyComponent (const juce::String& current,
                                                                  std::function<void (const juce::String&)> cb)
    : ComboRow (TRANS ("Backup interval")), stored (current), onChange (std::move (cb))
{
    const juce::StringArray items{"Never", "Every 1 minutes", "Every 5 minutes", "Every 10 minutes",
                                  "Every 15 minutes"};
    // Text that matches no entry, ignoring case, leaves the first item, "Never", selected.
    int selected = 1;
    for (int i = 0; i < items.size(); ++i)
    {
        combo.addItem (TRANS (items[i]), i + 1);
        if (items[i].equalsIgnoreCase (current))
            selected = i + 1;
    }
    combo.setSelectedId (selected, juce::dontSendNotification);
}

void BackupIntervalPropertyComponent::chosen (int id)
{
    // The untranslated texts are what gets stored and reported, whatever language the combo shows.
    // Their order has to match the constructor's items: id 3 shows and reports "Every 5 minutes".
    // An id outside 2 to 5 gives "Never".
    static const char* texts[]{"Never", "Every 1 minutes", "Every 5 minutes", "Every 10 minutes", "Every 15 minutes"};
    stored = id >= 2 && id <= 5 ? texts[id - 1] : "Never";
    if (onChange)
        onChange (stored);
}

ClipContentColorPropertyComponent::ClipContentColorPropertyComponent (juce::String current,
                                                                      std::function<void (const juce::String&)> cb)
    : ComboRow (TRANS ("Clip Content Color")), stored (std::move (current)), onChange (std::move (cb))
{
    combo.addItem (TRANS ("Light"), 1);
    combo.addItem (TRANS ("Dark"), 2);
    // Anything other than "dark", in upper or lower case, including empty text, shows as Light.
    combo.setSelectedId (stored.equalsIgnoreCase ("dark") ? 2 : 1, juce::dontSendNotification);
}

void ClipContentColorPropertyComponent::chosen (int id)
{
    stored = id == 2 ? "Dark" : "Light";
    if (onChange)
        onChange (stored);
}

SidebarColorModePropertyComponent::SidebarColorModePropertyComponent (juce::String mode,
                                                                      std::function<void (const juce::String&)> cb)
    : ComboRow (TRANS ("Instrument/Effect sidebar color")),
      stored (mode.equalsIgnoreCase ("global") ? "Global" : "Individual"), onChange (std::move (cb))
{
    combo.addItem (TRANS ("Individual"), 1);
    combo.addItem (TRANS ("Global"), 2);
    combo.setSelectedId (stored == "Global" ? 2 : 1, juce::dontSendNotification);
}

void SidebarColorModePropertyComponent::chosen (int id)
{
    stored = id == 2 ? "Global" : "Individual";
    if (onChange)
        onChange (stored);
}

FocusDimPropertyComponent::FocusDimPropertyComponent (int percent, std::function<void (int)> cb)
    : ComboRow (TRANS ("Dim amount")), onChange (std::move (cb))
{
    combo.addItem (TRANS ("Off"), 1);
    // The ids follow from the percentage: 5% gets 2 and 50% gets 11, after Off at 1. Both
    // itemIdFor and chosen depend on this numbering.
    for (int p = 5; p <= 50; p += 5)
        combo.addItem (juce::String (p) + "%", p / 5 + 1);
    combo.setSelectedId (itemIdFor (percent), juce::dontSendNotification);
}

int FocusDimPropertyComponent::itemIdFor (int percent)
{
    // Clamps to 0 to 50 and rounds to the nearest step of 5; adding 2 before the integer division
    // does the rounding. 12 gives 14 / 5 + 1 = 3, the 10% item, while 13 gives 15 / 5 + 1 = 4, the
    // 15% item.
    return (juce::jlimit (0, 50, percent) + 2) / 5 + 1;
}

void FocusDimPropertyComponent::chosen (int id)
{
    // The reverse of itemIdFor: id 1 reports 0 for Off and id 4 reports 15.
    if (onChange)
        onChange (5 * id - 5);
}

PlaybackTimeFontPropertyComponent::PlaybackTimeFontPropertyComponent (const juce::String& label,
                                                                      const juce::String& current,
                                                                      std::function<void (const juce::String&)> cb)
    : ComboRow (label), keys (displayTypographyKeys()), onChange (std::move (cb))
{
    const auto names = displayTypographyNames();
    // Names and keys are parallel lists: item id i + 1 stands for keys[i], so both have to keep
    // the same order.
    for (int i = 0; i < names.size(); ++i)
        combo.addItem (TRANS (names[i]), i + 1);
    const int at = keys.indexOf (resolveFontFamilyKey (current));
    // A key that is not in the list shows the first item without reporting it.
    combo.setSelectedId (at >= 0 ? at + 1 : 1, juce::dontSendNotification);
}

void PlaybackTimeFontPropertyComponent::chosen (int id)
{
    const int index = id - 1;
    if (index >= 0 && index < keys.size() && onChange)
        onChange (keys[index]);
}

TypographyPresetPropertyComponent::TypographyPresetPropertyComponent (const juce::String& label, juce::String current,
                                                                      std::function<void (const juce::String&)> cb,
                                                                      std::function<void()> after, bool inherit)
    : ComboRow (label), onChange (std::move (cb)), afterChange (std::move (after)), allowInherit (inherit)
{
    stored = allowInherit ? ThemedDialog::normaliseTypographyChoice (current) : normaliseFontFamilyKey (current);
    // The id of the first font item: 1 normally, 2 when the follow entry takes id 1. The selection
    // below and chosen both allow for this shift.
    int first = 1;
    if (allowInherit)
        combo.addItem (TRANS ("Follow Interface Typography (Default)"), first++);
    // Translated, and "Default" names the face the language draws with.
    const auto names = uiFontFamilyChoices();
    for (int i = 0; i < names.size(); ++i)
        combo.addItem (names[i], first + i);
    int selected = 1;
    if (!(allowInherit && stored == "inherit"))
    {
        const int at = uiFontFamilyKeys().indexOf (normaliseFontFamilyKey (stored));
        selected = at >= 0 ? at + first : 1;
    }
    combo.setSelectedId (selected, juce::dontSendNotification);
}

void TypographyPresetPropertyComponent::chosen (int id)
{
    const auto keys = uiFontFamilyKeys();
    if (allowInherit && id == 1)
        stored = "inherit";
    else
        stored = keys[juce::jlimit (0, keys.size() - 1, id - (allowInherit ? 2 : 1))];
    if (onChange)
        onChange (stored);
    // Runs after onChange, so the new choice has already been handed over when the follow-up
    // starts.
    if (afterChange)
        afterChange();
}

SliderRow::SliderRow (const juce::String& label, double minimum, double maximum, const juce::String& suffix,
                      double initial)
    : Row (label)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
    slider.setTextBoxIsEditable (true);
    // The range has to be set before the value, since a Slider constrains a new value to its
    // current range. The step of 1.0 also snaps values to whole numbers.
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextValueSuffix (suffix);
    ThemedDialog::styleSliderTextBox (slider);
    slider.setValue (juce::jlimit (minimum, maximum, initial), juce::dontSendNotification);
    slider.onDragStart = [this] { dragging = true; };
    slider.onValueChange = [this]
    {
        // A drag changes the value many times; these changes are held back and onDragEnd reports
        // the final one.
        if (!dragging)
            report (slider.getValue());
    };
    slider.onDragEnd = [this]
    {
        // Cleared before reporting, so a value change made from within the callback is not taken
        // for part of the drag.
        dragging = false;
        report (slider.getValue());
    };
    control = &slider;
    addAndMakeVisible (slider);
}

MidiRecordOffsetPropertyComponent::MidiRecordOffsetPropertyComponent (int milliseconds, int limit,
                                                                      std::function<void (int)> cb)
    : SliderRow (TRANS ("Record offset"), -limit, limit, " ms", milliseconds), onChange (std::move (cb))
{
}

void MidiRecordOffsetPropertyComponent::report (double value)
{
    if (onChange)
        onChange (juce::roundToInt (value));
}

TrackLaneTintPropertyComponent::TrackLaneTintPropertyComponent (int percent, std::function<void (int)> cb)
    : SliderRow (TRANS ("Track lane tint"), 0, 100, "%", percent), onChange (std::move (cb))
{
}

void TrackLaneTintPropertyComponent::report (double value)
{
    if (onChange)
        onChange ((int)value);
}

UiScalePropertyComponent::UiScalePropertyComponent (float scale, std::function<void (float)> cb)
    : SliderRow (TRANS ("UI Scale"), 50, 200, "%", scale * 100.0), onChange (std::move (cb))
{
}

void UiScalePropertyComponent::report (double value)
{
    if (onChange)
        onChange ((float)(value / 100.0));
}

ProjectsFolderPropertyComponent::ProjectsFolderPropertyComponent (juce::String path,
                                                                  std::function<void (const juce::String&)> cb)
    : Row (TRANS ("Projects folder")), stored (std::move (path)), onChange (std::move (cb))
{
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setFont (juce::Font (13.0f));
    ThemedDialog::styleTextEditor (editor, false);
    editor.setText (displayForm (stored), false);
    editor.onReturnKey = [this] { commitEditorText(); };
    editor.onFocusLost = [this] { commitEditorText(); };
    addAndMakeVisible (editor);
    browse.setButtonText (TRANS ("Browse..."));
    ThemedDialog::stylePrimaryButton (browse);
    browse.onClick = [this] { showFolderChooser(); };
    addAndMakeVisible (browse);
}

// Where the separator is a backslash, the path is shown with forward slashes; commitEditorText
// turns them back. stored keeps the native form, so text put in the editor has to pass through
// here.
juce::String ProjectsFolderPropertyComponent::displayForm (const juce::String& path)
{
    return juce::File::getSeparatorChar() == '\\' ? path.replaceCharacter ('\\', '/') : path;
}

void ProjectsFolderPropertyComponent::resized()
{
    // Replaces the base layout because two controls share the area. With 396 pixels the button
    // takes 96 on the right, a gap takes 8 and the editor gets 292. The jmin calls keep the widths
    // from going negative in a narrow row.
    auto area = valueArea (*this).reduced (2);
    browse.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 96)));
    editor.setBounds (area.withTrimmedRight (juce::jmin (8, area.getWidth())));
}

void ProjectsFolderPropertyComponent::refresh()
{
    editor.setText (displayForm (stored), false);
}

void ProjectsFolderPropertyComponent::commitEditorText()
{
    auto text = editor.getText();
    if (juce::File::getSeparatorChar() == '\\')
        text = text.replaceCharacter ('/', '\\');
    setFolder (text);
}

// The common end of typing and browsing. Return followed by loss of focus commits the same text
// twice; the second time it equals stored, so only one report goes out. The refresh in that case
// still removes surrounding spaces from the editor. Empty text is accepted and reported like any
// other change.
void ProjectsFolderPropertyComponent::setFolder (const juce::String& path)
{
    const auto trimmed = path.trim();
    if (trimmed == stored)
    {
        refresh();
        return;
    }
    stored = trimmed;
    refresh();
    if (onChange)
        onChange (stored);
}

void ProjectsFolderPropertyComponent::showFolderChooser()
{
    // juce::File expects an absolute path, so relative or empty text becomes an empty File
    // instead.
    const juce::File current (juce::File::isAbsolutePath (stored) ? stored : juce::String());
    // Opens at the stored folder, else at its parent if that exists, else in the user's documents.
    // For "/music/new" where only "/music" exists, it starts in "/music". The test against an
    // empty File sends a missing path to the documents folder.
    auto start = current.isDirectory() ? current
                 : current.getParentDirectory().isDirectory() && current != juce::File()
                     ? current.getParentDirectory()
                     : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Held as a member because launchAsync returns at once and the chooser has to stay alive while
    // its window is open.
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Choose Projects Folder"), start, "*", true);
    chooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
        [safe = juce::WeakReference<ProjectsFolderPropertyComponent> (this)] (const juce::FileChooser& fc)
        {
            // The callback runs later, so the weak reference is checked in case the row is gone by
            // then. A cancelled dialog gives an empty File and changes nothing.
            if (auto* row = safe.get(); row != nullptr && fc.getResult() != juce::File())
                row->setFolder (fc.getResult().getFullPathName());
        });
}
} // namespace Virodad::PreferenceRows
