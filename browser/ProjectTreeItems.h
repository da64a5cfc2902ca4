/*
 * Declares a tree of three levels: a root without height, three folders, and the rows inside them.
 * Folders hold their model by shared pointer and rebuild from it, while clip and undo rows keep
 * their own copy of the entry they show, so they stay readable when the model's lists change. The
 * panel is held as a plain pointer and is not owned. The unique names are what a JUCE tree view
 * uses to find rows again when it restores its openness state.
 */
#pragma once

// The Project tab: its clip files, its samples and its undo history, each
// folder listing its shared model when it opens. Message thread.

#include "browser/BrowserTreeItems.h"

namespace Virodad::Browser
{
// Holds the three models only to pass them on to the folders it creates in rebuildChildren.
class ProjectRootItem : public juce::TreeViewItem
{
public:
    explicit ProjectRootItem (BrowserPanel* owner);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "project-root"; }
    // With no height the root takes no visible row, so the folders look like the top level.
    int getItemHeight() const override { return 0; }
    void itemOpennessChanged (bool isNowOpen) override;
    // Deletes the three folders and creates them anew, along with whatever rows they held.
    void rebuildChildren();

private:
    // Not owned and may be null, in which case the models stay null too.
    BrowserPanel* owner;
    std::shared_ptr<ProjectClipsModel> clips;
    std::shared_ptr<ProjectSamplesModel> samples;
    std::shared_ptr<UndoHistoryModel> history;
};

// Lists clips from the shared model; a null model leaves the folder empty.
class ProjectClipsRootItem : public ToggleOnClickTreeItem
{
public:
    ProjectClipsRootItem (BrowserPanel* owner, std::shared_ptr<ProjectClipsModel> model);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "project-clips-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Clips"); }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // By name, then id, ignoring case; clips whose file went missing are left out.
    void rebuildChildren();

private:
    std::shared_ptr<ProjectClipsModel> model;
};

// Lists sample files as SampleFileItem rows, each given a star key made from its path.
class ProjectSamplesRootItem : public ToggleOnClickTreeItem
{
public:
    ProjectSamplesRootItem (BrowserPanel* owner, std::shared_ptr<ProjectSamplesModel> model);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "project-samples-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Samples"); }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // By file name, then full path, ignoring case; missing files and those the star filter rejects
    // are left out.
    void rebuildChildren();

private:
    std::shared_ptr<ProjectSamplesModel> model;
};

// Lists the undo steps in the model's own order and shows the memory text on its row and in its
// tooltip.
class UndoHistoryRootItem : public ToggleOnClickTreeItem
{
public:
    UndoHistoryRootItem (BrowserPanel* owner, std::shared_ptr<UndoHistoryModel> model);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "undo-history-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getTooltip() override;
    // Screen readers get the tooltip text, which includes the memory text painted on the row.
    juce::String getAccessibilityName() override { return getTooltip(); }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // Needed after the event list changes, since rows keep copies; a change of currentIndex alone
    // needs only a repaint.
    void rebuildChildren();

private:
    std::shared_ptr<UndoHistoryModel> model;
};

// Dragged as "project_clip" with its path, name, type and id.
class ProjectClipItem : public juce::TreeViewItem
{
public:
    ProjectClipItem (BrowserPanel* owner, const ProjectClipsModel::Clip& clip);
    bool mightContainSubItems() override { return false; }
    // Built from the id, not the name, so clips that share a name stay distinct.
    juce::String getUniqueName() const override { return "project-clip-" + clip.clipId; }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return rowText(); }
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    // "[Drums] " for beats clips, else "[Piano] ", then the name.
    juce::String rowText() const;

private:
    BrowserPanel* owner;
    // A copy, so painting and dragging do not depend on the model's list.
    ProjectClipsModel::Clip clip;
};

// One step of the history; a left click acts on it.
class UndoHistoryEventItem : public juce::TreeViewItem
{
public:
    UndoHistoryEventItem (BrowserPanel* owner, UndoHistoryEvent event, int position, std::shared_ptr<UndoHistoryModel> model);
    bool mightContainSubItems() override { return false; }
    // Tied to the place in the list, so after a rebuild the name belongs to whichever step now
    // holds that position.
    juce::String getUniqueName() const override { return "history-event-" + juce::String (position); }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return rowText(); }
    // "[12:04:31] Add track"; the initial state without a time.
    juce::String rowText() const;
    const UndoHistoryEvent& getEvent() const noexcept { return event; }
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // Asks the live model, not the copied event; without a model no step is current.
    bool isCurrent() const { return model != nullptr && model->currentIndex == position; }

private:
    BrowserPanel* owner;
    UndoHistoryEvent event;
    // Index into the model's events at the time the row was made.
    int position;
    std::shared_ptr<UndoHistoryModel> model;
};
} // namespace Virodad::Browser
