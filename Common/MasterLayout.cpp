/*
 * Both ends of the range are valid: 4 stays 4, while 5 and -1 become 0.
 */
#include "Common/MasterLayout.h"

namespace Virodad
{
namespace
{
constexpr int stereoLayout = 0;
constexpr int lastLayout = 4;
} // namespace

int sanitizeMasterLayout (int layoutId) noexcept
{
    return layoutId >= stereoLayout && layoutId <= lastLayout ? layoutId : stereoLayout;
}
} // namespace Virodad
