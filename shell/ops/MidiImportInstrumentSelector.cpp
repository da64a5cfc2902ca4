/*
 * Translates in both directions between the dialog's options and the selector's own option type:
 * the list is copied field by field on the way in, and the user's selection becomes a dialog
 * option again for the callback.
 */
#include "shell/ops/MidiImportInstrumentSelector.h"

#include "shell/InstrumentSelectorComponent.h"

namespace Virodad
{
void showInstrumentSelector (const std::vector<MidiImportDialog::InstrumentOption>& items, juce::Rectangle<int> screenArea,
                             std::function<void (const MidiImportDialog::InstrumentOption&)> onChosen)
{
    std::vector<InstrumentOptions::Option> options;
    for (const auto& item : items)
    {
        InstrumentOptions::Option o;
        o.kind = item.kind;
        o.name = item.displayName;
        o.path = item.pluginReference;
        o.id = item.builtInId;
        o.index = item.pluginIndex;
        options.push_back (std::move (o));
    }
    auto picker = std::make_unique<InstrumentSelectorComponent> (
        std::move (options), false, nullptr,
        [onChosen = std::move (onChosen)] (const InstrumentSelectorComponent::Selection& s)
        {
            // An empty callback is allowed; the selection then has no effect.
            if (onChosen)
                onChosen ({s.kind, s.name, s.path, s.id, s.index});
        },
        nullptr, juce::String(), nullptr);
    // The picker holds its own options and the moved callback, so items need not outlive this
    // call.
    InstrumentSelectorComponent::launch (std::move (picker), screenArea);
}
} // namespace Virodad
