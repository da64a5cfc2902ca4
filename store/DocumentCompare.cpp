/*
 * Compares application states by their document content, for two questions: whether the main parts
 * differ, clip selection included, and whether a state still matches a saved one, clip selection
 * ignored. Both hand the clip maps to contentMapsEqual, and only the second looks at the title,
 * author and other descriptive fields.
 */
#include "store/UndoHistory.h"

namespace VirodadStore
{
namespace
{
bool contentMapsEqual (const ContentMap& a, const ContentMap& b, bool ignoreSelection)
{
    if (a.sharesStorageWith (b))
        return true;
    // With equal sizes and unique ids, finding each id of a in b is enough; b can hold no extra
    // one.
    if (a.size() != b.size())
        return false;

    for (const auto& [id, content] : a)
    {
        const auto it = b.find (id);
        if (it == b.end())
            return false;

        if (!ignoreSelection)
        {
            if (!(content == it->second))
                return false;
            continue;
        }

        // The selection is evened out in a copy, so the map stays unchanged and == still covers
        // the other fields.
        auto other = it->second;
        other.selected = content.selected;
        other.selectedNoteIndices = content.selectedNoteIndices;
        if (!(content == other))
            return false;
    }
    return true;
}
} // namespace

bool documentPartsDiffer (const AppState& a, const AppState& b)
{
    return !(a.project == b.project) || !(a.tracks == b.tracks) || !contentMapsEqual (a.contents, b.contents, false) ||
           !(a.controllerMappings == b.controllerMappings);
}

bool matchesSavedDocument (const AppState& state, const AppState& saved)
{
    return state.project == saved.project && state.tracks == saved.tracks &&
           contentMapsEqual (state.contents, saved.contents, true) &&
           state.controllerMappings == saved.controllerMappings && state.projectTitle == saved.projectTitle &&
           state.comment == saved.comment && state.author == saved.author && state.genre == saved.genre &&
           state.appVersion == saved.appVersion;
}
} // namespace VirodadStore
