/*
 * Fills a form with the project's texts as the store holds them at construction, and sends the
 * edited texts back as one action. OK and the Return key in a one-line field both run
 * applyProjectInfo, which dispatches and then closes; Cancel goes straight to closeProjectInfo and
 * leaves the store alone. Later store changes do not reach a form that is already open. The
 * constructor's final resize places the controls, and parentHierarchyChanged gives the title the
 * focus once the form has a parent.
 */
#include "dialogs/ProjectInfoDialog.h"

#include "store/Action.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/ThemedDialogStyles.h"

ProjectInfoContentComponent::ProjectInfoContentComponent (VirodadStore::StateStore& s) : store (s)
{
    setWantsKeyboardFocus (true);
    setTitle ("ProjectInfoContent");

    const auto& state = store.getState();
    // Holds references into this component and the store's state, so a row is good only during the
    // constructor.
    struct Row
    {
        juce::Label& label;
        juce::TextEditor& field;
        const char* caption;
        const char* id;
        const juce::String& text;
    };
    const Row rows[] = {{titleLabel, titleField, "Title:", "TitleEditor", state.projectTitle},
                        {authorLabel, authorField, "Author:", "AuthorEditor", state.author},
                        {genreLabel, genreField, "Genre:", "GenreEditor", state.genre},
                        {commentLabel, commentField, "Comment:", "CommentEditor", state.comment}};
    for (const auto& row : rows)
    {
        row.label.setText (row.caption, juce::dontSendNotification);
        row.label.setJustificationType (juce::Justification::centredRight);
        Virodad::ThemedDialog::styleLabel (row.label, 1);
        addAndMakeVisible (row.label);
        // The comment field is told apart by address. It gets no Return handler, so Return there
        // cannot submit the form.
        const bool comment = &row.field == &commentField;
        Virodad::ThemedDialog::styleTextEditor (row.field, comment);
        // The false keeps the editor from announcing this first fill as a change.
        row.field.setText (row.text, false);
        row.field.setComponentID (row.id);
        row.field.setTitle (row.id);
        row.field.setName (row.id);
        if (!comment)
            row.field.onReturnKey = [this] { applyProjectInfo(); };
        addAndMakeVisible (row.field);
    }
    // Typing right after the form opens replaces the old title.
    titleField.setSelectAllWhenFocused (true);

    ok.setComponentID ("OKButton");
    Virodad::ThemedDialog::stylePrimaryButton (ok);
    ok.onClick = [this] { applyProjectInfo(); };
    addAndMakeVisible (ok);
    cancel.setComponentID ("CancelButton");
    Virodad::ThemedDialog::styleSecondaryButton (cancel);
    cancel.onClick = [this] { closeProjectInfo(); };
    addAndMakeVisible (cancel);

    // Calls resized() at once, so it comes after the controls are set up and added.
    setSize (500, 350);
}

void ProjectInfoContentComponent::applyProjectInfo()
{
    // Stored as typed: blanks around a text are the user's.
    VirodadStore::SetProjectMetadataAction action;
    // All four texts are sent, changed or not.
    action.projectTitle = titleField.getText();
    action.comment = commentField.getText();
    action.author = authorField.getText();
    action.genre = genreField.getText();
    action.undo = VirodadStore::makeActionUndoInfo ("Set project info", true, false);
    store.dispatch (action);
    closeProjectInfo();
}

void ProjectInfoContentComponent::closeProjectInfo()
{
    // Without a DialogWindow around the form, closing does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void ProjectInfoContentComponent::layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& editor)
{
    // Each cut is limited to what is left, so a small area gives empty bounds, not negative ones.
    // With a width of 470 the label gets 70, the gap 10 and the editor 390; a full row uses up 34
    // px of height.
    auto row = area.removeFromTop (juce::jmin (24, area.getHeight()));
    label.setBounds (row.removeFromLeft (juce::jmin (70, row.getWidth())));
    row.removeFromLeft (juce::jmin (10, row.getWidth()));
    editor.setBounds (row);
    area.removeFromTop (juce::jmin (10, area.getHeight()));
}

void ProjectInfoContentComponent::resized()
{
    auto area = getLocalBounds().reduced (15);
    area = Virodad::ThemedDialog::layoutButtonRow (area, ok, &cancel);

    layoutRow (area, titleLabel, titleField);
    layoutRow (area, authorLabel, authorField);
    layoutRow (area, genreLabel, genreField);
    // Only the label is held to one row's height; the field takes all the height that remains.
    commentLabel.setBounds (area.getX(), area.getY(), juce::jmin (70, area.getWidth()),
                            juce::jmin (24, area.getHeight()));
    area.removeFromLeft (juce::jmin (70, area.getWidth()));
    area.removeFromLeft (juce::jmin (10, area.getWidth()));
    commentField.setBounds (area);
}

void ProjectInfoContentComponent::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

void ProjectInfoContentComponent::parentHierarchyChanged()
{
    // Just put on screen in its window: typing goes to the title. The window
    // may take the form before it shows itself, so look again a moment later.
    if (isShowing())
        titleField.grabKeyboardFocus();
    else if (getParentComponent() != nullptr)
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<ProjectInfoContentComponent> (this)]
            {
                if (safe != nullptr && safe->isShowing() && !safe->titleField.hasKeyboardFocus (true))
                    safe->titleField.grabKeyboardFocus();
            });
}
