#pragma once

#include "effecteditors/EditorVisualizer.h"
#include "effects/editors/PitchKeyRanges.h"
#include "effects/framework/EditorDisplay.h"

#include <array>
#include <atomic>
#include <vector>

// The pitch editor's preview: a small keyboard with an arrow from each
// sounding note's source key to the key it is moved to (three demonstration
// notes while nothing sounds). Message thread, except setNoteLevel: the note
// levels are atomics any thread may store; rebuildNotes reads each once, so a
// level written meanwhile shows on the next rebuild. Owns nothing else.
// The keyboards keep still while notes come and go: ranges wanted by the notes
// are taken at once only when an arrow falls outside the shown ones, or
// when the shift changes; otherwise after they have been wanted for
// settleChecks checks in a row.
class PitchTransposeVisualizer : public EditorVisualizer
{
public:
    // One drawn keyboard: its notes, its left edge and the width of a white key.
    struct DrawnKeyRange
    {
        int low = 60, high = 67;
        float left = 0.0f, keyWidth = 0.0f;
    };

    PitchTransposeVisualizer();

    void setShift (int semitones);
    int getShift() const noexcept { return shift; }
    // Kept for tests: they light single notes; the editor passes whole tables through setNoteLevels.
    void setNoteLevel (int note, float level) noexcept;
    static constexpr int settleChecks = 30;

    // Copies the levels when any differs and rebuilds; either way the shown
    // ranges are checked once. True when the levels changed.
    bool setNoteLevels (const std::array<float, 128>& levels);
    // The notes from the levels and the shift, the keyboards for them, a repaint.
    void rebuildNotes();
    // All levels to zero (a bypassed slot sounds nothing); true when any was lit.
    bool clearNoteLevels();
    // One settle check of the shown keyboards, repainting when they changed.
    void refreshKeyRange();

    const std::vector<EditorDisplay::PitchPreviewEntry>& getNotes() const noexcept { return notes; }
    const std::vector<DrawnKeyRange>& getDrawnRanges() const noexcept { return drawn; }
    // The centre x of the note's key on the first drawn keyboard that holds
    // it (a black key sits on the line between its white neighbours).
    bool keyPosition (int note, float& x) const;

    void resized() override { layoutKeyboards(); }

private:
    bool paintsOwnBackground() const override { return true; }
    void paintPicture (juce::Graphics& g) override;
    float targetLevel (int note) const;
    bool isSource (int note) const;
    void paintKeys (juce::Graphics& g);
    void paintArrows (juce::Graphics& g);
    void layoutKeyboards();
    // The arrows from the levels and the shift, then the ranges they want.
    void buildArrows();
    void computeKeyRange();
    // One settle check; true when the shown ranges changed.
    bool updateKeyRange();
    bool arrowOutsideShownRanges() const;
    void takePendingRanges();
    juce::Rectangle<float> innerArea() const;
    juce::Rectangle<float> keyboardArea() const;
    juce::Rectangle<float> arrowArea() const;

    int shift = 0;
    std::array<std::atomic<float>, 128> levels{};
    std::vector<EditorDisplay::PitchPreviewEntry> notes;
    PitchKeyboards keyboards, pendingKeyboards;
    int settleCount = 0;
    std::vector<DrawnKeyRange> drawn;
};
