/*
 * Builds an editor panel from a family row through the effect registries and wraps it so that
 * tests can treat audio and MIDI editors alike. make hooks the panel's onStateChanged to count and
 * keep published states, and the Made methods then forward to whichever of the two editor classes
 * the slot turns out to be.
 */
#include "EditorTestSupport.h"

namespace EditorTest
{
std::unique_ptr<Made> make (const EditorFamily::Row& row)
{
    registerBuiltInEffectEditors();
    auto m = std::make_unique<Made>();
    // The callbacks capture this plain pointer. It stays valid when the unique_ptr is handed to
    // the caller, because the Made object itself does not move.
    auto* raw = m.get();
    if (row.midi)
    {
        const auto* e = InternalMidiEffectRegistry::instance().findByTypeId (row.typeId);
        if (e == nullptr || !e->editorFactory)
            return nullptr;
        auto p = e->editorFactory();
        auto* midi = p.get();
        if (midi == nullptr || midi->getEditorControls() == nullptr)
            return nullptr;
        midi->onStateChanged = [raw] (const juce::var& v) {
            ++raw->published;
            raw->last = v;
        };
        m->slot = midi;
        m->controls = midi->getEditorControls();
        // Other MIDI editors leave the visualizer null, so tests must check it before use.
        if (auto* own = dynamic_cast<MidiEditorPanel*> (midi))
            m->visualizer = own->getVisualizer();
        // slot, controls and visualizer do not own anything; they are good only as long as panel
        // lives.
        m->panel = std::move (p);
    }
    else
    {
        const auto* e = InternalEffectRegistry::instance().findByTypeId (row.typeId);
        if (e == nullptr || !e->editorFactory)
            return nullptr;
        auto p = e->editorFactory();
        // The cast also yields null when the factory returned nothing, so one check covers both
        // cases.
        auto* audio = dynamic_cast<AudioEditorPanel*> (p.get());
        if (audio == nullptr)
            return nullptr;
        audio->onStateChanged = [raw] (const juce::var& v) {
            ++raw->published;
            raw->last = v;
        };
        m->slot = audio;
        m->controls = &audio->getControls();
        m->visualizer = audio->getVisualizer();
        m->panel = std::move (p);
    }
    m->panel->setBounds (0, 0, m->slot->getPanelWidth(), 200);
    return m;
}

void Made::setState (const juce::var& v)
{
    if (auto* a = dynamic_cast<AudioEditorPanel*> (slot))
        a->setState (v);
    else if (auto* m = dynamic_cast<InternalMidiEffectComponent*> (slot))
        m->setState (v);
}

juce::var Made::getState() const
{
    if (auto* a = dynamic_cast<AudioEditorPanel*> (slot))
        return a->getState();
    // Unlike setState, the getters dereference the cast unchecked, so slot must have been filled
    // by make.
    return dynamic_cast<InternalMidiEffectComponent*> (slot)->getState();
}

juce::var Made::getDefaultState() const
{
    if (auto* a = dynamic_cast<AudioEditorPanel*> (slot))
        return a->getDefaultState();
    return dynamic_cast<InternalMidiEffectComponent*> (slot)->getDefaultState();
}

void Made::setMuted (bool muted)
{
    if (auto* a = dynamic_cast<AudioEditorPanel*> (slot))
        a->setMuted (muted);
    else if (auto* m = dynamic_cast<InternalMidiEffectComponent*> (slot))
        m->setBypassed (muted);
}

std::vector<const EditorFamily::Row*> rowsWithPanels()
{
    std::vector<const EditorFamily::Row*> out;
    for (const auto& r : EditorFamily::rows())
        if (make (r) != nullptr)
            out.push_back (&r);
    return out;
}

juce::String rowName (const EditorFamily::Row& row) { return row.editorClass; }
} // namespace EditorTest
