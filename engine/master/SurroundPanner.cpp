/*
 * Turns a source's direction, width and LFE share into gains per master channel, one set for its
 * left side and one for its right. Each side is panned as a separate direction: between two
 * neighbouring speakers on flat layouts, or within a triangle of three on layouts with height. The
 * triangles are built once, on first use, and read from then on; prepareVbapTables brings that
 * work forward. The panning functions add into the arrays they are given, so these must start at
 * zero.
 */
#include "engine/master/SurroundPanner.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
constexpr double pi = 3.14159265358979323846;

struct Vec
{
    double x = 0, y = 0, z = 0;
};

Vec operator- (Vec a, Vec b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot (Vec a, Vec b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross (Vec a, Vec b) noexcept { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Unit vector with x to the right, y up and z to the front: azimuth 0 gives (0, 0, 1), azimuth 90
// gives (1, 0, 0).
Vec direction (double azimuthDegrees, double elevationDegrees) noexcept
{
    const double az = azimuthDegrees * pi / 180.0;
    const double el = elevationDegrees * pi / 180.0;
    return {std::sin (az) * std::cos (el), std::sin (el), std::cos (az) * std::cos (el)};
}

using TableSet = std::array<VbapTriangleTable, masterLayoutCount>;

const TableSet& vbapTables() noexcept
{
    // Built once, thread-safely, for every layout; only layouts with height get triangles.
    static const TableSet tables = []
    {
        TableSet t{};
        for (int id = 0; id < masterLayoutCount; ++id)
            if (masterLayoutInfo (id).hasHeight)
                t[(size_t)id] = buildVbapTriangles (masterLayoutInfo (id));
        return t;
    }();
    return tables;
}

// Constant-power panning between the two speakers on either side of the azimuth, leaving out LFE
// and raised speakers.
void pairwiseGains (std::array<float, maxMasterChannels>& gains, const MasterLayoutInfo& row, float azimuth) noexcept
{
    std::array<int, maxMasterChannels> usable{};
    int count = 0;
    for (int i = 0; i < row.channelCount; ++i)
        if (const auto& s = row.speakers[(size_t)i]; !s.isLfe && s.elevation <= 0.0f)
            usable[(size_t)count++] = i;
    if (count == 0)
        return;
    if (count == 1)
    {
        gains[(size_t)usable[0]] += 1.0f;
        return;
    }

    // Sorted by angle, neighbours in the array are neighbours around the listener: 5.1 becomes Ls,
    // L, C, R, Rs.
    std::sort (usable.begin(), usable.begin() + count,
               [&row] (int a, int b) { return row.speakers[(size_t)a].azimuth < row.speakers[(size_t)b].azimuth; });
    auto az = [&row, &usable] (int i) { return (double)row.speakers[(size_t)usable[(size_t)i]].azimuth; };

    const double m = wrapDegrees (azimuth);
    // Starts with the pair that closes the circle behind the listener. In 5.1 it spans -110 + 360
    // - 110 = 140 degrees, and azimuth 180 lies 70 into it, halfway from Rs to Ls.
    int first = count - 1;
    int second = 0;
    double width = az (0) + 360.0 - az (count - 1);
    double into = m - az (count - 1);
    if (into < 0.0)
        into += 360.0;
    // An azimuth exactly on a speaker shared by two pairs takes the first pair, with the whole
    // signal in that speaker.
    for (int i = 0; i + 1 < count; ++i)
        if (az (i) <= m && m <= az (i + 1))
        {
            first = i;
            second = i + 1;
            width = az (i + 1) - az (i);
            into = m - az (i);
            break;
        }

    // Squared cosine and sine add up to 1, so power stays constant: azimuth 15 between C at 0 and
    // R at 30 gives v = 0.5 and 0.707 for each. A pair with no width avoids the division and uses
    // its first speaker.
    const double v = width <= 1e-6 ? 0.0 : std::clamp (into / width, 0.0, 1.0);
    gains[(size_t)usable[(size_t)first]] += (float)std::cos (v * pi / 2.0);
    gains[(size_t)usable[(size_t)second]] += (float)std::sin (v * pi / 2.0);
}

void vbapGains (std::array<float, maxMasterChannels>& gains, int32_t layoutId, float azimuth, float elevation) noexcept
{
    const auto& table = vbapTables()[(size_t)sanitizeMasterLayout (layoutId)];
    if (table.count == 0)
        return;

    // Directions below ear level are raised to it.
    const Vec p = direction (azimuth, std::clamp ((double)elevation, 0.0, 90.0));
    int best = 0;
    double bestMin = -1e300;
    std::array<double, 3> bestGains{};
    for (int t = 0; t < table.count; ++t)
    {
        const auto& tri = table.triangles[(size_t)t];
        std::array<double, 3> g{};
        for (int i = 0; i < 3; ++i)
            g[(size_t)i] = tri.inverse[(size_t)(3 * i)] * p.x + tri.inverse[(size_t)(3 * i + 1)] * p.y
                           + tri.inverse[(size_t)(3 * i + 2)] * p.z;
        // A direction inside a triangle has no negative gain, so the triangle with the largest
        // smallest gain wins: (0.2, 0.5, 0.4) beats (-0.1, 0.9, 0.3).
        const double smallest = std::min ({g[0], g[1], g[2]});
        if (smallest > bestMin)
        {
            bestMin = smallest;
            best = t;
            bestGains = g;
        }
    }

    // Inside or on an edge of the kept triangle, or the nearest one when none contains it.
    const auto& tri = table.triangles[(size_t)best];
    // Negative gains, which appear when the direction lies outside the triangle, are dropped.
    for (int i = 0; i < 3; ++i)
        gains[(size_t)tri.channels[(size_t)i]] += (float)std::max (bestGains[(size_t)i], 0.0);

    // Scales to a total power of 1: gains 0.6 and 0.6 have power 0.72 and become 0.707 each. The
    // sum covers the whole array, so anything already in it would be scaled as well.
    double power = 0.0;
    for (float g : gains)
        power += (double)g * g;
    if (power > 1e-12)
    {
        const float scale = (float)(1.0 / std::sqrt (power));
        for (float& g : gains)
            g *= scale;
    }
}
} // namespace

float wrapDegrees (float degrees) noexcept
{
    // NaN and infinity name no direction and count as straight ahead.
    if (!std::isfinite (degrees))
        return 0.0f;
    double d = degrees;
    // 270 becomes -90, while -180 and 180 both stay as they are.
    while (d > 180.0)
        d -= 360.0;
    while (d < -180.0)
        d += 360.0;
    return (float)d;
}

void panDirectionGains (std::array<float, maxMasterChannels>& gains, int32_t layoutId, float azimuth,
                        float elevation) noexcept
{
    const auto& row = masterLayoutInfo (layoutId);
    if (row.hasHeight)
        vbapGains (gains, layoutId, azimuth, elevation);
    else
        pairwiseGains (gains, row, azimuth);
}

SurroundPanGains computeSurroundPanGains (int32_t layoutId, float azimuth, float elevation, float width,
                                          float lfe) noexcept
{
    const auto& row = masterLayoutInfo (layoutId);
    SurroundPanGains result;
    result.channelCount = row.channelCount;

    // Wrapped before the comparison with the defaults below, so that 360 also counts as 0.
    azimuth = wrapDegrees (azimuth);
    width = std::isfinite (width) ? std::clamp (width, 0.0f, 180.0f) : 60.0f;
    lfe = std::isfinite (lfe) ? std::clamp (lfe, 0.0f, 1.0f) : 0.0f;
    // Flat layouts ignore elevation; NaN fails the comparison and gives 0 as well.
    elevation = row.hasHeight && elevation >= 0.0f ? std::min (elevation, 90.0f) : 0.0f;

    // The default position sends left and right straight to channels 0 and 1, which are L and R in
    // each layout, and marks the result as passthrough. The comparisons are exact, so any small
    // offset takes the panning path.
    if (azimuth == 0.0f && elevation == 0.0f && width == 60.0f && lfe == 0.0f)
    {
        result.leftGains[0] = 1.0f;
        result.rightGains[1] = 1.0f;
        result.passthrough = true;
        return result;
    }

    // The sides lie half the width to either side: azimuth 30 with width 60 puts left at 0 and
    // right at 60. The sum may pass 180, which pairwiseGains wraps and the sine and cosine in
    // direction do not mind.
    panDirectionGains (result.leftGains, layoutId, azimuth - width / 2.0f, elevation);
    panDirectionGains (result.rightGains, layoutId, azimuth + width / 2.0f, elevation);

    // Each side gives half, so equal signals on both sides reach the LFE at the full lfe level.
    // Added after panning, which keeps it out of the power scaling.
    if (lfe > 0.0f)
        for (int i = 0; i < row.channelCount; ++i)
            if (row.speakers[(size_t)i].isLfe)
            {
                result.leftGains[(size_t)i] += lfe * 0.5f;
                result.rightGains[(size_t)i] += lfe * 0.5f;
            }
    return result;
}

// Tries each triple of speakers and keeps those that form an outer face of the hull around the
// listener, storing an inverse matrix that turns a direction into three gains.
VbapTriangleTable buildVbapTriangles (const MasterLayoutInfo& row) noexcept
{
    VbapTriangleTable table;

    std::array<int, maxMasterChannels> channel{};
    std::array<Vec, maxMasterChannels> v{};
    int n = 0;
    Vec mean;
    for (int i = 0; i < row.channelCount; ++i)
        if (const auto& s = row.speakers[(size_t)i]; !s.isLfe)
        {
            // Skipping the LFE shifts the indices, so the master channel is remembered for each
            // vector.
            channel[(size_t)n] = i;
            v[(size_t)n] = direction (s.azimuth, s.elevation);
            mean = {mean.x + v[(size_t)n].x, mean.y + v[(size_t)n].y, mean.z + v[(size_t)n].z};
            ++n;
        }
    if (n < 3)
        return table;
    // The mean of the speakers lies within their hull and tells which way is outwards.
    mean = {mean.x / n, mean.y / n, mean.z / n};

    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
            {
                const Vec a = v[(size_t)i], b = v[(size_t)j], c = v[(size_t)k];
                Vec normal = cross (b - a, c - a);
                // Three speakers in a line span no plane.
                if (dot (normal, normal) < 1e-8)
                    continue;
                const Vec centre{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
                // Turns the normal outwards, as the face test below relies on its sign.
                if (dot (centre - mean, normal) < 0.0)
                    normal = {-normal.x, -normal.y, -normal.z};

                // A face of the speakers' hull: nobody lies outside its plane.
                bool face = true;
                // The tolerance lets speakers in the same plane pass, so all four triples of the
                // four top speakers are kept. With just three speakers there is nothing to test
                // against.
                for (int o = 0; o < n && face && n >= 4; ++o)
                    if (o != i && o != j && o != k && dot (v[(size_t)o] - a, normal) > 1e-4)
                        face = false;
                if (!face)
                    continue;

                // Near zero when the plane runs through the listener, as with three ear-level
                // speakers; such a matrix has no usable inverse.
                const double det = dot (a, cross (b, c));
                if (std::abs (det) < 1e-6)
                    continue;

                // Column i of the inverse of the matrix with rows a, b, c is (b x c, c x a, a x b)[i] / det,
                // stored as speaker i's row so that gain i = row i . p.
                const Vec bc = cross (b, c), ca = cross (c, a), ab = cross (a, b);
                auto& tri = table.triangles[(size_t)table.count];
                tri.channels = {channel[(size_t)i], channel[(size_t)j], channel[(size_t)k]};
                tri.inverse = {(float)(bc.x / det), (float)(bc.y / det), (float)(bc.z / det),
                               (float)(ca.x / det), (float)(ca.y / det), (float)(ca.z / det),
                               (float)(ab.x / det), (float)(ab.y / det), (float)(ab.z / det)};
                // Stops when the fixed array is full, so the index above stays in range.
                if (++table.count == (int)table.triangles.size())
                    return table;
            }
    return table;
}

// Makes the first use happen here, so that later panning calls find the tables already built.
void prepareVbapTables() noexcept
{
    (void)vbapTables();
}
} // namespace Virodad
