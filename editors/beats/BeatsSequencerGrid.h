#pragma once

#include "editors/beats/BeatsGridGeometry.h"
#include "widgets/CommandSet.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

class KitBeatsEngine;
class Track;
struct TrackContent;

// The copied steps of the beats editors, one for the process (message thread).
struct BeatsStepClipboard
{
    struct Cell
    {
        bool on = false;
        float velocity = 1.0f, pan = 0.0f;
        bool mask = false; // part of the copied selection
    };
    int rows = 0, columns = 0;
    std::vector<Cell> cells; // row by row

    bool isEmpty() const noexcept { return rows <= 0 || columns <= 0; }
    static BeatsStepClipboard& instance();
};

// The step grid of the beats editor: one row per drum row of the engine,
// one column per step of the clip. Edits go into the engine clip at once,
// inside the track's modify guard, and are reported when finished: a stroke
// that changed one cell through onStepChanged, anything else through
// onGridEdited. Message thread only.
class BeatsSequencerGrid : public juce::Component, private Virodad::UiClockedTimer
{
public:
    enum Tool
    {
        pencilTool = 0,
        velocityTool = 1,
        panTool = 2,
        selectTool = 3
    };

    BeatsSequencerGrid();
    ~BeatsSequencerGrid() override;

    // The step (0..63) whose column holds x; -1 in a gap or outside.
    static int stepAtX (int x, int cellWidth) noexcept;
    // The step whose column holds x, else the closest one (ties keep the lower
    // step); 0 when there are no steps.
    static int nearestStepAtX (int x, int cellWidth, int steps) noexcept;

    // Set by the container.
    std::function<TrackContent* (juce::int64)> contentLookup;
    std::function<Track* (TrackContent*)> trackForContent;
    void setBoundContent (juce::int64 id);
    juce::int64 getBoundContent() const noexcept { return boundId; }
    void setEngine (KitBeatsEngine* engine, std::shared_ptr<bool> alive);
    void setCellWidth (int width);
    int getCellWidth() const noexcept { return cellWidth; }
    void setRepeatPeriod (int steps);
    int getRepeatPeriod() const noexcept { return repeatPeriod; }
    void setColourScheme (int scheme);
    void setRowTint (int percent);
    void setTool (int newTool);
    int getTool() const noexcept { return tool; }
    void setPlayheadStep (int step);
    int getPlayheadStep() const noexcept { return playheadStep; }
    void setHoverRow (int row);
    int getHoverRow() const noexcept { return hoverRow; }

    // The clip's steps and the engine's rows across and down.
    void resizeToContent();

    std::function<void (int row, int step, bool on, float velocity, float pan)> onStepChanged;
    std::function<void()> onGridEdited;
    std::function<void (int row)> onHoverRowChanged;

    void clearSelection();
    void selectAll();
    bool hasSelectionOrRectangle() const noexcept { return hasSelection || selecting; }
    bool isCellSelected (int row, int step) const noexcept;
    bool selectionBounds (int& firstRow, int& lastRow, int& firstStep, int& lastStep) const;
    bool copySteps();
    bool deleteSelectedSteps();
    bool pasteSteps (bool merge);

    Virodad::CommandSet& getCommands() noexcept { return commands; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    TrackContent* clip() const;
    bool engineLive() const noexcept;
    int rowCount() const noexcept;
    int stepCount() const;
    juce::Colour rowColour (int row) const;
    juce::Rectangle<int> cellBounds (int row, int step) const noexcept;
    void registerBeatsGridCommands();
    void beginRectangle (const juce::MouseEvent&, int mode);
    void finishRectangle();
    bool inRectangle (int row, int step) const noexcept;
    void paintStroke (int row, int step);
    void setValueAt (juce::Point<int> position);
    void recordChange (int row, int step);
    void recomputeHasSelection();
    void timerCallback() override;
    const juce::Image& backdropFor (int steps, int rows);
    const juce::Image& cellFill (juce::Colour on, int width, int height, int span) const;
    void drawCell (juce::Graphics& g, juce::Rectangle<int> cell, juce::Colour colour, bool lit, bool selected,
                   float velocity, float pan) const;

    juce::int64 boundId = 0;
    KitBeatsEngine* engine = nullptr;
    std::shared_ptr<bool> engineAlive;

    int cellWidth = 28;
    int repeatPeriod = 0;
    int colourScheme = 2;
    int rowTint = 9;
    int tool = pencilTool;
    int playheadStep = -1;
    int hoverRow = -1, hoverStep = -1;

    bool painting = false;
    bool paintValue = true;
    int lastPaintedStep = -1, lastPaintedRow = -1;

    struct ChangeTracker
    {
        int count = 0, firstRow = -1, firstStep = -1;
        bool several = false;
    } changes;

    std::array<juce::uint64, BeatsGridGeometry::maxRows> selectionBits{};
    bool hasSelection = false;
    int anchorStep = -1, currentStep = -1, anchorRow = -1, currentRow = -1, rectangleLastStep = -1;
    int rectangleMode = 0; // 0 replace, 1 add, 2 subtract
    bool selecting = false;

    std::vector<std::pair<int, int>> pastedCells; // row, step
    double pasteTime = 0.0;

    Virodad::CommandSet commands;
    juce::Image backdrop; // background, columns and tints; rebuilt when what they show changes
    juce::int64 backdropKey = 0;
    int backdropBuilds = 0;

    // The backdrop with every cell drawn, redrawn cell by cell where what a
    // cell shows changed, so a repaint of unchanged cells is one copy.
    struct CellLook
    {
        juce::uint32 colour = 0;
        float velocity = 0.0f, pan = 0.0f;
        juce::uint8 flags = 0; // 1 lit, 2 selected; 0 shows the backdrop only
        bool operator== (const CellLook&) const = default;
    };
    juce::Image cellImage;
    int cellImageBuild = -1, cellImageTool = -1;
    std::vector<CellLook> cellLooks;
    mutable std::unordered_map<juce::uint64, juce::Image> cellFills; // a lit cell's gradient by colour and size
    using TileKey = std::tuple<int, int, juce::uint32, float, float, juce::uint8>; // row, shade, look
    // A drawn cell with its backdrop (null: seen once); cleared with the cell image.
    std::map<TileKey, juce::Image> cellTiles;
    const juce::Image* cellTile (int row, int step, const CellLook& look, juce::Colour colour, const juce::Image& back);
};
