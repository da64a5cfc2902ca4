#pragma once

#include "sync/LoadIssue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the "Project Load Issues" window: a one-column table of the
// problems a load recorded above a read-only view of the selected one's
// details. It only displays.
class ProjectLoadErrorsDialog : public juce::Component, public juce::TableListBoxModel
{
public:
    explicit ProjectLoadErrorsDialog (ProjectPersistence::LoadIssueList issues);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void resized() override;

    juce::TableListBox& getTable() noexcept { return table; }
    const juce::TextEditor& getDetailsView() const noexcept { return details; }

private:
    juce::TableListBox table;
    juce::Label caption;
    juce::TextEditor details;
    ProjectPersistence::LoadIssueList issues;
};
