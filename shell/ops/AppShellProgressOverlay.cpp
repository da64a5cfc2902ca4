// The one progress overlay over the whole shell that the stem separation and
// the local singing runtime show: title, detail, bar and a Cancel button
// whose action belongs to whoever showed it last.

#include "shell/AppShell.h"
#include "shell/LoadingOverlay.h"
#include "rack/RackTabComponent.h"

void AppShell::showLoadingOverlay (const juce::String& title, const juce::String& status, double progress,
                                   bool showCancel, bool cancelEnabled, std::function<void()> onCancel)
{
    if (progressOverlay == nullptr)
    {
        progressOverlay = std::make_unique<LoadingOverlay>();
        addChildComponent (*progressOverlay, -1);
    }
    auto& overlay = *progressOverlay;
    overlay.onCancel = std::move (onCancel);
    overlay.setBounds (getLocalBounds());
    overlay.setTexts (title, status);
    overlay.cancelButton.setButtonText ("Cancel");
    overlay.cancelButton.setVisible (showCancel);
    overlay.cancelButton.setEnabled (cancelEnabled);
    if (!overlay.isVisible())
    {
        // A fresh showing starts without a bar; a repeated one only updates it, so it never flickers out.
        overlay.setProgress (0.0, true);
        overlay.setProgressBarVisible (false);
        overlay.setVisible (true);
        overlay.toFront (false);
    }
    overlay.setProgress (juce::jmin (1.0, progress), progress < 0.0);
    overlay.setProgressBarVisible (progress >= 0.0);
    overlay.resized();
    overlay.repaint();
}

void AppShell::hideLoadingOverlay()
{
    if (progressOverlay == nullptr)
        return;
    progressOverlay->onCancel = nullptr;
    progressOverlay->cancelButton.setEnabled (true);
    progressOverlay->cancelButton.setVisible (false);
    progressOverlay->cancelButton.setButtonText ("Cancel");
    progressOverlay->resized();
    progressOverlay->repaint();
    progressOverlay->setVisible (false);
}
