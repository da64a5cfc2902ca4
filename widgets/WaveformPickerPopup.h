#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The call-out background of the waveform pickers (synth and Sub): the panel
// colour without its saturation, a 1 px outline. One shared instance.
class WaveformCallOutLook : public juce::LookAndFeel_V4
{
public:
    static WaveformCallOutLook& instance();
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
};

// The searchable grid of synth waveforms shown in a call-out box: tiles with
// icons and names, categories and a search row once more than twelve can be
// chosen, keyboard browsing that applies each waveform at once, Escape back to
// the one it opened with, and a description strip. Message thread.
class WaveformPickerPopup : public juce::Component, public juce::KeyListener, public Virodad::UiClockedTimer
{
public:
    static constexpr int tileWidth = 88, tileHeight = 54, columns = 4;

    WaveformPickerPopup();
    ~WaveformPickerPopup() override;

    std::function<void (int id)> onChoose;

    void setHiddenWaveforms (std::vector<int> ids);
    // Only tests call it: no engine disables waveforms yet.
    void setDisabledWaveforms (std::vector<int> ids);
    void setCurrentWaveform (int id);
    void setAnimateHover (bool on);
    void chooseWaveform (int id, bool close);
    void closeAndRevert();
    void moveFocus (int delta);

    int getCurrentWaveform() const noexcept { return currentId; }
    bool isBrowseMode() const noexcept { return browseMode; }
    const std::vector<int>& getFilteredIds() const noexcept { return filteredIds; }
    int getFocusedTile() const noexcept { return focusedTile; }
    void selectCategory (int category);
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }


    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void resized() override;
    void timerCallback() override;

private:
    void updateSize();
    void rebuildFilteredList();
    void updateHoverAnimation();
    void scrollToTile (int tile);
    bool matchesSearch (int id) const;
    bool isDisabled (int id) const;
    juce::Rectangle<int> gridArea() const;
    juce::Rectangle<int> tileBounds (int tile) const;
    int tileAt (juce::Point<int> p) const;
    int categoryAt (juce::Point<int> p) const;
    int maxScroll() const;
    int sourceCountIn (int category) const;

    int currentId = 1, openingId = -1;
    bool openingIdSet = false, animateHover = false, iconMoves = false;
    int animatedTile = -1;
    std::vector<int> disabledIds, sourceIds, filteredIds;
    double phase = 0.0, lastTickMs = 0.0;
    int hoveredTile = -1, hoveredCategory = -2, selectedCategory = -1, focusedTile = -1, scroll = 0;
    bool browseMode = false;
    juce::String searchText;
    juce::TextEditor searchBox;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformPickerPopup)
};
