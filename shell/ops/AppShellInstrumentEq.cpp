// The built-in instrument's five-band EQ pop-up: opened for the selected
// track's master EQ or one output group's; every edit is handed to the
// instrument and its new state recorded in the store as a mergeable step.

#include "shell/AppShell.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "widgets/InstrumentEQPopup.h"
#include "rack/RackTabComponent.h"

// The instrument EQ popup's own steps, which only this file calls.
namespace
{
struct InstrumentEqTag;
}
template <>
struct AppShell::Steps<InstrumentEqTag>
{
    static void showInstrumentEqPopupFor (AppShell& shell, int element, juce::Rectangle<int> screenArea);
};

namespace
{
InternalInstrumentProcessor* builtInInstrumentOf (HostAudioProcessor& engine, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= 128)
        return nullptr;
    auto* track = engine.getTrack (trackIndex);
    return track != nullptr ? track->builtInInstrument : nullptr;
}

// Kinds other than high-pass and low-pass are shown as peaks.
InstrumentEQPopup::Bands toPopupBands (const InstrumentEqSettings& settings)
{
    InstrumentEQPopup::Bands bands;
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto& b = settings.bands[i];
        bands[i] = {b.type == 0 || b.type == 2 ? b.type : 1, b.frequency, b.gain, b.q};
    }
    return bands;
}

InstrumentEqSettings toSettings (const InstrumentEQPopup::Bands& bands)
{
    InstrumentEqSettings settings;
    for (size_t i = 0; i < bands.size(); ++i)
        settings.bands[i] = {bands[i].kind, bands[i].frequency, bands[i].gain, bands[i].q};
    return settings;
}

bool readEq (InternalInstrumentProcessor& instrument, int element, InstrumentEqSettings& out)
{
    return element < 0 ? instrument.getMasterEq (out) : instrument.getGroupEq (element, out);
}

bool writeEq (InternalInstrumentProcessor& instrument, int element, const InstrumentEqSettings& settings)
{
    return element < 0 ? instrument.setMasterEq (settings) : instrument.setGroupEq (element, settings);
}
} // namespace

// The EQ pop-up of the selected track's built-in instrument (shell/ops/AppShellInstrumentEq.cpp):
// its master EQ, or one output group's; each edit goes to the instrument and the store.
// An empty anchor opens at the rack's instrument panel, else over the shell.
void AppShell::showInternalInstrumentEQPopup (juce::Rectangle<int> screenArea) { Steps<InstrumentEqTag>::showInstrumentEqPopupFor (*this, -1, screenArea); }

void AppShell::showInternalInstrumentElementEQPopup (int element, juce::Rectangle<int> screenArea)
{
    Steps<InstrumentEqTag>::showInstrumentEqPopupFor (*this, juce::jmax (0, element), screenArea);
}

void AppShell::Steps<InstrumentEqTag>::showInstrumentEqPopupFor (AppShell& shell, int element, juce::Rectangle<int> screenArea)
{
    auto* instrument = builtInInstrumentOf (shell.engine, shell.currentTrackIndex);
    if (instrument == nullptr)
        return;
    InstrumentEqSettings current;
    for (auto& band : current.bands)
        band = {1, 1000.0f, 0.0f, 0.707f};
    if (!readEq (*instrument, element, current))
        return;

    auto popup = std::make_unique<InstrumentEQPopup>();
    popup->setBands (toPopupBands (current));
    popup->onChange = [safe = juce::WeakReference<AppShell> (&shell),
                       weak = juce::WeakReference<InstrumentEQPopup> (popup.get()), element]
    {
        if (safe == nullptr || weak == nullptr)
            return;
        // The selection may have moved on: the edit goes to what is selected now, if it can take it.
        const int track = safe->currentTrackIndex;
        auto* target = builtInInstrumentOf (safe->engine, track);
        if (target == nullptr || !writeEq (*target, element, toSettings (weak->getBands())))
            return;
        safe->store.dispatch (VirodadStore::SetInternalInstrumentStateAction{
            track, target->getState(), VirodadStore::makeActionUndoInfo ("Update internal instrument", true, true)});
    };

    auto anchor = screenArea;
    if (anchor.getWidth() <= 0 || anchor.getHeight() <= 0)
    {
        anchor = shell.getScreenBounds();
        // A hidden panel's place is no anchor: the shell's bounds serve then.
        if (auto* panel = shell.rackState->rackTab->findInstrumentPanel(); panel != nullptr && panel->isShowing())
            anchor = panel->getScreenBounds();
    }
    shell.rackState->shownEqPopup = popup.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), anchor, nullptr);
    box.setLookAndFeel (&InstrumentEQPopup::getCallOutLookAndFeel());
}
