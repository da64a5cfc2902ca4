/*
 * Shows and edits a grid of depths kept row by row in one flat array, beside the sources' live
 * values. The owner pushes both in through setDepths and setSourceValues, which only store and
 * repaint, while mouse edits and resets write the same array and report through onDepthChanged, so
 * an echoed value starts no loop. cellBounds and cellAt share one geometry, which painting and
 * mouse handling both rely on. The compact mode swaps the label sizes, the tooltip and the meaning
 * of hover and click, but keeps the same depths.
 */
#include "widgets/ModMatrixComponent.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace Virodad
{
// The array sizes are read from config, not from c, which has been moved from by then. This works
// because config is declared before depths and sourceValues.
ModMatrixComponent::ModMatrixComponent (Config&& c)
    : config (std::move (c)), depths ((size_t) (config.sources.size() * config.destinations.size()), 0.0f),
      sourceValues (config.sources.size(), 0.0f)
{
    applyModeLook();
}

ModMatrixComponent::~ModMatrixComponent() = default;

void ModMatrixComponent::applyModeLook()
{
    setMouseCursor (compact && config.clickableWhenCompact ? juce::MouseCursor::PointingHandCursor
                                                          : juce::MouseCursor::NormalCursor);
    setTooltip (juce::translate (compact ? config.compactTooltip : config.tooltip));
}

// Cells outside the grid read as 0. With 3 columns, row 2 column 1 is element 2 * 3 + 1 = 7.
float ModMatrixComponent::getDepth (int row, int column) const
{
    if (row < 0 || column < 0 || row >= rows() || column >= columns())
        return 0.0f;
    return depths[(size_t) (row * columns() + column)];
}

// The pointer must lead to rows * columns floats, row by row. A running drag is not thrown off by
// new values, since it counts from the depth stored at the press.
void ModMatrixComponent::setDepths (const float* values)
{
    if (values == nullptr || depths.empty())
        return;
    bool changed = false;
    for (size_t i = 0; i < depths.size(); ++i)
        if (depths[i] != values[i])
        {
            depths[i] = values[i];
            changed = true;
        }
    if (changed)
        repaint();
}

// Expects one float per row.
void ModMatrixComponent::setSourceValues (const float* values)
{
    if (values == nullptr)
        return;
    bool changed = false;
    for (size_t i = 0; i < sourceValues.size(); ++i)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, values[i]);
        auto& shown = sourceValues[i];
        // Small changes are skipped to save repaints, but measured against the shown value, so a
        // slow drift still gets through: from 0.500, 0.503 is ignored and 0.505 is taken. An exact
        // 0 is taken however small the step, so a source that stops leaves no faint glow.
        if (v != shown && (v == 0.0f || std::abs (v - shown) > 0.004f))
        {
            shown = v;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

void ModMatrixComponent::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    // Set before applyModeLook, which picks the cursor and tooltip from it.
    compact = shouldBeCompact;
    applyModeLook();
    dragRow = dragColumn = hoverRow = hoverColumn = describedRow = describedColumn = -1;
    compactHover = false;
    repaint();
}

// Divides the space right of the labels and below the header evenly. At width 392 with a 92 px
// label column and 3 columns, each cell is 100 px wide. jmax avoids a division by zero in an empty
// grid; the indices are not checked.
juce::Rectangle<float> ModMatrixComponent::cellBounds (int row, int column) const
{
    const float cw = (float) (getWidth() - labelColumn()) / (float) juce::jmax (1, columns());
    const float ch = (float) (getHeight() - headerHeight()) / (float) juce::jmax (1, rows());
    return {(float) labelColumn() + column * cw, (float) headerHeight() + row * ch, cw, ch};
}

// The reverse of cellBounds; change the two together. Cells that isCellAvailable refuses also give
// (-1, -1), which keeps hover, drag, double-click and menu presses off them.
std::pair<int, int> ModMatrixComponent::cellAt (juce::Point<float> p) const
{
    if (rows() == 0 || columns() == 0)
        return {-1, -1};
    const float cw = (float) (getWidth() - labelColumn()) / (float) columns();
    const float ch = (float) (getHeight() - headerHeight()) / (float) rows();
    if (p.x < (float) labelColumn() || p.y < (float) headerHeight() || !(cw > 0.0f) || !(ch > 0.0f))
        return {-1, -1};
    // The cast drops the fraction: with 100 px cells after a 92 px label column, x = 250 gives
    // 1.58, so column 1. A point on the far right edge gives columns() and is turned away by the
    // next check.
    const int column = (int) ((p.x - (float) labelColumn()) / cw);
    const int row = (int) ((p.y - (float) headerHeight()) / ch);
    if (row < 0 || column < 0 || row >= rows() || column >= columns())
        return {-1, -1};
    if (isCellAvailable && !isCellAvailable (row, column))
        return {-1, -1};
    return {row, column};
}

juce::String ModMatrixComponent::depthText (int row, int column, float depth) const
{
    if (formatDepth)
        return formatDepth (row, column, depth);
    // The sign is chosen after rounding, so 0.25 reads "+25%", -0.25 reads "-25%" and 0.004 reads
    // a plain "0%".
    const int percent = juce::roundToInt (depth * 100.0f);
    return (percent >= 1 ? "+" : "") + juce::String (percent) + "%";
}

// Row and column must be inside the grid, as the labels are indexed unchecked.
juce::String ModMatrixComponent::describeCell (int row, int column) const
{
    return juce::translate ("Mod matrix") + ": " + juce::translate (config.sources[(size_t) row].longName) + " > "
           + juce::translate (config.destinations[(size_t) column].longName) + " "
           + depthText (row, column, getDepth (row, column));
}

// Remembers the cell as described, so that mouseMove does not send the same text again while the
// pointer stays on it.
void ModMatrixComponent::describe (int row, int column)
{
    const auto text = describeCell (row, column);
    setTooltip (text);
    if (onStatusText)
        onStatusText (text);
    describedRow = row;
    describedColumn = column;
}

void ModMatrixComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto [row, column] = cellAt (e.position);
    // Moving onto the labels or an unavailable cell only forgets the last cell; its text stays in
    // the tooltip until mouseExit or another cell replaces it.
    if (row != describedRow || column != describedColumn)
    {
        describedRow = row;
        describedColumn = column;
        if (row >= 0)
            describe (row, column);
    }
    // Compact mode lights the frame of the whole grid, so hoverRow and hoverColumn stay -1 there.
    if (compact)
    {
        if (!compactHover)
        {
            compactHover = true;
            repaint();
        }
    }
    else if (row != hoverRow || column != hoverColumn)
    {
        hoverRow = row;
        hoverColumn = column;
        repaint();
    }
}

