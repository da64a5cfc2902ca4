#include "effecteditors/RecorderRollSettings.h"

namespace Virodad
{
RecorderRollSettingsProvider& recorderRollSettingsProvider()
{
    static RecorderRollSettingsProvider provider;
    return provider;
}

void installRecorderRollSettingsProvider (RecorderRollSettingsProvider provider)
{
    recorderRollSettingsProvider() = std::move (provider);
}

PianoRollEngineAccess makeRecorderRollAccess()
{
    PianoRollEngineAccess access;
    // Asked at each use, so a provider installed or removed later counts.
    access.getInteractionSettings = []
    {
        if (const auto& provider = recorderRollSettingsProvider())
            return provider();
        return pianoRollDefaultInteraction();
    };
    return access;
}
} // namespace Virodad
