/*
 * Shows a list of load issues as table rows, with the selected issue's longer text in a read-only
 * box below. The constructor takes the list over, makes this object the table's model and selects
 * the first row; after that the table asks for rows and cells, and a selection change copies that
 * issue's details into the box. The list stays as it was at construction, so a row number is also
 * an index into it.
 */
#include "shell/ProjectLoadErrorsDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

ProjectLoadErrorsDialog::ProjectLoadErrorsDialog (ProjectPersistence::LoadIssueList list) : issues (std::move (list))
{
    const auto& palette = ThemePalette::instance();

    table.setModel (this);
    table.setRowHeight (24);
    table.setColour (juce::ListBox::backgroundColourId, palette.synth.tableBackground);
    table.setColour (juce::ListBox::outlineColourId, palette.synth.tableOutline);
    table.setOutlineThickness (1);
    auto& header = table.getHeader();
    // Column id 1 is what paintCell tests for; changing it here alone would leave the cells blank.
    header.addColumn ("Issue", 1, 560, 30, -1, juce::TableHeaderComponent::defaultFlags);
    header.setStretchToFitActive (true);
    Virodad::ThemedDialog::styleTableHeader (header);

    caption.setText ("Details", juce::dontSendNotification);
    caption.setColour (juce::Label::textColourId, palette.text.bright);

    details.setFont (juce::Font (13.0f));
    details.setMultiLine (true, true);
    details.setReadOnly (true);
    details.setScrollbarsShown (true);
    details.setColour (juce::TextEditor::backgroundColourId, palette.synth.tableBackground);
    details.setColour (juce::TextEditor::outlineColourId, palette.synth.tableOutline);
    details.setColour (juce::TextEditor::textColourId, palette.text.bright);

    addAndMakeVisible (table);
    addAndMakeVisible (caption);
    addAndMakeVisible (details);
    table.updateContent();

    if (!issues.empty())
    {
        table.selectRow (0);
        details.setText (issues.front().details, false);
    }
    // Comes last because a size change calls resized(), which lays out the children added above.
    setSize (650, 420);
}

int ProjectLoadErrorsDialog::getNumRows()
{
    return (int)issues.size();
}

void ProjectLoadErrorsDialog::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (Virodad::ThemedDialog::rowBackgroundColour (selected, (row % 2) != 0));
}

void ProjectLoadErrorsDialog::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= (int)issues.size())
        return;
    const auto& palette = ThemePalette::instance();
    g.setColour (selected ? palette.accent.primary : palette.text.bright);
    g.setFont (13.0f);
    if (column == 1)
        g.drawText (issues[(size_t)row].title, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void ProjectLoadErrorsDialog::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection arrives as -1 and leaves the last details on show.
    if (lastRowSelected >= 0 && lastRowSelected < (int)issues.size())
        details.setText (issues[(size_t)lastRowSelected].details, false);
}

void ProjectLoadErrorsDialog::resized()
{
    // At 650 by 420 the inner area is 630 by 400: table 200, gap 8, caption 20, details the
    // remaining 172.
    auto inner = getLocalBounds().reduced (10);
    table.setBounds (inner.removeFromTop (juce::jmin (200, inner.getHeight() / 2)));
    inner.removeFromTop (juce::jmin (8, inner.getHeight()));
    caption.setBounds (inner.removeFromTop (juce::jmin (20, inner.getHeight())));
    details.setBounds (inner);
}
