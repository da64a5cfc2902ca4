/*
 * Passes a slot's mute down a panel's component tree and keeps one shared table of panel
 * factories, looked up by instrument id.
 */
#include "widgets/InstrumentPanelBase.h"

#include "widgets/SectionSwitches.h"

namespace Virodad
{
namespace
{
void passMuted (juce::Component& parent, bool muted)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* display = dynamic_cast<MutedVisualizerComponent*> (child))
            display->setSlotOff (muted);
        // Recurses below displays too, so one nested in another is reached.
        passMuted (*child, muted);
    }
}
} // namespace

void InstrumentPanelBase::setMuted (bool shouldBeMuted)
{
    if (muted == shouldBeMuted)
        return;
    muted = shouldBeMuted;
    passMuted (*this, muted);
    onMutedChanged (muted);
    repaint();
}

InstrumentPanelRegistry& InstrumentPanelRegistry::instance()
{
    static InstrumentPanelRegistry registry;
    return registry;
}

void InstrumentPanelRegistry::add (Entry entry)
{
    for (auto& e : entries)
        if (e.id == entry.id)
        {
            e = std::move (entry);
            return;
        }
    entries.push_back (std::move (entry));
}

// The pointer goes into the vector: a later add may move or overwrite the entry, so use it at once
// and do not keep it.
const InstrumentPanelRegistry::Entry* InstrumentPanelRegistry::find (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}
} // namespace Virodad
