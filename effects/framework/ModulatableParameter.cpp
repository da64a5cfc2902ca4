/*
 * Turns a normalised position into a live value: 0.5 on 20..2000 gives 1010 linearly, 200
 * logarithmically.
 */
#include "effects/framework/ModulatableParameter.h"

#include <cmath>

float ModulatableParameter::mapNormalised (float normalised) const noexcept
{
    // The ratio needs a positive minimum, so a logarithmic entry that starts at 0 is mapped
    // linearly.
    if (flags == logarithmic && minimum > 0.0f && maximum > minimum)
        return minimum * std::exp (std::log (maximum / minimum) * normalised);

    return minimum + (maximum - minimum) * normalised;
}
