/*
 * Works out the fades of one track's sample clips from plain values and returns those that differ
 * from the input. Clips are sorted by start, and each one that partly overlaps the next gets a
 * fade-out there, with a matching fade-in on the other. Automatic fades are then shrunk to fit
 * their clip, and only after that are the two sides made equal, since the fitting may have
 * shortened one of them.
 */
#include "arrangement/presenter/AutoCrossfades.h"

#include <algorithm>
#include <cmath>

namespace Virodad::Arrangement
{
std::vector<ClipFadeChange> computeAutoCrossfades (std::vector<ClipFadeInput> all)
{
    constexpr double eps = 1e-9;
    std::vector<ClipFadeInput> c;
    for (const auto& clip : all)
        if (clip.isSample && clip.lengthBeats > eps)
            c.push_back (clip);
    std::sort (c.begin(), c.end(),
               [] (const ClipFadeInput& a, const ClipFadeInput& b)
               { return a.startBeat != b.startBeat ? a.startBeat < b.startBeat : a.contentId < b.contentId; });

    const size_t n = c.size();
    std::vector<double> in (n), out (n);
    std::vector<char> autoIn (n, 0), autoOut (n, 0), userIn (n, 0), userOut (n, 0);
    for (size_t i = 0; i < n; ++i)
    {
        // Automatic fades start again from zero, so they vanish once the clips no longer overlap;
        // fades set by hand are kept.
        in[i] = c[i].fadeInIsAuto ? 0.0 : std::max (0.0, c[i].fadeInBeats);
        out[i] = c[i].fadeOutIsAuto ? 0.0 : std::max (0.0, c[i].fadeOutBeats);
    }

    // True when the later clip starts inside the earlier one and also ends after it. Clips at 0 to
    // 4 and 3 to 8 overlap; one at 3 to 5 inside 0 to 8 does not, nor do two with the same start.
    auto overlaps = [&] (size_t pi, size_t ci)
    {
        const auto& pc = c[pi];
        const auto& cc = c[ci];
        const double prevEnd = pc.startBeat + pc.lengthBeats;
        return prevEnd - cc.startBeat > eps && prevEnd + eps < cc.startBeat + cc.lengthBeats
               && cc.startBeat > pc.startBeat + eps;
    };

    for (size_t i = 1; i < n; ++i)
    {
        const size_t pi = i - 1;
        if (! overlaps (pi, i))
            continue;
        const auto& pc = c[pi];
        const auto& cc = c[i];
        const double t = std::min ({pc.lengthBeats, cc.lengthBeats, pc.startBeat + pc.lengthBeats - cc.startBeat});
        // A fade the user set by hand is theirs: the pass never replaces it,
        // else it would be gone once the clips part again.
        if (pc.fadeOutIsAuto || pc.fadeOutBeats <= eps)
        {
            // A size the user gave to an automatic fade is kept; otherwise the overlap sets it, 1
            // beat for 0 to 4 and 3 to 8.
            out[pi] = pc.fadeOutUserSized ? std::max (0.0, pc.fadeOutBeats) : t;
            autoOut[pi] = 1;
            userOut[pi] = pc.fadeOutUserSized;
        }
        if (cc.fadeInIsAuto || cc.fadeInBeats <= eps)
        {
            in[i] = cc.fadeInUserSized ? std::max (0.0, cc.fadeInBeats) : t;
            autoIn[i] = 1;
            userIn[i] = cc.fadeInUserSized;
        }
    }

    // Fit the automatic fades inside each clip.
    for (size_t i = 0; i < n; ++i)
    {
        const bool fitIn = autoIn[i] && ! userIn[i];
        const bool fitOut = autoOut[i] && ! userOut[i];
        const double sum = in[i] + out[i];
        const double len = c[i].lengthBeats;
        if (! (fitIn || fitOut) || sum <= len + eps || sum <= eps)
            continue;
        if (fitOut && ! fitIn)
            out[i] = std::max (0.0, len - in[i]);
        else if (fitIn && ! fitOut)
            in[i] = std::max (0.0, len - out[i]);
        else
        {
            // Both sides shrink in proportion: 3 in and 3 out on a 4 beat clip become 2 and 2.
            in[i] *= len / sum;
            out[i] *= len / sum;
        }
    }

    // Both sides of a crossfade take the shorter length.
    for (size_t i = 1; i < n; ++i)
        if (autoOut[i - 1] && autoIn[i] && ! userOut[i - 1] && ! userIn[i] && overlaps (i - 1, i))
            out[i - 1] = in[i] = std::min (out[i - 1], in[i]);

    std::vector<ClipFadeChange> changes;
    for (size_t i = 0; i < n; ++i)
    {
        ClipFadeChange ch;
        ch.contentId = c[i].contentId;
        ch.fadeInBeats = in[i];
        ch.fadeOutBeats = out[i];
        // A fade that ends up with no length also loses its automatic flag.
        ch.fadeInIsAuto = autoIn[i] && in[i] > eps;
        ch.fadeOutIsAuto = autoOut[i] && out[i] > eps;
        ch.fadeInUserSized = ch.fadeInIsAuto && userIn[i];
        ch.fadeOutUserSized = ch.fadeOutIsAuto && userOut[i];
        const auto& src = c[i];
        if (std::abs (ch.fadeInBeats - src.fadeInBeats) > eps || std::abs (ch.fadeOutBeats - src.fadeOutBeats) > eps
            || ch.fadeInIsAuto != src.fadeInIsAuto || ch.fadeOutIsAuto != src.fadeOutIsAuto
            || ch.fadeInUserSized != src.fadeInUserSized || ch.fadeOutUserSized != src.fadeOutUserSized)
            changes.push_back (ch);
    }
    return changes;
}
} // namespace Virodad::Arrangement
