/*
 * Collects the answers for a track preset and hands them on once they pass the check. Typing in
 * the name or category field takes away a shown problem, while Save or Return in the name field
 * runs submit(). submit() either ends in showProblem(), which makes the form taller, or calls
 * onSave and closes the surrounding call-out box. problemText and problemHeight are the shared
 * state: resized() turns them into problemBounds and paint() draws into those, so both must be set
 * before the size changes.
 */
#include "mixer/panel/TrackPresetSavePopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int margin = 6, rowHeight = 22, gap = 4, labelWidth = 70;
const juce::Colour labelColour{0xff818181}, fieldText{0xffd7d7d7};

juce::Font problemFont() { return juce::Font (11.0f); }

// Measures the text at the width paint() will have for it, 260 - 2 * 6 = 248 pixels, and with the
// same font. A change to one of the two must be made in the other, or the reserved height no
// longer fits the drawn lines. Rounding up keeps the last line from being cut.
int wrappedHeight (const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    juce::AttributedString s;
    s.append (text, problemFont());
    juce::TextLayout layout;
    layout.createLayout (s, (float)(TrackPresetSavePopup::formWidth - 2 * margin));
    return (int)std::ceil (layout.getHeight());
}
} // namespace

TrackPresetSavePopup::TrackPresetSavePopup()
{
    for (auto* label : {&nameLabel, &categoryLabel, &tagsLabel, &descriptionLabel})
    {
        label->setFont (juce::Font (10.0f).boldened());
        label->setColour (juce::Label::textColourId, labelColour);
        addAndMakeVisible (*label);
    }
    auto& dialogLook = Virodad::ThemedDialog::getLookAndFeel();
    const auto accent = ThemePalette::instance().accent.primary;
    for (auto* editor : {&nameEditor, &categoryEditor, &tagsEditor, &descriptionEditor})
    {
        editor->setLookAndFeel (&dialogLook);
        // The editors are still empty here, which matters because a TextEditor applies its font
        // and text colour to text added later.
        editor->setFont (juce::Font (13.0f));
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff191919));
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff2d2d2d));
        editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
        editor->setColour (juce::TextEditor::textColourId, fieldText);
        editor->setColour (juce::CaretComponent::caretColourId, fieldText);
        addAndMakeVisible (*editor);
    }
    categoryEditor.setTextToShowWhenEmpty ("optional", labelColour);
    tagsEditor.setTextToShowWhenEmpty ("comma-separated", labelColour);
    descriptionEditor.setTextToShowWhenEmpty ("optional", labelColour);
    descriptionEditor.setMultiLine (true, true);
    // Return starts a new line here, so it submits from the name field but not from the
    // description.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    nameEditor.onReturnKey = [this] { submit(); };
    nameEditor.onTextChange = [this] { clearProblem(); };
    categoryEditor.onTextChange = [this] { clearProblem(); };
    saveButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    saveButton.onClick = [this] { submit(); };
    addAndMakeVisible (saveButton);
    // Comes last because the size change runs resized(), which places the children added above.
    setSize (formWidth, formHeight);
}

TrackPresetSavePopup::~TrackPresetSavePopup()
{
    // The look-and-feel objects are not owned by the popup, so its children let go of them before
    // they are destroyed.
    for (auto* editor : {&nameEditor, &categoryEditor, &tagsEditor, &descriptionEditor})
        editor->setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

// Without a validate callback the one check left is that the name is not empty, and an empty name
// then ends the call without a message.
void TrackPresetSavePopup::submit()
{
    const auto name = nameEditor.getText().trim(), category = categoryEditor.getText().trim();
    if (validate)
    {
        const auto found = validate (name, category);
        if (found.message.isNotEmpty())
        {
            showProblem (found.message);
            const bool onCategory = found.field == Virodad::PresetNaming::FormProblem::Field::category;
            auto& field = onCategory ? categoryEditor : nameEditor;
            field.grabKeyboardFocus();
            field.setCaretPosition (field.getTotalNumChars());
            return;
        }
    }
    else if (name.isEmpty())
        return;
    juce::StringArray tags;
    // Empty pieces are dropped after trimming, so "bass, , lead" gives "bass" and "lead".
    // Duplicates stay in the list.
    tags.addTokens (tagsEditor.getText(), ",", {});
    tags.trim();
    tags.removeEmptyStrings();
    // onSave may delete this popup, so the pointer is taken before the call and tested after it.
    const juce::Component::SafePointer<TrackPresetSavePopup> self (this);
    // The callback is copied to a local, so it stays alive while it runs even if the popup and its
    // onSave member go away.
    if (const auto save = onSave)
        save (name, category, tags, descriptionEditor.getText().trim());
    if (self != nullptr)
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}

void TrackPresetSavePopup::showProblem (const juce::String& message)
{
    if (message == problemText)
        return;
    problemText = message;
    problemHeight = wrappedHeight (message);
    // 194 is formHeight plus the one gap resized() puts between the problem and the Save button. A
    // problem 28 pixels high gives a form of 222.
    setSize (formWidth, problemHeight > 0 ? 194 + problemHeight : formHeight);
    // setSize() does not call resized() when the size stays the same, as when one single-line
    // problem replaces another, so the layout is run directly.
    resized();
    repaint();
}

void TrackPresetSavePopup::clearProblem()
{
    if (problemText.isEmpty())
        return;
    problemText = {};
    problemHeight = 0;
    setSize (formWidth, formHeight);
    resized();
    repaint();
}

void TrackPresetSavePopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    if (problemText.isEmpty() || problemBounds.isEmpty())
        return;
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (problemText, problemFont(), ThemePalette::instance().dialog.errorText);
    juce::TextLayout layout;
    layout.createLayout (s, (float)problemBounds.getWidth());
    layout.draw (g, problemBounds.toFloat());
}

void TrackPresetSavePopup::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const int labelW = juce::jmin (area.getWidth(), labelWidth);
    auto takeRow = [&area, labelW] (juce::Label& label, juce::Component& editor, bool first) {
        if (!first)
            area.removeFromTop (gap);
        auto row = area.removeFromTop (rowHeight);
        label.setBounds (row.removeFromLeft (labelW));
        editor.setBounds (row);
    };
    takeRow (nameLabel, nameEditor, true);
    takeRow (categoryLabel, categoryEditor, false);
    takeRow (tagsLabel, tagsEditor, false);
    area.removeFromTop (gap);
    descriptionLabel.setBounds (area.removeFromTop (rowHeight).withWidth (labelW));
    area.removeFromTop (2);
    descriptionEditor.setBounds (area.removeFromTop (40));
    area.removeFromTop (6);
    // Cleared first, so that no old area remains once the problem is gone.
    problemBounds = {};
    if (problemText.isNotEmpty())
    {
        problemBounds = area.removeFromTop (juce::jmin (area.getHeight(), problemHeight));
        area.removeFromTop (gap);
    }
    saveButton.setBounds (area.removeFromTop (rowHeight));
}
