#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A grid of modulation depths: one row per source, one column per
// destination. Dragging a cell sets its depth, a double-click or the cell
// menu resets it, and the sources' live levels show in the labels and the
// active cells. The instrument owns the depths: changes go out through the
// callbacks (framed by onGesture) and come back through setDepths.
// Message thread.
namespace Virodad
{
class ModMatrixComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Label
    {
        const char* shortName;
        const char* longName;
    };

    struct Config
    {
        std::vector<Label> sources, destinations;
        bool bipolar = true;
        int labelWidth = 92;
        int compactLabelWidth = 32, compactHeaderHeight = 32;
        const char* tooltip = "";
        const char* compactTooltip = "";
        bool clickableWhenCompact = false;
    };

    explicit ModMatrixComponent (Config&& config);
    ~ModMatrixComponent() override;

    void setDepths (const float* values);
    void setSourceValues (const float* values);
    void setCompact (bool shouldBeCompact);
    void showCellMenu (int row, int column);
    void resetCell (int row, int column);
    void resetAll();

    float getDepth (int row, int column) const;
    bool isCompact() const noexcept { return compact; }
    float getSourceValue (int row) const { return row >= 0 && row < rows() ? sourceValues[(size_t) row] : 0.0f; }
    // The cell under a point, or (-1, -1).
    std::pair<int, int> cellAt (juce::Point<float> p) const;
    juce::Rectangle<float> cellBounds (int row, int column) const;
    juce::String describeCell (int row, int column) const;
    juce::String depthText (int row, int column, float depth) const;
    juce::PopupMenu makeCellMenu (int row, int column) const;
    void handleCellMenuResult (int row, int column, int result);

    std::function<void (int, int, float)> onDepthChanged;
    std::function<void()> onCompactClick;
    std::function<bool (int, int)> isBipolar;
    std::function<void (int, int, bool)> setBipolar;
    std::function<void (bool)> onGesture;
    std::function<void (const juce::String&)> onStatusText;
    std::function<juce::String (int, int, float)> formatDepth;
    std::function<bool (int, int)> isCellAvailable;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int rows() const noexcept { return (int) config.sources.size(); }
    int columns() const noexcept { return (int) config.destinations.size(); }
    int labelColumn() const noexcept { return compact ? config.compactLabelWidth : config.labelWidth; }
    int headerHeight() const noexcept { return compact ? config.compactHeaderHeight : 16; }
    float& depthAt (int row, int column) { return depths[(size_t) (row * columns() + column)]; }
    void describe (int row, int column);
    void applyModeLook();

    Config config;
    std::vector<float> depths, sourceValues;
    int dragRow = -1, dragColumn = -1;
    float dragStartDepth = 0.0f;
    float dragStartY = 0.0f;
    bool dragged = false;
    int hoverRow = -1, hoverColumn = -1;
    int describedRow = -1, describedColumn = -1;
    bool compact = false, compactHover = false;
};
} // namespace Virodad