void ModMatrixComponent::mouseExit (const juce::MouseEvent&)
{
    describedRow = describedColumn = -1;
    setTooltip (juce::translate (compact ? config.compactTooltip : config.tooltip));
    const bool wasSet = hoverRow >= 0 || compactHover;
    hoverRow = hoverColumn = -1;
    compactHover = false;
    if (wasSet)
        repaint();
}

void ModMatrixComponent::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the early returns, because mouseUp reads it even when the press hit no cell.
    dragged = false;
    const auto [row, column] = cellAt (e.position);
    if (row < 0)
        return;
    // Handled before any drag state is set, so a menu press opens no gesture and later drag events
    // are ignored.
    if (e.mods.isPopupMenu())
    {
        showCellMenu (row, column);
        return;
    }
    dragRow = row;
    dragColumn = column;
    dragStartDepth = getDepth (row, column);
    dragStartY = e.position.y;
    if (onGesture)
        onGesture (true);
    repaint();
}

void ModMatrixComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRow < 0)
        return;
    // Stays set until the next press, so dragging away and back to the start is not taken for a
    // click.
    if (e.getDistanceFromDragStart() > 3)
        dragged = true;
    const float range = config.bipolar ? 2.0f : 1.0f;
    const float next = juce::jlimit (config.bipolar ? -1.0f : 0.0f, 1.0f,
                                     dragStartDepth + (dragStartY - e.position.y) / 150.0f * range);
    // Pulling on past a limit ends here and sends no repeated callbacks.
    if (next == getDepth (dragRow, dragColumn))
        return;
    depthAt (dragRow, dragColumn) = next;
    if (onDepthChanged)
        onDepthChanged (dragRow, dragColumn, next);
    describe (dragRow, dragColumn);
    repaint();
}

void ModMatrixComponent::mouseUp (const juce::MouseEvent& e)
{
    // Closes the gesture opened in mouseDown. This comes before onCompactClick, so the drag is
    // already over if that callback switches the mode.
    if (dragRow >= 0)
    {
        dragRow = dragColumn = -1;
        if (onGesture)
            onGesture (false);
        repaint();
    }
    // An up event carries the buttons as they were before the release.
    if (compact && onCompactClick && e.mods.isLeftButtonDown() && !e.mods.isPopupMenu() && !dragged
        && e.getDistanceFromDragStart() <= 3 && getLocalBounds().contains (e.getPosition()))
        onCompactClick();
}

void ModMatrixComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // In compact mode clicks belong to onCompactClick, so a double-click must not wipe a depth.
    if (compact)
        return;
    const auto [row, column] = cellAt (e.position);
    // A miss passes (-1, -1), which resetCell rejects.
    resetCell (row, column);
}

// A cell already at 0 is left alone and reports nothing.
void ModMatrixComponent::resetCell (int row, int column)
{
    if (row < 0 || column < 0 || row >= rows() || column >= columns() || getDepth (row, column) == 0.0f)
        return;
    depthAt (row, column) = 0.0f;
    if (onDepthChanged)
        onDepthChanged (row, column, 0.0f);
    describe (row, column);
    repaint();
}

void ModMatrixComponent::resetAll()
{
    // Leaves before onGesture, so a grid with nothing to reset produces no empty gesture.
    if (std::all_of (depths.begin(), depths.end(), [] (float d) { return d == 0.0f; }))
        return;
    if (onGesture)
        onGesture (true);
    // Each non-zero cell is reported separately, all inside one gesture. Unavailable cells are
    // cleared too, as isCellAvailable is not asked.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < columns(); ++c)
            if (depthAt (r, c) != 0.0f)
            {
                depthAt (r, c) = 0.0f;
                if (onDepthChanged)
                    onDepthChanged (r, c, 0.0f);
            }
    if (onGesture)
        onGesture (false);
    const auto text = juce::translate ("Mod matrix") + ": " + juce::translate ("Reset all");
    setTooltip (text);
    if (onStatusText)
        onStatusText (text);
    // Forgetting the cell lets the next mouse move over the grid describe it again, even if the
    // pointer is still on the same one.
    describedRow = describedColumn = -1;
    repaint();
}

// The item numbers must match the cases in handleCellMenuResult. The cell must be inside the grid.
juce::PopupMenu ModMatrixComponent::makeCellMenu (int row, int column) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (juce::translate (config.sources[(size_t) row].longName) + " > "
                           + juce::translate (config.destinations[(size_t) column].longName));
    menu.addItem (1, juce::translate ("Reset"), getDepth (row, column) != 0.0f);
    menu.addItem (2, juce::translate ("Reset all"),
                  std::any_of (depths.begin(), depths.end(), [] (float d) { return d != 0.0f; }));
    // The polarity items need both hooks: one to tick the current choice, the other to apply it.
    if (isBipolar && setBipolar)
    {
        const bool bipolar = isBipolar (row, column);
        menu.addSeparator();
        menu.addItem (3, juce::translate ("Unipolar"), true, !bipolar);
        menu.addItem (4, juce::translate ("Bipolar"), true, bipolar);
    }
    return menu;
}

void ModMatrixComponent::handleCellMenuResult (int row, int column, int result)
{
    // A menu dismissed without a choice gives 0 and falls to the default.
    switch (result)
    {
    case 1: resetCell (row, column); break;
    case 2: resetAll(); break;
    case 3: if (setBipolar) setBipolar (row, column, false); break;
    case 4: if (setBipolar) setBipolar (row, column, true); break;
    default: break;
    }
}

void ModMatrixComponent::showCellMenu (int row, int column)
{
    if (row < 0 || column < 0 || row >= rows() || column >= columns())
        return;
    // The menu answers later, when the component may be gone; the safe pointer is then null and
    // the result is dropped.
    juce::Component::SafePointer<ModMatrixComponent> safe (this);
    makeCellMenu (row, column).showMenuAsync (juce::PopupMenu::Options(),
                                              [safe, row, column] (int result)
                                              {
                                                  if (auto* matrix = safe.getComponent())
                                                      matrix->handleCellMenuResult (row, column, result);
                                              });
}

