#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Covers the whole shell while a project loads: title, status, a progress
// bar (determinate or not) and a "Cancel" button whose action its owner sets.
class LoadingOverlay : public juce::Component
{
public:
    LoadingOverlay();

    void setTitle (const juce::String& text) { title.setText (text, juce::dontSendNotification); }
    void setStatus (const juce::String& text) { status.setText (text, juce::dontSendNotification); }
    juce::String getTitleText() const { return title.getText(); }
    juce::String getStatusText() const { return status.getText(); }

    // Negative: indeterminate.
    void setProgress (double fraction, bool indeterminate);
    void setProgressBarVisible (bool shown) { bar.setVisible (shown); }
    double getProgress() const noexcept { return progress; }
    bool isProgressBarShown() const { return bar.isVisible(); }

    juce::TextButton cancelButton{"Cancel"};

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label title, status;
    double progress = -1.0;
    juce::ProgressBar bar{progress};
};
