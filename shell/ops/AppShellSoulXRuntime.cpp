// The shell's side of the local singing runtime: the controller it owns and
// the resources folder the singer's dictionary look-up searches.

#include "shell/AppShell.h"

#include "ml/singer/SingerPhonemes.h"
#include "shell/ResourcesDirectory.h"

void AppShell::createSoulXRuntime()
{
    Virodad::setSingerResourcesLocator ([] { return Virodad::findResourcesDirectory(); });

    // Every callable holds a weak reference: once the shell is gone it does
    // nothing (or answers "shutting down").
    juce::WeakReference<AppShell> weak (this);
    Virodad::SoulXLocalRuntimeController::Callbacks cb;
    cb.pythonExecutable = [weak] { return weak != nullptr ? weak->findPythonExecutable() : juce::File(); };
    cb.setStatusText = [weak] (const juce::String& text) {
        if (weak != nullptr)
            weak->showStatus (text);
    };
    cb.isShuttingDown = [weak] { return weak == nullptr || weak->shuttingDown; };
    soulXRuntime = std::make_unique<Virodad::SoulXLocalRuntimeController> (std::move (cb));
}
