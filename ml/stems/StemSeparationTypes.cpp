#include "ml/stems/StemSeparationTypes.h"

namespace Virodad
{
std::vector<StemKind> selectedStems (const StemSelection& s)
{
    std::vector<StemKind> stems;
    if (s.vocals)
        stems.push_back ({"vocals", "Vocals"});
    if (s.drums)
        stems.push_back ({"drums", "Drums"});
    if (s.bass)
        stems.push_back ({"bass", "Bass"});
    if (s.instruments)
        stems.push_back ({"other", "Instruments"}); // the separation package's name for the rest
    return stems;
}
} // namespace Virodad
