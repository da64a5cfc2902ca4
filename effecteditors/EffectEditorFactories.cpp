/*
 * Ties effect ids to the editor panels that show them, for audio and MIDI effects alike. One
 * guarded function fills both registries and then stores a factory for each id; no panel is built
 * here, only when a stored factory is called. Two small templates turn an editor class into such a
 * factory, so a further panel needs its include and one line in the block of the matching
 * registry.
 */
#include "effecteditors/EffectEditorFactories.h"

#include "effecteditors/ArpeggiatorMidiEffect.h"
#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/RandomMidiEffect.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "effecteditors/DynamicsEditorFactories.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/FilterInternalEffect.h"
#include "effecteditors/IRInternalEffect.h"
#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/OverdriveInternalEffect.h"
#include "effecteditors/MicroShiftInternalEffect.h"
#include "effecteditors/MidiRecorderMidiEffect.h"
#include "effecteditors/MidiRouterMidiEffect.h"
#include "effecteditors/Pan2DInternalEffect.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "effecteditors/Pan3DInternalEffect.h"
#include "effecteditors/ViberInternalEffect.h"
#include "effecteditors/VinylInternalEffect.h"
#include "effecteditors/Reverb2InternalEffect.h"
#include "effecteditors/ReverbInternalEffect.h"
#include "effecteditors/TapeInternalEffect.h"
#include "effecteditors/ScratchInternalEffect.h"
#include "effecteditors/TubeInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "widgets/MidiEffectPanels.h"
#include "widgets/MidiMonitorMidiEffect.h"

namespace
{
// Editor must derive from InternalEffectComponent and be constructible without arguments. The
// lambda returns a pointer to the concrete class, and std::function converts it to the base
// pointer, handing ownership to the caller.
template <typename Editor> std::function<std::unique_ptr<InternalEffectComponent>()> audio()
{
    return [] { return std::make_unique<Editor>(); };
}

// The same for MIDI editors, which have their own base class and so need a separate function type.
template <typename Editor> std::function<std::unique_ptr<InternalMidiEffectComponent>()> midi()
{
    return [] { return std::make_unique<Editor>(); };
}
} // namespace

void registerBuiltInEffectEditors()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call made from inside the registration below would return
    // at once instead of running it twice.
    done = true;
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    auto& effects = InternalEffectRegistry::instance();
    // The string is the lookup key: "filter", for instance, is also the name FilterInternalEffect
    // passes to its own base class.
    effects.setEditorFactory ("bitcrusher", audio<BitcrusherInternalEffect>());
    effects.setEditorFactory ("filter", audio<FilterInternalEffect>());
    effects.setEditorFactory ("limiter", audio<LimiterInternalEffect>());
    effects.setEditorFactory ("overdrive", audio<OverdriveInternalEffect>());
    effects.setEditorFactory ("tube", audio<TubeInternalEffect>());
    effects.setEditorFactory ("pan2d", audio<Pan2DInternalEffect>());
    effects.setEditorFactory ("reverb", audio<ReverbInternalEffect>());
    effects.setEditorFactory ("reverb2", audio<Reverb2InternalEffect>());
    effects.setEditorFactory ("tape", audio<TapeInternalEffect>());
    effects.setEditorFactory ("microshift", audio<MicroShiftInternalEffect>());
    effects.setEditorFactory ("pan3d", audio<Pan3DInternalEffect>());
    effects.setEditorFactory ("viber", audio<ViberInternalEffect>());
    effects.setEditorFactory ("vinyl", audio<VinylInternalEffect>());
    effects.setEditorFactory ("scratch", audio<ScratchInternalEffect>());
    registerDynamicsEditors (effects);
    effects.setEditorFactory ("eqcurve", audio<EQCurveInternalEffect>());
    // A plain lambda does the same job as audio<IRInternalEffect>(): a new editor on each call.
    effects.setEditorFactory ("ir", [] { return std::make_unique<IRInternalEffect>(); });
    effects.setEditorFactory ("recorder", audio<RecorderInternalEffect>());
    // MIDI effects live in a registry of their own, so "recorder" above and "midi_recorder" below
    // are independent entries.
    auto& midiEffects = InternalMidiEffectRegistry::instance();
    midiEffects.setEditorFactory ("midi_arpeggiator", midi<ArpeggiatorMidiEffect>());
    midiEffects.setEditorFactory ("midi_pitch", midi<PitchMidiEffect>());
    midiEffects.setEditorFactory ("midi_humanizer", midi<HumanizerMidiEffect>());
    midiEffects.setEditorFactory ("midi_scale_chord", midi<ScaleChordMidiEffect>());
    midiEffects.setEditorFactory ("midi_random", midi<RandomMidiEffect>());
    midiEffects.setEditorFactory ("midi_monitor", midi<MidiMonitorMidiEffect>());
    midiEffects.setEditorFactory ("midi_velocity_curve", midi<VelocityCurveMidiEffect>());
    midiEffects.setEditorFactory ("midi_router", midi<MidiRouterMidiEffect>());
    midiEffects.setEditorFactory ("midi_recorder", midi<MidiRecorderMidiEffect>());
}
