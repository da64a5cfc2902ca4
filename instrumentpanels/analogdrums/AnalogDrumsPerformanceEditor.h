#pragma once

#include "instruments/InstrumentEngineRef.h"
#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "widgets/ModMatrixComponent.h"

#include <functional>

// The drum machine's "Mod Matrix" pop-up: how far mod wheel, pitch wheel,
// channel and poly pressure move each voice's pitch, decay, damping and
// level and the master cutoff and resonance, and the hi-hat choke group.
// Edits go straight into the engine; a cell drag is reported once, when the
// mouse is released (or, when the release never comes, as the editor goes).
// The panel refreshes it on its tick. Message thread.
class AnalogDrumsPerformanceEditor : public juce::Component
{
public:
    static constexpr int columnWidth = 27, rowHeight = 21;

    AnalogDrumsPerformanceEditor (AnalogDrumsEngine* engine, std::function<bool()> canEdit,
                                  std::function<void()> onEdited);
    ~AnalogDrumsPerformanceEditor() override;

    // Re-reads the matrix, the live levels and the hi-hat grouping.
    void refresh();
    // Ends a drag whose mouse-up will not come (the panel rebinds or goes),
    // reporting its change while the panel can still hear it.
    void finishDrag();

    void resized() override;

    Virodad::ModMatrixComponent& getMatrix() noexcept { return matrix; }
    juce::TextButton& getGroupHatsButton() noexcept { return groupHatsButton; }
    static bool isCellEditable (int row, int column) noexcept;

private:
    AnalogDrumsEngine* editableEngine() const;
    void writeCell (int row, int column, float value);
    void groupHatsClicked();
    void commitIfDirty();

    InstrumentEngineRef<AnalogDrumsEngine> engine;
    std::function<bool()> canEdit;
    std::function<void()> onEdited;
    bool dragging = false, dirty = false;
    Virodad::ModMatrixComponent::Config matrixConfig;
    Virodad::ModMatrixComponent matrix;
    juce::TextButton groupHatsButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalogDrumsPerformanceEditor)
    JUCE_DECLARE_NON_COPYABLE (AnalogDrumsPerformanceEditor)
};
