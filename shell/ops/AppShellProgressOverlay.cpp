// The one progress overlay over the whole shell that the stem separation and
// the local singing runtime show: title, detail, bar and a Cancel button
// whose action belongs to whoever showed it last.

#include "shell/AppShell.h"

void AppShell::showProgressOverlay (const juce::String& title, const juce::String& text, double progress,
                                    std::function<void()> onCancel, bool cancelShown, bool cancelEnabled)
{
    if (progressOverlay == nullptr)
    {
        progressOverlay = std::make_unique<LoadingOverlay>();
        addChildComponent (*progressOverlay, -1);
    }
    progressOverlay->setTitle (title);
    progressOverlay->setStatus (text);
    progressOverlay->setProgress (progress < 0.0 ? -1.0 : juce::jmin (1.0, progress), progress < 0.0);
    progressOverlay->setProgressBarVisible (true);
    progressOverlay->cancelButton.onClick = std::move (onCancel);
    progressOverlay->cancelButton.setVisible (cancelShown);
    progressOverlay->cancelButton.setEnabled (cancelEnabled);
    progressOverlay->setBounds (getLocalBounds());
    progressOverlay->setVisible (true);
    progressOverlay->toFront (false);
    progressOverlay->repaint();
}

void AppShell::hideLoadingOverlay()
{
    if (progressOverlay == nullptr)
        return;
    progressOverlay->setVisible (false);
    progressOverlay->cancelButton.onClick = nullptr;
    progressOverlay->cancelButton.setButtonText ("Cancel");
}
