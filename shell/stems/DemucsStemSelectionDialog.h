#pragma once

// The choice of stems and quality before a stem extraction, with a note on
// whether the chosen model still has to be downloaded. Message thread only.

#include "ml/stems/StemSeparationTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DemucsStemSelectionDialog : public juce::Component
{
public:
    // The stems and quality the separation takes.
    using Selection = Virodad::StemSelection;

    DemucsStemSelectionDialog();

    std::function<void (const Selection&)> onConfirm;

    // -1 unknown, 0 not downloaded, 1 downloaded; refreshes the note.
    void setModelCacheFlags (int fast, int best);
    Selection currentSelection() const;
    void confirm();
    juce::String getInformationText() const { return information.getText(); }

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ToggleButton vocals{"Vocals"}, drums{"Drums"}, bass{"Bass"}, instruments{"Instruments"};
    juce::ComboBox quality;
    juce::TextButton extractButton, cancelButton;

private:
    void refreshInformation();

    juce::Label heading, description, qualityLabel, information;
    int fastCached = -1, bestCached = -1;
};
