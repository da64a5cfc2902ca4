// Converts a SOFA set of head-related impulse responses (the MIT KEMAR
// measurements) into the program's "kemar.bin": rings of ascending elevation,
// each resampled along azimuth to an even 0..180 degree span on the right,
// left-ear taps then right-ear taps per direction, all little-endian.
//
// usage: virodad_kemar_convert <input.sofa> <output kemar.bin>

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// The reader keeps 128 taps of each response; longer ones only make the file bigger.
constexpr unsigned keptTaps = 128;

struct Measurement
{
    double azimuth; // clockwise from the front, 0..360 (the right side is 0..180)
    const float* left;
    const float* right;
};

void putInt (std::vector<unsigned char>& out, int32_t v)
{
    const auto u = (uint32_t)v;
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char)((u >> (8 * i)) & 0xff));
}

void putFloat (std::vector<unsigned char>& out, float v)
{
    uint32_t u;
    std::memcpy (&u, &v, 4);
    putInt (out, (int32_t)u);
}

// Linear interpolation between the two measured azimuths around `a` on the full circle.
void tapsAt (const std::vector<Measurement>& ring, double a, unsigned n, std::vector<float>& left,
             std::vector<float>& right)
{
    left.assign (n, 0.0f);
    right.assign (n, 0.0f);
    if (ring.size() == 1)
    {
        std::copy (ring[0].left, ring[0].left + n, left.begin());
        std::copy (ring[0].right, ring[0].right + n, right.begin());
        return;
    }
    size_t upper = 0;
    while (upper < ring.size() && ring[upper].azimuth < a - 1e-9)
        ++upper;
    const size_t lower = upper == 0 ? ring.size() - 1 : upper - 1;
    const auto& hi = ring[upper % ring.size()];
    const auto& lo = ring[lower];
    double span = hi.azimuth - lo.azimuth;
    double offset = a - lo.azimuth;
    if (span <= 0.0)
        span += 360.0;
    if (offset < 0.0)
        offset += 360.0;
    const double w = span > 0.0 ? std::clamp (offset / span, 0.0, 1.0) : 0.0;
    for (unsigned j = 0; j < n; ++j)
    {
        left[j] = (float)((1.0 - w) * lo.left[j] + w * hi.left[j]);
        right[j] = (float)((1.0 - w) * lo.right[j] + w * hi.right[j]);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <input.sofa> <output kemar.bin>\n", argv[0]);
        return 2;
    }
    int err = 0;
    MYSOFA_HRTF* hrtf = mysofa_load (argv[1], &err);
    if (hrtf == nullptr || err != MYSOFA_OK)
    {
        std::fprintf (stderr, "%s: cannot read (error %d)\n", argv[1], err);
        return 1;
    }
    if (hrtf->R != 2 || hrtf->N == 0 || hrtf->M == 0 || hrtf->DataSamplingRate.elements < 1 ||
        hrtf->DataIR.elements != hrtf->M * hrtf->R * hrtf->N || hrtf->SourcePosition.elements != hrtf->M * 3)
    {
        std::fprintf (stderr, "%s: expected two receivers and one response per source position\n", argv[1]);
        mysofa_free (hrtf);
        return 1;
    }
    mysofa_tospherical (hrtf); // azimuth, elevation, distance in degrees

    // SOFA azimuths turn anticlockwise (positive to the left); ours clockwise.
    std::map<int, std::vector<Measurement>> rings;
    for (unsigned m = 0; m < hrtf->M; ++m)
    {
        const float* pos = hrtf->SourcePosition.values + 3 * m;
        const int elevation = (int)std::lround (pos[1]);
        double azimuth = std::fmod (360.0 - pos[0], 360.0);
        if (azimuth < 0.0)
            azimuth += 360.0;
        const float* ir = hrtf->DataIR.values + (size_t)m * 2 * hrtf->N;
        rings[elevation].push_back ({azimuth, ir, ir + hrtf->N});
    }

    const unsigned n = std::min (hrtf->N, keptTaps);
    std::vector<unsigned char> out;
    out.insert (out.end(), {'H', 'R', 'T', 'F'});
    putInt (out, 1);
    putInt (out, (int32_t)std::lround (hrtf->DataSamplingRate.values[0]));
    putInt (out, (int32_t)n);
    putInt (out, (int32_t)rings.size());
    std::vector<float> left, right;
    for (auto& [elevation, ring] : rings)
    {
        std::sort (ring.begin(), ring.end(), [] (const auto& a, const auto& b) { return a.azimuth < b.azimuth; });
        // Keep the measured spacing: a ring of k directions round the circle has
        // k / 2 + 1 over the half circle.
        const int count = ring.size() == 1 ? 1 : (int)std::lround (180.0 / (360.0 / (double)ring.size())) + 1;
        putInt (out, elevation);
        putInt (out, count);
        for (int k = 0; k < count; ++k)
        {
            const double a = count == 1 ? 0.0 : k * 180.0 / (count - 1);
            tapsAt (ring, a, n, left, right);
            for (float v : left)
                putFloat (out, v);
            for (float v : right)
                putFloat (out, v);
        }
    }
    mysofa_free (hrtf);

    // Written beside the target and renamed, so a reader never sees half a file.
    const std::filesystem::path target (argv[2]);
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories (target.parent_path(), ec);
    const auto partial = target.string() + ".partial";
    {
        std::ofstream file (partial, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (out.data()), (std::streamsize)out.size());
        if (!file)
        {
            std::fprintf (stderr, "%s: cannot write\n", partial.c_str());
            return 1;
        }
    }
    std::filesystem::rename (partial, target, ec);
    if (ec)
    {
        std::fprintf (stderr, "%s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    std::printf ("%s: %zu rings, %u taps, %zu bytes\n", argv[2], rings.size(), n, out.size());
    return 0;
}
