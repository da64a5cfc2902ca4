"""Writes the stand-in hardware-synth profile "MKS50Profile.json" (version 1).

No measured profile is available to this build, so this one is computed: the
45 laws with the telling values of the real one and smooth curves between
them, 151 wavetables of ideal sawtooth, pulse and sub-oscillator spectra
(pulse-width captures included), both responses and the tunables. The
structure is the measured profile's; the numbers are not measurements.
"""

import json
import math
import os

XS = [0, 16, 32, 48, 64, 80, 96, 112, 127]


def curve(lo, hi, shape="lin", xs=XS):
    """Anchors from lo at 0 to hi at 127: linear, or geometric ("exp")."""
    points = []
    for x in xs:
        t = x / 127.0
        if shape == "exp":
            y = lo * (hi / lo) ** t
        elif shape == "sq":
            y = lo + (hi - lo) * t * t
        else:
            y = lo + (hi - lo) * t
        points.append([x, round(y, 6)])
    return points


def law(family, anchors, **extra):
    d = {"family": family, "anchors": anchors, "unit": "", "source": "computed"}
    d.update(extra)
    return d


def laws():
    L = {}
    for name, lo, hi in [("dco_noise_level", -70.0, -30.0), ("dco_sub_level", -70.0, -31.0),
                         ("env_l1", -60.0, 0.0), ("env_l2", -60.0, 0.0), ("env_l3", -60.0, 0.0),
                         ("vcf_cutoff", -40.0, 0.0), ("vcf_resonance_peak", 0.0, 24.0)]:
        L[name] = law("anchors_db", curve(lo, hi))
    L["vca_level"] = law("db_linear", [], db_per_step=0.1997, intercept_dbfs=-59.41)
    for name, lo, hi in [("env_t1", 0.001, 3.0), ("env_t2", 0.002, 12.0), ("env_t3", 0.002, 12.0),
                         ("env_t4", 0.002, 12.0), ("lfo_delay", 0.001, 4.2)]:
        L[name] = law("anchors_log_time", curve(lo, hi, "exp"))
    L["lfo_rate"] = law("anchors_hz", [[x, round(0.136 * (61.417 / 0.136) ** ((x - 31) / 96.0), 6)]
                                       for x in [31, 48, 64, 80, 96, 112, 127]])
    corner_x = [0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 112, 127]
    corner = []
    for x in corner_x:
        if x <= 48:
            y = 15.6 * (165.5 / 15.6) ** (x / 48.0)
        else:
            y = 165.5 * (17056.0 / 165.5) ** ((x - 48) / 79.0)
        corner.append([x, round(y, 3)])
    L["vcf_cutoff_corner_hz"] = law("anchors_hz", corner)
    L["dco_pwm_rate"] = law("anchors_hz", curve(0.1, 40.0, "exp"))
    L["chorus_rate"] = law("anchors_hz", curve(0.3, 1.2, "exp"))
    L["dco_env_mod"] = law("anchors_cents", curve(0.0, 4800.0, "sq"))
    L["dco_lfo_mod"] = law("anchors_cents", curve(0.0, 1200.0, "sq"))
    L["chorus_depth"] = law("anchors_cents", [[0, 0.61], [0, 1.79], [31, 1.1], [31, 1.74], [64, 6.0], [127, 14.0]])
    L["vcf_env_mod"] = law("anchors_octaves", curve(0.0, 7.0))
    L["vcf_lfo_mod"] = law("anchors_octaves", curve(0.0, 3.0))
    for name, lo, hi in [("env_key_follow", 0.0, 1.0), ("vcf_key_follow", 0.0, 1.0), ("vcf_env_octaves", 0.0, 7.0),
                         ("vcf_lfo_octaves", 0.0, 3.0), ("vcf_env_cv", 0.0, 1.0), ("vcf_lfo_cv", 0.0, 1.0),
                         ("vcf_kf_cv", 0.0, 1.0), ("velocity_dynamics", 0.0, 1.0),
                         ("vca_velocity_dynamics", 0.0, 1.0), ("vcf_after_octaves", 0.0, 2.0),
                         ("vca_after_db", 0.0, 12.0), ("dco_after_cents", 0.0, 200.0),
                         ("mod_sensitivity_cents", 0.0, 100.0), ("patch_volume_db", -40.0, 0.0),
                         ("detune_cents", 0.0, 25.0), ("portamento_rate", 91.7, 1.8),
                         ("mode3_velocity_static", 0.0, 1.0)]:
        L[name] = law("anchors", curve(lo, hi, "exp" if name == "portamento_rate" else "lin"))
    L["vcf_filter_response"] = law("pole_cascade", curve(20.0, 20000.0, "exp"), poles=3)
    L["hpf_response"] = {"family": "hpf_positions", "positions": {
        "0": {"shelf": {"fc_hz": 120.0, "gain_db": 3.0, "s": 0.7}, "anchors_hz_db": [[100, 2.5]]},
        "2": {"shelf": {"fc_hz": 240.0, "gain_db": -6.0, "s": 0.8}},
        "3": {"shelf": {"fc_hz": 480.0, "gain_db": -14.0, "s": 0.9}}}}
    cutoffs = [64, 80, 96, 112]
    resonances = [0, 32, 64, 96, 127]
    L["vcf_res_grid"] = {
        "family": "grid2d", "cutoffs": cutoffs, "resonances": resonances,
        "biquad_db": [[round(r / 127.0 * 18.0 * (1.0 - 0.1 * i), 3) for r in resonances] for i in range(4)],
        "trim_db": [[round(-r / 127.0 * 6.0, 3) for r in resonances] for _ in cutoffs],
        "q": [[round(0.7 + r / 127.0 * 11.3, 3) for r in resonances] for _ in cutoffs],
        "freq_ratio": [[round(1.0 - 0.02 * r / 127.0, 4) for r in resonances] for _ in cutoffs]}
    L["vcf_env_cv_fall"] = {"family": "cv_fall", "t2_anchors": curve(0.003, 10.0, "exp"),
                            "t3_anchors": curve(0.003, 10.0, "exp"), "fall_time_scale": 1.0,
                            "pitch_time_scale": 1.0}
    L["lfo_shape"] = {"family": "lfo_shape", "shape": "triangle"}
    L["vca_env_cv"] = {"family": "amp_cv", "shape": "exp_rates", "k_t2_db": 23.0, "k_t3_db": 34.5, "k_t4_db": 34.7}
    assert len(L) == 45, len(L)
    return L


