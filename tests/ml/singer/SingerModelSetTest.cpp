// The singing render's model set releases whatever handles it holds, in the
// order the runtime needs: sessions last slot first, then options, then the
// environment; nothing when nothing was set.

#include "ml/singer/SingerModelSet.h"

#include <onnxruntime_c_api.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> released;

void ORT_API_CALL releaseSession (OrtSession* s)
{
    released.push_back ("session " + std::to_string (reinterpret_cast<std::uintptr_t> (s)));
}
void ORT_API_CALL releaseOptions (OrtSessionOptions*)
{
    released.push_back ("options");
}
void ORT_API_CALL releaseEnv (OrtEnv*)
{
    released.push_back ("env");
}

template <typename T>
T* fakeHandle (std::uintptr_t n)
{
    return reinterpret_cast<T*> (n);
}
} // namespace

TEST (SingerModelSet, ReleasesSetHandlesInRuntimeOrder)
{
    OrtApi api{};
    api.ReleaseSession = releaseSession;
    api.ReleaseSessionOptions = releaseOptions;
    api.ReleaseEnv = releaseEnv;

    struct Case
    {
        std::vector<int> slots;
        bool options, env;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {{0, 2, 5}, true, true, {"session 6", "session 3", "session 1", "options", "env"}},
        {{}, true, true, {"options", "env"}},
        {{4}, false, true, {"session 5", "env"}}, // a failed start may leave the options unset
        {{}, false, false, {}},
    };
    for (const auto& c : cases)
    {
        released.clear();
        {
            Virodad::SingerModelSet set;
            set.api = &api;
            for (int slot : c.slots)
                set.sessions[(size_t)slot] = fakeHandle<OrtSession> ((std::uintptr_t)slot + 1);
            if (c.options)
                set.options = fakeHandle<OrtSessionOptions> (100);
            if (c.env)
                set.env = fakeHandle<OrtEnv> (200);
        }
        EXPECT_EQ (released, c.expected);
    }
}
