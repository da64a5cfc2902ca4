#include "instrumentpanels/zezarezozo/ZezarEzozoFactoryPresets.h"

#include "Common/AppLog.h"
#include "effects/eq/PresetFile.h"
#include "effects/editors/PresetFolders.h"
#include "instruments/zezarezozo/ToneImport.h"

namespace Virodad::ZezarEzozo
{
Tone initTone()
{
    Tone t;
    t.name = "Init";
    // In APR order: modes, waves, range and levels, then the 7-bit values.
    t.values = {0,  0, 0,   0,  1,  0, 1,   0, 0,  1,   0,  0,  0, 0,  0,   0,  110, 0,
                0, 24, 40, 0, 110, 0,  60, 0,  0, 127, 30, 100, 40, 90, 28, 0, 50,  2};
    return t;
}

int installFactoryPresets (const juce::File& installedPresetsRoot)
{
    if (installedPresetsRoot != juce::File()
        && installedPresetsRoot.getChildFile (juce::String ("internal-") + presetId).isDirectory())
        return 0;
    if (::getInternalEffectPresetFolder (presetId).getChildFile ("Factory").exists())
        return 0;
    if (const auto error = Virodad::writePresetFile (presetId, "Init", "Factory", makeToneState (initTone(), {}));
        error.isNotEmpty())
    {
        Virodad::AppLog::write ("Verezureviv factory preset \"Init\" not written: " + error);
        return 0;
    }
    return 1;
}
} // namespace Virodad::ZezarEzozo
