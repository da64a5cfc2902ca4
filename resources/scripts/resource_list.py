"""The embedded files in table order, by source file name.

The identifier of each is derived from its name (see identifier_for). Files
that this build cannot supply are listed all the same, so the order of the
others never changes; the table generator leaves out what is absent.
"""

import re

TOOLBAR_IMAGES = """
instrument_small fx_small play pause stop return_to_start rec rec_off rec_on
rec_auto_off rec_auto_on loop metronome count_in fork keyboard undo redo
monitor_on monitor_off pianoroll tutorials beats sample bus filter fx no_fx
instrument pencil multitool knife eraser mute velocity pan select_rect
select_slice chord pianoroll_stretch new save delete cut copy paste paste_alias
close link cog hamburger rack_chain output panel_left panel_bottom panel_right
warning youtube soundcloud icon midi_fx sample_small refresh undo_history_small
modulator track_presets tracks_background tracks_background_halloween
""".split()

PANEL_IMAGES = "mono stereo alias turntable record stylus".split()

DEVICE_IMAGES = """
bitcrusher cabinet compressor delay echo eq-curve eq-curve-n exciter filter-fx
gain gate j-chorus limiter maximize microshift multiband overdrive pan2d pan3d
phaser recorder reverb reverb2 scratch tape tube tuner viber vinyl visualizer
zezar-ezozo ambient analogdrums drums orchestra piano robot sampler sub synth
terrain vocoder water
midi-pitch midi-humanizer midi-velocity-curve midi-random midi-arpeggiator
midi-monitor midi-router midi-scale-chord midi-recorder
""".split()

FONTS = [
    "FiraSans-Regular.ttf",
    "Orbitron-VariableFont_wght.ttf",
    "Inter-VariableFont_opsz_wght.ttf",
    "NotoSansKR_Subset_Regular.otf",
    "NotoSansSC_Subset_Regular.otf",
    "Silkscreen_Regular.ttf",
    "SixtyfourConvergence_Regular.ttf",
]

# The tutorial lessons (resources/tutorials), in table order.
TOURS = [
    "main_controls_tour.json", "synth_sound.json", "terrain_instrument.json",
    "water_instrument.json", "mixer.json", "routing_bus.json",
    "track_automation.json", "pianoroll_editing.json", "beats_basics.json",
    "lanes_basics.json", "audio_clip_editing.json", "modulators.json",
]

DOCUMENTS = ["ABOUT.md", "LICENSES.md", "DAW_USER_MANUAL.md", "WELCOME.md"]

# The three large artwork images that no code looks up are left out.
TABLE = (
    ["License.txt"]
    + FONTS
    + ["MKS50Profile.json", "test1.mp3", "sampler.wav", "vinyl_artifacts.wav",
       "server.py", "soulx_local.py", "basic_pitch_nmp.onnx", "e_gmd_8hit_drums.onnx"]
    + TOURS
    + [n + ".png" for n in TOOLBAR_IMAGES]
    + [n + ".png" for n in PANEL_IMAGES]
    + ["cmudict-0.7b.txt", "cmudict.bin"]
    + DOCUMENTS
    + [n + ".png" for n in DEVICE_IMAGES]
)


def identifier_for(file_name):
    """Blanks and dots become '_', anything else not alphanumeric goes."""
    s = re.sub(r"[ .]", "_", file_name)
    return re.sub(r"[^A-Za-z0-9_]", "", s)


def resource_hash(identifier):
    h = 0
    for b in identifier.encode("utf-8"):
        if b >= 128:
            b -= 256
        h = (31 * h + b) & 0xFFFFFFFF
    return h
