/*
 * A form that collects the name, description, tags and visibility of a project and hands them to a
 * callback. The constructor fills and styles the fields, then sets the size, which runs the
 * layout. Save and Return in the name field both lead to save(), which calls onSave and then ends
 * the surrounding dialog window's modal state with 1; Cancel ends it with 0 and calls nothing.
 */
#include "widgets/CloudSaveAsDialog.h"

#include "widgets/DialogLayout.h"
#include "widgets/ThemedDialogStyles.h"

#include "theme/ThemePalette.h"

namespace VirodadCollab
{
CloudSaveAsDialog::CloudSaveAsDialog (const juce::String& name, const juce::String& description, const juce::String& tags,
                                      bool isPublic)
{
    using namespace Virodad::ThemedDialog;
    const std::pair<juce::Label*, const char*> labels[] = {
        {&nameLabel, "Project name"}, {&descriptionLabel, "Description"}, {&tagsLabel, "Tags (comma-separated)"}};
    for (const auto& [label, text] : labels)
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        styleLabel (*label, 0);
        addAndMakeVisible (*label);
    }

    styleTextEditor (nameEditor, false);
    nameEditor.setText (name, false);
    // Focusing the field selects the suggested name, so typing replaces it at once.
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.onReturnKey = [this] { save(); };
    styleTextEditor (descriptionEditor, true);
    descriptionEditor.setMultiLine (true, true);
    // Return adds a line here, whereas in the name field it saves.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setText (description, false);
    styleTextEditor (tagsEditor, false);
    tagsEditor.setText (tags, false);
    for (auto* editor : {&nameEditor, &descriptionEditor, &tagsEditor})
        addAndMakeVisible (*editor);

    publicToggle.setButtonText (juce::translate ("Make public (visible to everyone)"));
    publicToggle.setToggleState (isPublic, juce::dontSendNotification);
    styleToggleButton (publicToggle);
    addAndMakeVisible (publicToggle);

    setupSecondaryButton (*this, saveButton, juce::translate ("Save"), "cloudSaveAs.save", [this] { save(); });
    setupPrimaryButton (*this, cancelButton, juce::translate ("Cancel"), "cloudSaveAs.cancel", [this] { close (0); });
    saveButton.setTooltip ({});
    cancelButton.setTooltip ({});
    // Comes last because it calls resized(), which places the children set up above.
    setSize (430, 330);
}

CloudSaveAsDialog::~CloudSaveAsDialog() = default;

void CloudSaveAsDialog::parentHierarchyChanged()
{
    // The window shows itself after the form joined it: focus once on screen.
    Virodad::ThemedDialog::focusWhenShown (*this, [this] { nameEditor.grabKeyboardFocus(); });
}

void CloudSaveAsDialog::save()
{
    // Trimming comes before the check, so a name made only of blanks counts as empty.
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
    {
        // Only a component on screen can take the focus, and save() may be called on a form that
        // has no window.
        if (isShowing())
            nameEditor.grabKeyboardFocus();
        return;
    }
    // The handler runs while the form is still open and must not delete it, since close() is
    // called on it afterwards. Description and tags may be empty.
    if (onSave)
        onSave (name, descriptionEditor.getText().trim(), tagsEditor.getText().trim(), publicToggle.getToggleState());
    close (1);
}

// Without a dialog window around the form this does nothing, so save() still delivers its values
// there.
void CloudSaveAsDialog::close (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void CloudSaveAsDialog::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

void CloudSaveAsDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    if (area.getWidth() < 0 || area.getHeight() < 0)
        area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    // Each strip takes at most the height that is left, so in a form that is too short the lower
    // fields shrink to nothing instead of running past the edge.
    const auto row = [&area] (juce::Label& label, juce::TextEditor& editor, int editorHeight)
    {
        label.setBounds (area.removeFromTop (juce::jmin (16, area.getHeight())));
        area.removeFromTop (juce::jmin (2, area.getHeight()));
        editor.setBounds (area.removeFromTop (juce::jmin (editorHeight, area.getHeight())));
        area.removeFromTop (juce::jmin (10, area.getHeight()));
    };
    row (nameLabel, nameEditor, 26);
    row (descriptionLabel, descriptionEditor, 64);
    row (tagsLabel, tagsEditor, 26);
    publicToggle.setBounds (area.removeFromTop (juce::jmin (24, area.getHeight())));
    // The buttons get the rest: at 430 by 330 the inner height is 298, the three rows take 54 + 92
    // + 54 and the toggle 24, which leaves 74.
    Virodad::ThemedDialog::layoutButtonRow (area, saveButton, &cancelButton);
}
} // namespace VirodadCollab
