// Only header members of the processors are used here (virtual calls and
// public tables), so the widget kit does not link the effect or instrument
// layers.

#include "widgets/MappedKnobSync.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "widgets/MappedKnob.h"
#include "widgets/MappedKnobIndex.h"

namespace Virodad
{
namespace
{
// Tree form of the visit: it walks the components under root on each call. Together with the
// overload below it lets one template body serve both callers, chosen by the type of the first
// argument.
template <typename Fn> void forEachParameterKnobOf (juce::Component& root, Fn&& fn)
{
    MappedKnob::forEachParameterKnob (root, fn);
}

// Index form: the panel's knob index hands out the knobs, so fn must not assume anything about
// where they sit in the tree.
template <typename Fn> void forEachParameterKnobOf (MappedKnobIndex& index, Fn&& fn)
{
    index.forEachParameterKnob (fn);
}

// An effect's parameter index by id, or -1.
int indexOf (const std::vector<ModulatableParameter>& table, const juce::String& id)
{
    // The search stops at maxModulatableParameters even when the table is longer, so an index
    // returned from here stays below that bound when it is used on modulationValues. An entry past
    // it counts as not listed.
    const int n = std::min ((int)table.size(), maxModulatableParameters);
    for (int i = 0; i < n; ++i)
        if (table[(size_t)i].id == id)
            return i;
    return -1;
}

// Knobs is a tree's root or a panel's knob index: anything that visits each
// knob with a parameter id.
template <typename Knobs, typename Effect> void syncFromEffectTable (Knobs& knobs, Effect* processor)
{
    forEachParameterKnobOf (
        knobs,
        [processor] (MappedKnob& knob)
        {
            // A knob no modulation reaches (the slot's own mix and pan) keeps
            // the marker its owner gives it.
            if (knob.notModulatable)
                return;
            // The scale learned earlier is kept; only the ghost goes away, so a processor that
            // comes back needs no second lookup.
            if (processor == nullptr)
            {
                knob.showParameterDisplayValue (-1.0f);
                return;
            }
            const auto& table = processor->getModulatableParameters();
            const int index = indexOf (table, knob.parameterId);
            // The index is searched on each call because the value needs it, but the scale is
            // taken only once. An id the table lacks leaves parameterInfoCached false, so it can
            // still be learned from a later table.
            if (!knob.parameterInfoCached && index >= 0)
            {
                knob.parameterScaleKind = table[(size_t)index].flags == ModulatableParameter::logarithmic ? 1 : 0;
                knob.parameterInfoCached = true;
            }
            // One index serves both the table and modulationValues, so the two must keep the same
            // order.
            knob.showParameterDisplayValue (index >= 0 ? processor->modulationValues.load ((size_t)index) : -1.0f);
        });
}
} // namespace

// Works by id rather than by table index, and unlike the effect version it does not skip knobs
// marked notModulatable.
void syncMappedKnobsFromProcessor (juce::Component& root, InternalInstrumentProcessor* processor)
{
    MappedKnob::forEachParameterKnob (root,
                                      [processor] (MappedKnob& knob)
                                      {
                                          if (processor == nullptr)
                                          {
                                              knob.showParameterDisplayValue (-1.0f);
                                              return;
                                          }
                                          if (!knob.parameterInfoCached)
                                          {
                                              // Runs only until the id is found once. A knob whose
                                              // id is not among the targets repeats this search on
                                              // each sync.
                                              for (const auto& target : processor->getModulationTargets())
                                                  if (target.id == knob.parameterId)
                                                  {
                                                      // Only mapping 1 gives scale kind 1; every other
                                                      // mapping falls back to 0.
                                                      knob.parameterScaleKind = target.mapping == 1 ? 1 : 0;
                                                      knob.parameterInfoCached = true;
                                                      break;
                                                  }
                                          }
                                          knob.showParameterDisplayValue (
                                              processor->getModulationValue (knob.parameterId));
                                      });
}

void syncMappedKnobsFromEffect (juce::Component& root, InternalEffectProcessor* processor)
{
    syncFromEffectTable (root, processor);
}

void syncMappedKnobsFromMidiEffect (juce::Component& root, InternalMidiEffectProcessor* processor)
{
    syncFromEffectTable (root, processor);
}

void syncMappedKnobsFromEffect (MappedKnobIndex& knobs, InternalEffectProcessor* processor)
{
    syncFromEffectTable (knobs, processor);
}

void syncMappedKnobsFromMidiEffect (MappedKnobIndex& knobs, InternalMidiEffectProcessor* processor)
{
    syncFromEffectTable (knobs, processor);
}
} // namespace Virodad

void MappedKnob::showProcessorModulation (juce::Component& root, InternalEffectProcessor* processor)
{
    Virodad::syncMappedKnobsFromEffect (root, processor);
}

void MappedKnob::showMidiProcessorModulation (juce::Component& root, InternalMidiEffectProcessor* processor)
{
    Virodad::syncMappedKnobsFromMidiEffect (root, processor);
}

namespace Virodad
{
// Recurses through the children, so root itself is not tested. A knob's own children are visited
// too, whether or not the knob was bound.
void bindKnobsToModulationTargets (juce::Component& root, const InternalInstrumentProcessor* instrument)
{
    // Without an instrument nothing is touched, and earlier bindings stay.
    if (instrument == nullptr)
        return;
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<MappedKnob*> (child); knob != nullptr && knob->modulationTargetId.isNotEmpty())
            if (const auto* target = instrument->findModulationTargetEntry (knob->modulationTargetId))
            {
                // The mapping is copied whole here, not reduced to 0 or 1 as in the sync above.
                // The bound mark is only ever set, so a later call with another instrument does
                // not clear it.
                knob->modulationDisplayKind = target->mapping;
                knob->boundToModulationTarget = true;
            }
        bindKnobsToModulationTargets (*child, instrument);
    }
}
} // namespace Virodad