def note_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def spectrum(kind, value, f0, count, width=0.5):
    """Ideal spectra: (amplitude, phase) for harmonics 1..count."""
    out = []
    for k in range(1, count + 1):
        if kind == "saw":
            a = 1.0 / k
        elif kind == "pulse":
            a = abs(2.0 / (math.pi * k) * math.sin(math.pi * k * width))
        else:  # sub: an octave below as a square, blended by the setting
            a = (1.0 / k if k % 2 else 0.0) * (0.5 + 0.1 * value) + (0.5 / k if k % 2 == 0 else 0.0)
        out.append([round(a, 6), round(-math.pi / 2 if kind == "saw" else 0.0, 6)])
    return out


def scaled(harmonics, level_dbfs):
    """Harmonics scaled so that the cycle's RMS is the capture's level."""
    rms = math.sqrt(sum(a * a for a, _ in harmonics) / 2.0)
    k = 10.0 ** (level_dbfs / 20.0) / rms if rms > 0 else 0.0
    return [[round(a * k, 8), p] for a, p in harmonics]


def wavetables():
    tables = []
    notes = [36, 48, 60, 72, 84]
    settings = ([("dco_range", v, "saw") for v in range(4)] + [("dco_wave_saw", v, "saw") for v in range(1, 6)]
                + [("dco_wave_pulse", v, "pulse") for v in range(1, 4)] + [("dco_wave_sub", v, "sub") for v in range(6)])
    for parameter, value, kind in settings:
        for note in notes:
            f0 = note_hz(note) * (2.0 ** (value - 1) if parameter == "dco_range" else 1.0)
            count = max(41, min(1023, int(40000.0 / f0)))
            level = -30.09 - (note - 36) / 48.0 * 6.0 - (value * 1.5 if kind == "sub" else 0.0)
            tables.append({"parameter": parameter, "value": value, "note": note, "f0_hz": round(f0, 4),
                           "level_dbfs": round(level, 3),
                           "harmonics": scaled(spectrum(kind, value, f0, count), level)})
    pw_sets = [("dco_wave_saw", v, "saw") for v in range(2, 6)] + [("dco_wave_pulse", v, "pulse") for v in range(1, 4)]
    i = 0
    for parameter, value, kind in pw_sets:
        for note in (48, 72):
            pws = [0, 64, 127, [16, 32, 48, 80, 96, 112, 120][i % 7]] + ([104] if i < 5 else [])
            for pw in sorted(pws):
                width = 0.5 - 0.45 * pw / 127.0
                f0 = note_hz(note)
                count = max(41, min(1023, int(40000.0 / f0)))
                level = -57.98 + 20.0 * (width - 0.05)  # the narrowest pulse is the quietest capture
                tables.append({"parameter": parameter, "value": value, "note": note, "f0_hz": round(f0, 4),
                               "level_dbfs": round(level, 3), "pw": pw,
                               "pw_fit_width": round(width, 4), "pw_fit_err": 0.01,
                               "harmonics": scaled(spectrum("pulse", value, f0, count, width), level)})
            i += 1
    pw_count = sum(1 for t in tables if "pw" in t)
    assert pw_count == 61 and len(tables) == 151, (pw_count, len(tables))
    return tables


def profile():
    output = [[round(30.0 * (20000.0 / 30.0) ** (i / 19.0), 2), round(-3.0 * (i / 19.0) ** 3, 3)] for i in range(20)]
    noise = [[round(111.67 * (17909.85 / 111.67) ** (i / 23.0), 2), round(-2.0 - 4.0 * i / 23.0, 3)] for i in range(24)]
    return {"profile_version": 1, "synth_name": "Roland MKS-50", "synth": "stand-in", "campaign": "computed",
            "laws": laws(), "wavetables": wavetables(), "output_response": output, "noise_spectrum": noise,
            "tunables": {"FILTER_CORNER_SCALE": 1.15, "FILTER_ENV_OCTAVES_AT_FULL": 7.0}}


def make(files_dir):
    path = os.path.join(files_dir, "MKS50Profile.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(profile(), f, separators=(",", ":"))
        f.write("\n")
    return "MKS50Profile.json"


if __name__ == "__main__":
    import sys
    make(sys.argv[1] if len(sys.argv) > 1 else ".")
