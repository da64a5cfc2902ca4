// The fuzz build has no resource table: the engine's embedded profile is a
// small one of the same format here, so its states can be fuzzed all the same.
// Its two saw captures are close: each note between them is a table rendered
// for every state read, and two in between show the blend as well as fifteen.

#include "instruments/zezarezozo/Profile.h"

namespace Virodad::ZezarEzozo
{
std::shared_ptr<const Profile> Profile::loadBundled (juce::String& error)
{
    static const auto profile = parse (R"({"profile_version": 1, "synth_name": "stand-in",
        "laws": {"vca_level": {"db_per_step": 0.2, "intercept_dbfs": -59.4},
                 "vcf_cutoff_corner_hz": {"anchors": [[0, 15.6], [48, 165.5], [127, 17056]]},
                 "env_l2": {"anchors": [[0, -60], [127, 0]]}},
        "wavetables": [
          {"parameter": "dco_wave_saw", "value": 1, "note": 36, "harmonics": [[0.03, 0], [0.015, 0], [0.01, 0]]},
          {"parameter": "dco_wave_saw", "value": 1, "note": 45, "harmonics": [[0.03, 0], [0.015, 0]]},
          {"parameter": "dco_wave_pulse", "value": 1, "note": 60, "harmonics": [[0.03, 0], [0, 0], [0.01, 0]]},
          {"parameter": "dco_wave_sub", "value": 0, "note": 60, "harmonics": [[0.02, 0]]}],
        "noise_spectrum": [[100, -2], [18000, -6]]})", error);
    return profile;
}
} // namespace Virodad::ZezarEzozo