void ModMatrixComponent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto grid = juce::Rectangle<float> ((float) labelColumn(), (float) headerHeight(),
                                              (float) juce::jmax (0, getWidth() - labelColumn()),
                                              (float) juce::jmax (0, getHeight() - headerHeight()));
    fillThemedPanel (g, grid, 3.0f, 0.5f);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    for (int c = 0; c < columns(); ++c)
    {
        const auto cell = cellBounds (0, c);
        const auto text = juce::translate (config.destinations[(size_t) c].shortName);
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        if (!compact)
        {
            g.drawText (text, juce::Rectangle<float> (cell.getX(), 0.0f, cell.getWidth(), 16.0f), juce::Justification::centred, false);
        }
        else
        {
            // The label is laid out lying down and turned a quarter anticlockwise about the
            // header's centre, so it reads upwards. With a 32 px header, cy is 16 and the text box
            // is 32 px long and one cell width high. The saved state undoes the turn before the
            // next label.
            const float cx = cell.getCentreX(), cy = (float) config.compactHeaderHeight / 2.0f;
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
            g.drawText (text, juce::Rectangle<float> (cx - cy, cy - cell.getWidth() / 2.0f, 2.0f * cy, cell.getWidth()),
                        juce::Justification::centred, false);
        }
    }
    g.setFont (9.0f);
    for (int r = 0; r < rows(); ++r)
    {
        const auto row = cellBounds (r, 0);
        const float value = sourceValues[(size_t) r];
        // The label brightens with the source's level whatever its sign: 0 gives alpha 0.6, -0.5
        // gives 0.8 and full level 1.0.
        g.setColour (juce::Colours::white.withAlpha (std::abs (value) * 0.4f + 0.6f));
        if (!compact)
        {
            g.drawText (juce::translate (config.sources[(size_t) r].longName),
                        juce::Rectangle<float> (0.0f, row.getY(), (float) labelColumn() - 4.0f, row.getHeight()),
                        juce::Justification::centredRight, false);
            if (std::abs (value) > 0.004f)
            {
                // The level bar grows leftwards from 4 px before the grid, and its colour tells
                // the sign. With a label width of 92, a value of 0.5 draws 84 * 0.5 = 42 px.
                const float length = (float) (config.labelWidth - 8) * std::abs (value);
                g.setColour ((value >= 0.0f ? palette.accent.primary : palette.accent.secondary).withAlpha (0.75f));
                g.fillRoundedRectangle ((float) labelColumn() - 4.0f - length, row.getBottom() - 3.0f - 2.0f, length, 2.0f, 1.0f);
            }
        }
        else
        {
            g.drawText (juce::translate (config.sources[(size_t) r].shortName),
                        juce::Rectangle<float> (0.0f, row.getY(), (float) labelColumn() - 3.0f, row.getHeight()),
                        juce::Justification::centredLeft, false);
        }
    }
    auto gradient = [&] (juce::Rectangle<float> r, juce::Colour c, float corner)
    {
        g.setGradientFill ({c, 0.0f, r.getY(), c.withMultipliedBrightness (0.35f).withMultipliedSaturation (0.5f), 0.0f,
                            r.getBottom(), false});
        g.fillRoundedRectangle (r, corner);
    };
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < columns(); ++c)
        {
            const auto cell = cellBounds (r, c).reduced (compact ? 1.0f : 1.5f);
            const float corner = compact ? 2.0f : 3.0f;
            // An unavailable cell gets just a thin line across its middle, which matches cellAt
            // refusing it.
            if (isCellAvailable && !isCellAvailable (r, c))
            {
                g.setColour (juce::Colours::white.withAlpha (0.15f));
                g.fillRect (cell.getX(), cell.getCentreY(), cell.getWidth(), 1.0f);
                continue;
            }
            const float d = getDepth (r, c);
            // The modulation at work now: depth -0.5 with a source at 0.8 gives 0.4. It drives the
            // glow and the outline, while the base fill follows the depth alone.
            const float a = std::abs (d * sourceValues[(size_t) r]);
            // The dragged cell stays highlighted even when the pointer has left it.
            const bool active = (r == hoverRow && c == hoverColumn) || (r == dragRow && c == dragColumn);
            if (d != 0.0f)
            {
                // A small depth remains visible because alpha starts at 0.18; depth 0.5 gives 0.49
                // and full depth 0.8.
                const auto base = (d > 0.0f ? palette.accent.primary : palette.accent.secondary).withAlpha (std::abs (d) * 0.62f + 0.18f);
                gradient (cell, base, corner);
                if (a > 0.004f)
                    gradient (cell, base.brighter (0.4f).withAlpha (a * 0.55f), corner);
                if (!compact)
                {
                    g.setColour (juce::Colours::white.withAlpha (0.85f));
                    g.drawText (depthText (r, c, d), cell, juce::Justification::centred, false);
                }
            }
            else
            {
                gradient (cell, juce::Colours::white.withAlpha (active ? 0.08f : 0.03f), corner);
            }
            // The stronger of glow and highlight wins: at 0.4 the glow gives 0.32, above the 0.3
            // of a hovered cell, and an idle cell keeps 0.1.
            g.setColour (juce::Colours::white.withAlpha (juce::jmax (a * 0.55f + 0.1f, active ? 0.3f : 0.1f)));
            g.drawRoundedRectangle (cell, corner, 1.0f);
        }
    // Drawn last so that the cells do not cover the frame.
    if (compact && compactHover)
    {
        g.setColour (palette.accent.primary.withAlpha (0.55f));
        g.drawRoundedRectangle (grid.reduced (0.5f), 3.0f, 1.0f);
    }
}
} // namespace Virodad
