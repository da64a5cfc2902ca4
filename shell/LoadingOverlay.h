#pragma once

#include "shell/LoadingSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Covers the whole shell while long work blocks editing (a project load's
// last phase, stem separation, the singer's runtime): a dimmed layer with a
// card holding the spinner, a title, a status line, an optional progress
// bar and an optional "Cancel" button that runs `onCancel`. It takes every
// click meant for what lies under it. Message thread; the owner keeps it
// and hides it between uses.
class LoadingOverlay : public juce::Component
{
public:
    static constexpr int cardWidth = 380, cardHeight = 130, cardHeightWithCancel = 172;

    LoadingOverlay();
    ~LoadingOverlay() override;

    void setTexts (const juce::String& titleText, const juce::String& statusText);
    void setTitle (const juce::String& text) { title.setText (text, juce::dontSendNotification); }
    void setStatus (const juce::String& text) { status.setText (text, juce::dontSendNotification); }
    juce::String getTitleText() const { return title.getText(); }
    juce::String getStatusText() const { return status.getText(); }

    // Negative: indeterminate.
    void setProgress (double fraction, bool indeterminate);
    void setProgressBarVisible (bool shown);
    double getProgress() const noexcept { return progress; }
    bool isProgressBarShown() const { return barWanted; }
    // The bar itself is visible (and so runs its framework timer) only while
    // the overlay is; for tests.
    bool isBarLive() const { return bar.isVisible(); }
    bool hasNoProgress() const noexcept { return noProgress; }

    juce::TextButton cancelButton{"Cancel"};
    std::function<void()> onCancel;

    juce::Rectangle<int> getCardBounds() const;
    const LoadingSpinner& getSpinner() const noexcept { return spinner; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    LoadingSpinner spinner;
    juce::Label title, status;
    double progress = 0.0;
    bool noProgress = true;
    juce::ProgressBar bar{progress};
    bool barWanted = false;
};
