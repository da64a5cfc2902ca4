#pragma once

#include "effecteditors/EditorVisualizer.h"

// The random editor's preview: eight sample notes, each moved as the settings
// would move it (a fixed pattern per note, so the picture depends on the
// settings alone). Message thread.
class RandomScatterVisualizer : public EditorVisualizer
{
public:
    RandomScatterVisualizer();

    // Repaints only when a value changed.
    void setSettings (float probability, int interval, bool scale);

    // Sample note i's move in semitones under the settings (0 when unaltered).
    static int sampleOffset (int note, float probability, int interval, bool scale) noexcept;

private:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

    float probability = 0.0f;
    int interval = 1;
    bool scale = true;
};
