/*
 * Makes the device and its panel for one picture, looked up by type id in the registries, and
 * hands both over in a single target. The three factories share a pattern: create, bind or give
 * the default state, then read the width and move the panel in last. An early return therefore
 * leaves the panel null and the width 0, which the caller reads as a failure. Instruments and
 * audio effects are bound to a live processor; MIDI effects are shown with their editor alone.
 */
#include "app/ManualShotTargets.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/PresetBar.h"

namespace Virodad
{
ShotTarget createInstrumentPanelForShot (const juce::String& typeId)
{
    ShotTarget target;
    target.instrument = InternalInstrumentRegistry::instance().create (typeId);
    if (target.instrument == nullptr)
        return target;
    const auto* entry = InstrumentPanelRegistry::instance().find (typeId);
    if (entry == nullptr || !entry->make)
        return target;

    auto* sfz = dynamic_cast<SfzInstrumentProcessor*> (target.instrument.get());
    // Read before a sound is loaded or the panel bound, so it describes the instrument as it was
    // created.
    const bool fresh = sfz != nullptr && sfz->isStateDefault();
    if (sfz != nullptr)
        if (const auto name = sfz->getCurrentSfzName(); name.isNotEmpty())
            sfz->loadSfzByName (name);

    auto panel = entry->make();
    panel->bindProcessor (target.instrument.get());
    // A panel of another engine class does not take this instrument.
    if (panel->getBoundProcessor() != target.instrument.get())
        return target;
    panel->setTrackColour (ThemePalette::instance().accent.primary);
    panel->refreshFromEngine();
    if (sfz != nullptr)
    {
        // "Init" is chosen only if the instrument began in its default state, so a state it
        // already carried is not replaced.
        if (auto* bar = panel->getPresetBar(); bar != nullptr && fresh)
            bar->selectPresetByName ("Init");
    }
    else
        panel->onMadeForNewInstrument(); // a just-made instrument starts from "Init", as in the rack

    // Sample-based instruments get at least 280 pixels, whatever narrower width their entry names.
    target.width = sfz != nullptr ? juce::jmax (280, entry->width) : entry->width;
    target.panel = std::move (panel);
    return target;
}

ShotTarget createEffectPanelForShot (const juce::String& typeId)
{
    ShotTarget target;
    const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
    if (entry == nullptr || !entry->editorFactory)
        return target;
    auto editor = entry->editorFactory();
    if (editor == nullptr)
        return target;
    if (entry->processorFactory)
        target.processor = entry->processorFactory();

    editor->setCollapsed (false);
    editor->setAccentColour (ThemePalette::instance().accent.primary);
    // A void value means the editor offers no defaults, and both sides then keep what they were
    // built with. Otherwise editor and processor get the same state, so the controls shown match
    // the sound behind them.
    if (const auto defaults = editor->getDefaultState(); !defaults.isVoid())
    {
        editor->setState (defaults);
        if (target.processor != nullptr)
            target.processor->setState (defaults);
    }
    // Bound as the rack binds a slot's editor: panels that follow live
    // readings (meters, scopes, spectra) read this processor.
    if (target.processor != nullptr)
        editor->setBoundProcessor (target.processor.get());
    // The width is read first, because the move on the next line empties the editor pointer.
    target.width = editor->getPanelWidth();
    target.panel = std::move (editor);
    return target;
}

ShotTarget createMidiEffectPanelForShot (const juce::String& typeId)
{
    ShotTarget target;
    const auto* entry = InternalMidiEffectRegistry::instance().findByTypeId (typeId);
    if (entry == nullptr || !entry->editorFactory)
        return target;
    auto editor = entry->editorFactory();
    if (editor == nullptr)
        return target;
    editor->setCollapsed (false);
    // The accent is a plain field here, so the repaint has to be asked for by hand.
    if (const auto accent = ThemePalette::instance().accent.primary; editor->accentColour != accent)
    {
        editor->accentColour = accent;
        editor->repaint();
    }
    if (const auto defaults = editor->getDefaultState(); !defaults.isVoid())
        editor->setState (defaults);
    target.width = editor->getPanelWidth();
    target.panel = std::move (editor);
    return target;
}
} // namespace Virodad
