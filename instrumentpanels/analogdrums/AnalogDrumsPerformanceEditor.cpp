/*
 * Shows a four-by-six grid of modulation depths with a hi-hat grouping button below it. Grid
 * callbacks go through writeCell, which stores the new depth in the engine at once and marks the
 * editor dirty; commitIfDirty later turns that mark into one onEdited call. Reads and writes of
 * the engine first ask editableEngine, so the editor goes inert when its owner says the engine is
 * no longer the one being edited. State flows back through refresh, which the owner has to call
 * repeatedly for the live source levels to move.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsPerformanceEditor.h"

#include "widgets/StatusHint.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace
{
// Measures short names, since those are what the compact grid draws. The width is rounded up so a
// fraction of a pixel is not cut off; an empty list gives 0.
int widestLabel (const std::vector<Virodad::ModMatrixComponent::Label>& labels, const juce::Font& font)
{
    float widest = 0.0f;
    for (const auto& label : labels)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, label.shortName, 0.0f, 0.0f);
        widest = juce::jmax (widest, glyphs.getBoundingBox (0, -1, true).getWidth());
    }
    return (int) std::ceil (widest);
}

Virodad::ModMatrixComponent::Config performanceMatrixConfig()
{
    Virodad::ModMatrixComponent::Config c;
    // The order fixes the row and column numbers: isCellEditable counts on POLY being row 3 and on
    // CUTOFF and RESO being columns 4 and 5. Adding an entry also means changing the 4 and 6 in
    // the size sums.
    c.sources = {{"MOD", "Mod wheel"}, {"PITCH", "Pitch wheel"}, {"AFTER", "Channel pressure"}, {"POLY", "Poly pressure"}};
    c.destinations = {{"PITCH", "Drum pitch"},   {"DECAY", "Drum decay"},     {"DAMP", "Drum damping"},
                      {"LEVEL", "Drum level"},   {"CUTOFF", "Master cutoff"}, {"RESO", "Master resonance"}};
    c.bipolar = true;
    c.labelWidth = 92;
    // The grid shows short labels, the column ones upright, sized to fit them.
    c.compactLabelWidth = juce::jmax (32, widestLabel (c.sources, juce::Font (9.0f)) + 8);
    // A widest label of 27.3 pixels becomes 28 + 8 = 36, while one of 18 gives 26 and is raised to
    // 32.
    c.compactHeaderHeight = juce::jmax (32, widestLabel (c.destinations, juce::Font (9.0f, juce::Font::bold)) + 8);
    c.tooltip = "";
    c.compactTooltip = "Modulation matrix - drag a cell to adjust, right-click to reset.";
    c.clickableWhenCompact = false;
    return c;
}
} // namespace

// Cell (3, 3), poly pressure to level, is editable; (3, 4), poly pressure to cutoff, is not.
bool AnalogDrumsPerformanceEditor::isCellEditable (int row, int column) noexcept
{
    // Poly pressure acts per voice: it cannot reach the two master destinations.
    return row >= 0 && column >= 0 && row < 4 && column < 6 && !(row == 3 && column >= 4);
}

// The matrix gets a copy of matrixConfig, which stays here for the size sums, so matrixConfig has
// to be declared before matrix.
AnalogDrumsPerformanceEditor::AnalogDrumsPerformanceEditor (AnalogDrumsEngine* e, std::function<bool()> canEditEngine,
                                                            std::function<void()> edited)
    : engine (makeInstrumentEngineRef (e)), canEdit (std::move (canEditEngine)), onEdited (std::move (edited)),
      matrixConfig (performanceMatrixConfig()), matrix (Virodad::ModMatrixComponent::Config (matrixConfig))
{
    matrix.setCompact (true);
    matrix.formatDepth = [] (int, int column, float value) { return AnalogDrumsEngine::formatMatrixAmount (column, value); };
    matrix.isCellAvailable = [] (int row, int column) { return isCellEditable (row, column); };
    matrix.onDepthChanged = [this] (int row, int column, float value) { writeCell (row, column, value); };
    // The end of a gesture clears dragging first and then commits, so a whole drag makes one
    // report however many values it wrote.
    matrix.onGesture = [this] (bool starts) {
        dragging = starts;
        if (!starts)
            commitIfDirty();
    };
    matrix.onStatusText = [] (const juce::String& text) { Virodad::showStatusHint (text); };
    addAndMakeVisible (matrix);

    Virodad::ThemedControls::setupInstrumentToggle (groupHatsButton, "Group hi-hats");
    groupHatsButton.setTooltip ("Choke the three hi-hats together: playing one cuts the others off, so an open hat "
                                "stops when the closed hat is struck.");
    groupHatsButton.onClick = [this] { groupHatsClicked(); };
    addAndMakeVisible (groupHatsButton);

    setSize (matrixConfig.compactLabelWidth + 6 * columnWidth + 20, matrixConfig.compactHeaderHeight + 4 * rowHeight + 52);
    refresh();
}

AnalogDrumsPerformanceEditor::~AnalogDrumsPerformanceEditor()
{
    // A drag cut off by the call-out closing still reaches the store once.
    commitIfDirty();
}

// Gives null when the engine has gone, when no canEdit was supplied, or when canEdit refuses.
// Callers ask again each time instead of keeping the pointer.
AnalogDrumsEngine* AnalogDrumsPerformanceEditor::editableEngine() const
{
    auto* e = engine.get();
    return e != nullptr && canEdit && canEdit() ? e : nullptr;
}

void AnalogDrumsPerformanceEditor::writeCell (int row, int column, float value)
{
    auto* e = editableEngine();
    if (e == nullptr)
        return;
    // The matrix is read afresh for each write, so the other cells keep the engine's present
    // values.
    auto cells = e->getPerformanceMatrix();
    AnalogDrumsEngine::writeMatrixCell (cells, row, column, value);
    e->setPerformanceMatrix (cells);
    dirty = true;
    if (!dragging)
        commitIfDirty();
}

void AnalogDrumsPerformanceEditor::finishDrag()
{
    dragging = false;
    commitIfDirty();
}

void AnalogDrumsPerformanceEditor::commitIfDirty()
{
    if (!dirty)
        return;
    // Cleared before the callback, so a nested call cannot report twice. If the engine is no
    // longer editable, the mark is dropped without a report.
    dirty = false;
    if (editableEngine() != nullptr && onEdited)
        onEdited();
}

void AnalogDrumsPerformanceEditor::groupHatsClicked()
{
    if (auto* e = editableEngine())
    {
        auto kit = e->getKitSettings();
        if (AnalogDrumsEngine::setHatsGrouped (kit, groupHatsButton.getToggleState()))
        {
            e->setKitSettings (kit);
            if (onEdited)
                onEdited();
        }
    }
    // A grouping that found no free choke group turns the toggle off again.
    refresh();
}

void AnalogDrumsPerformanceEditor::refresh()
{
    // A drag whose release was lost (no button is down any more) reports now.
    if (dragging && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        finishDrag();
    auto* e = editableEngine();
    setEnabled (e != nullptr);
    if (e == nullptr)
        return;
    const auto cells = e->getPerformanceMatrix();
    matrix.setDepths (cells.data());
    const auto levels = e->getPerformanceLevels();
    matrix.setSourceValues (levels.data());
    const auto kit = e->getKitSettings();
    const bool grouped = AnalogDrumsEngine::areHatsGrouped (kit);
    // Sent without notification, because a click callback here would run groupHatsClicked, which
    // itself ends in refresh.
    groupHatsButton.setToggleState (grouped, juce::dontSendNotification);
    // An existing group keeps the button enabled, so it can be undone even when no new group could
    // be made.
    groupHatsButton.setEnabled (grouped || AnalogDrumsEngine::canGroupHats (kit));
}

void AnalogDrumsPerformanceEditor::resized()
{
    auto r = getLocalBounds();
    // At the constructor's size with a header of 40, the height is 176: the grid takes 124 and
    // ends at 134, 42 remain, and the button gets 24 after a gap of 8. In less space the button
    // shrinks to nothing rather than going negative.
    const int gridHeight = juce::jmin (r.getHeight() - 20, matrixConfig.compactHeaderHeight + 4 * rowHeight);
    matrix.setBounds (r.getX() + 10, r.getY() + 10, r.getWidth() - 20, juce::jmax (0, gridHeight));
    const int rest = juce::jmax (0, r.getBottom() - matrix.getBottom());
    const int gap = juce::jmin (8, rest);
    groupHatsButton.setBounds (r.getX() + 10, matrix.getBottom() + gap, r.getWidth() - 20,
                               juce::jmax (0, juce::jmin (24, rest - gap)));
}
