/*
 * Applies edits to a note clip's generator: storing new settings, recomputing the notes, and
 * dropping the generator while its notes stay. The first two work on a copy of the addressed clip,
 * have regenerateGeneratedContent rewrite the notes there, and only then spread the result over
 * the alias group with shareGeneratedClip. The notes are therefore computed once, and every member
 * of the group receives the same ones.
 */
#include "Common/PatternGenerators.h"
#include "store/Action.h"
#include "store/reducer/ClipDataCaseList.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/GeneratedClips.h"
#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
namespace
{
// Unscoped, so the values compare directly with the number kept in generatorType. The regeneration
// in ProjectSettingsCases.cpp tests for 0 and 2 as plain numbers, so these values must not be
// renumbered.
enum GeneratorType
{
    noGenerator = 0,
    drummer = 1,
    bassist = 2
};

const ContentState* findNoteClip (const AppState& state, juce::int64 contentId)
{
    const auto* clip = state.findContent (contentId);
    return clip != nullptr && clip->type == ContentState::Type::Notes ? clip : nullptr;
}

enum class GeneratorKind
{
    shared,
    kept
};

// Every member of the group takes the generated clip's settings, notes and
// length (and, when shared, its generator type and mode); each keeps its own
// offset within that length.
AppState shareGeneratedClip (const AppState& state, juce::int64 contentId, const ContentState& generated,
                             GeneratorKind kind)
{
    return editAliasGroup (state, contentId,
                           [&] (ContentState& content)
                           {
                               if (kind == GeneratorKind::shared)
                               {
                                   content.generatorType = generated.generatorType;
                                   content.generatorMode = generated.generatorMode;
                               }

                               content.generatorState = generated.generatorState;
                               content.notesData = generated.notesData;
                               content.lengthBeats = generated.lengthBeats;
                               // Clamped against the new length, not the member's old one: an
                               // offset of 6 becomes 4 when the shared length is 4.
                               content.contentStartOffset =
                                   clampToRange (content.contentStartOffset, 0.0, generated.lengthBeats);
                           });
}
} // namespace

AppState reduceSetContentGeneratorConfig (const AppState& state, const SetContentGeneratorConfigAction& action)
{
    const auto* clip = findNoteClip (state, action.contentId);

    if (clip == nullptr)
        return state;

    auto configured = *clip;
    configured.generatorType = action.generatorType;
    configured.generatorMode = action.generatorMode;
    configured.generatorState = action.generatorState;

    // A clip that follows the project is kept in step with its settings at once.
    const bool regenerate = action.regenerateNow || action.generatorMode == 0;

    switch (action.generatorType)
    {
    case drummer:
    case bassist:
        // Normalised even when no notes are recomputed, so the stored settings have the same form
        // either way.
        configured.generatorState = action.generatorType == drummer
                                        ? Virodad::Generators::normaliseDrummerState (action.generatorState)
                                        : Virodad::Generators::normaliseBassistState (action.generatorState);

        // This action leaves the project part alone, so the old state serves both as the
        // surroundings and as the project.
        if (regenerate)
            regenerateGeneratedContent (configured, action.contentId, state, state.project);
        break;

    case noGenerator:
        // Only the settings go; the notes made so far stay in the clip.
        configured.generatorState = juce::var();
        break;

    default:
        // An unknown type is stored with its settings as they came, and no notes are computed for
        // it.
        break;
    }

    return shareGeneratedClip (state, action.contentId, configured, GeneratorKind::shared);
}

AppState reduceRegenerateGeneratedContent (const AppState& state, const RegenerateGeneratedContentAction& action)
{
    const auto* clip = findNoteClip (state, action.contentId);

    if (clip == nullptr || clip->generatorType == noGenerator)
        return state;

    auto regenerated = *clip;
    regenerateGeneratedContent (regenerated, action.contentId, state, state.project);
    // Type and mode did not change here, so the members keep their own.
    return shareGeneratedClip (state, action.contentId, regenerated, GeneratorKind::kept);
}

AppState reduceConvertGeneratedContentToManual (const AppState& state,
                                                const ConvertGeneratedContentToManualAction& action)
{
    // The notes stay; the clip stops following its generator for good.
    return editAliasGroup (state, action.contentId,
                           [] (ContentState& content)
                           {
                               // Mode 0 alone would mean following the project; it is type 0 that
                               // keeps the clip out of later regeneration.
                               content.generatorType = noGenerator;
                               content.generatorMode = 0;
                               content.generatorState = juce::var();
                           });
}
} // namespace VirodadStore
