/*
 * Keeps a flat list of the knobs under a root and a hash of them, both rebuilt lazily. Listener
 * callbacks only mark the list stale; the next knobs() or signature() call then walks the tree
 * again.
 */
#include "widgets/MappedKnobIndex.h"

#include <algorithm>
#include <functional>

namespace
{
// Mixes in the shifted old seed, so the same hashes folded in another order give another result.
void fold (std::uint64_t& seed, std::uint64_t h) noexcept
{
    seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
} // namespace

MappedKnobIndex::~MappedKnobIndex()
{
    unwatchAll();
}

void MappedKnobIndex::setRoot (juce::Component* newRoot)
{
    unwatchAll();
    root = newRoot;
    ++treeChanges;
    found.clear();
    ids.clear();
    stale = true;
}

void MappedKnobIndex::componentBeingDeleted (juce::Component& c)
{
    // A deleted component no longer needs (nor allows) unwatching.
    watched.erase (std::remove (watched.begin(), watched.end(), &c), watched.end());
    if (&c == root)
        root = nullptr;
    // found may still hold the dying knob's pointer; the stale mark makes the next read rebuild it
    // first.
    stale = true;
    ++treeChanges;
}

void MappedKnobIndex::unwatchAll()
{
    for (auto* c : watched)
        c->removeComponentListener (this);
    watched.clear();
}

void MappedKnobIndex::walk (juce::Component& c)
{
    // Plain containers are watched too, as a knob can later be added to one.
    c.addComponentListener (this);
    watched.push_back (&c);
    if (auto* knob = dynamic_cast<MappedKnob*> (&c))
        found.push_back (knob);
    for (auto* child : c.getChildren())
        walk (*child);
}

void MappedKnobIndex::refresh()
{
    if (!stale)
        return;
    unwatchAll();
    found.clear();
    // Without this, a new knob with its predecessor's id would pass the comparison in signature().
    ids.clear();
    if (root != nullptr)
    {
        walk (*root);
        ++walks;
    }
    stale = false;
}

const std::vector<MappedKnob*>& MappedKnobIndex::knobs()
{
    refresh();
    return found;
}

std::uint64_t MappedKnobIndex::signature()
{
    refresh();
    // Equal sizes keep ids[i] in range below.
    bool same = ids.size() == found.size();
    for (size_t i = 0; same && i < found.size(); ++i)
        same = found[i]->parameterId == ids[i];
    if (same)
        return cachedSignature;

    ids.clear();
    std::uint64_t seed = 0;
    for (auto* knob : found)
    {
        fold (seed, (std::uint64_t) std::hash<const void*>{}(knob));
        fold (seed, (std::uint64_t) knob->parameterId.hashCode64());
        ids.push_back (knob->parameterId);
    }
    cachedSignature = seed;
    return seed;
}
