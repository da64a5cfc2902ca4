#pragma once

#include "widgets/MappedKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

// The mapped knobs under one panel, in tree order (children in order, depth
// first), found once and found again only after a component is added to,
// removed from or deleted anywhere under the panel, so a refresh that shows
// live values touches the knobs alone instead of casting its way through the
// whole tree. Listens to every component under the root for that. Message
// thread only.
class MappedKnobIndex : private juce::ComponentListener
{
public:
    MappedKnobIndex() = default;
    ~MappedKnobIndex() override;
    MappedKnobIndex (const MappedKnobIndex&) = delete;
    MappedKnobIndex& operator= (const MappedKnobIndex&) = delete;

    // A new panel (or none); the next read finds its knobs.
    void setRoot (juce::Component* newRoot);
    juce::Component* getRoot() const noexcept { return root; }

    // Every mapped knob under the root, also those without a parameter id.
    const std::vector<MappedKnob*>& knobs();
    // Every knob that has a parameter id, in order.
    template <typename Fn> void forEachParameterKnob (Fn&& fn);
    // A hash over each knob's identity and parameter id, in order: it moves
    // when a knob comes, goes or is given another id.
    std::uint64_t signature();

    // How often the tree was walked (for tests).
    int getWalkCount() const noexcept { return walks; }
    // Moves whenever a component comes or goes under the root (seen once the
    // tree was read since the change before).
    std::uint64_t getTreeChangeCount() const noexcept { return treeChanges; }

private:
    void componentChildrenChanged (juce::Component&) override
    {
        stale = true;
        ++treeChanges;
    }
    void componentBeingDeleted (juce::Component&) override;
    void unwatchAll();
    void walk (juce::Component& c);
    void refresh();

    juce::Component* root = nullptr;
    std::vector<juce::Component*> watched;
    std::vector<MappedKnob*> found;
    // Each knob's id when the signature was last made; an id set since is
    // seen by comparing (unchanged strings share their text, so that is one
    // pointer test each).
    std::vector<juce::String> ids;
    std::uint64_t cachedSignature = 0;
    std::uint64_t treeChanges = 0;
    bool stale = true;
    int walks = 0;
};

template <typename Fn> void MappedKnobIndex::forEachParameterKnob (Fn&& fn)
{
    for (auto* knob : knobs())
        if (knob->parameterId.isNotEmpty())
            fn (*knob);
}
