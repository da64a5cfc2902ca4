/*
 * Hands the set's ONNX Runtime handles back through its API table, sessions first; a set that
 * never got a table releases nothing.
 */
#include "ml/singer/SingerModelSet.h"

#include <onnxruntime_c_api.h>

namespace Virodad
{
SingerModelSet::~SingerModelSet()
{
    if (api == nullptr)
        return; // no handle was ever set
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        if (*it != nullptr)
            api->ReleaseSession (*it);
    if (options != nullptr)
        api->ReleaseSessionOptions (options);
    if (env != nullptr)
        api->ReleaseEnv (env);
}
} // namespace Virodad
