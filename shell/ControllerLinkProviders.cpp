// What the mapped controls ask the shell for: their stored links in the
// project, the saving of edited links, and the MIDI input names the link
// editor offers.

#include "shell/AppShell.h"

#include "widgets/KnobValueText.h"
#include "widgets/StoreLinkProviders.h"
#include "shell/MidiController.h"

juce::StringArray AppShell::midiInputNamesForLinks() const
{
    juce::StringArray names{"Any Input"};
    const auto devices = midiController != nullptr ? midiController->availableInputs()
                                                   : juce::MidiInput::getAvailableDevices();
    for (const auto& device : devices)
        if (device.name.isNotEmpty())
            names.addIfNotAlreadyThere (device.name);
    if (midiController != nullptr)
    {
        const auto open = midiController->snapshotMidiInputEntries();
        if (!open.empty() && open.front().name.isNotEmpty())
            names.addIfNotAlreadyThere (open.front().name);
    }
    return names;
}

void AppShell::installControlProviders()
{
    MappedControlHelpers::installStoreLinkProviders (store);
    MappedControlHelpers::midiInputNamesProvider() = [safe = juce::WeakReference<AppShell> (this)]
    { return safe != nullptr ? safe->midiInputNamesForLinks() : juce::StringArray{"Any Input"}; };
    // A knob's name and value, held in the status line for three seconds.
    MappedControlHelpers::showValueReadout() =
        [safe = juce::WeakReference<AppShell> (this)] (juce::Component& control, const juce::String& name)
    {
        auto* slider = dynamic_cast<juce::Slider*> (&control);
        if (safe == nullptr || slider == nullptr)
            return;
        if (const auto text = Virodad::valueReadoutText (*slider, name); text.isNotEmpty())
            safe->showStatus (text, 3000);
    };
}

// Before the store goes: no control may load or save links through it then.
void AppShell::uninstallControlProviders()
{
    MappedControlHelpers::uninstallStoreLinkProviders();
    MappedControlHelpers::midiInputNamesProvider() = nullptr;
    MappedControlHelpers::showValueReadout() = nullptr;
}
