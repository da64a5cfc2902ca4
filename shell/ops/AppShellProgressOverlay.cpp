// The one progress overlay over the whole shell that the stem separation and
// the local singing runtime show: title, detail, bar and a Cancel button
// whose action belongs to whoever showed it last.

#include "shell/AppShell.h"
#include "shell/state/StemsSingerState.h"
#include "shell/LoadingOverlay.h"
#include "rack/RackTabComponent.h"

void AppShell::showLoadingOverlay (const juce::String& title, const juce::String& status, double progress,
                                   bool showCancel, bool cancelEnabled, std::function<void()> onCancel)
{
    if (stemsSinger->progressOverlay == nullptr)
    {
        stemsSinger->progressOverlay = std::make_unique<LoadingOverlay>();
        addChildComponent (*stemsSinger->progressOverlay, -1);
    }
    auto& overlay = *stemsSinger->progressOverlay;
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
    if (stemsSinger->progressOverlay == nullptr)
        return;
    stemsSinger->progressOverlay->onCancel = nullptr;
    stemsSinger->progressOverlay->cancelButton.setEnabled (true);
    stemsSinger->progressOverlay->cancelButton.setVisible (false);
    stemsSinger->progressOverlay->cancelButton.setButtonText ("Cancel");
    stemsSinger->progressOverlay->resized();
    stemsSinger->progressOverlay->repaint();
    stemsSinger->progressOverlay->setVisible (false);
}

LoadingOverlay* AppShell::getProgressOverlay() const noexcept { return stemsSinger->progressOverlay.get(); }
