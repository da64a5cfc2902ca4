#!/usr/bin/env python3
"""Writes transcription models as ONNX files made of fixed kernels.

The drum stand-in is the program's drum model: the trained one is not part
of this tree. The note stand-ins are only for tests that want small models
of other signatures (the program embeds the trained note model, converted by
convert_graph_model.py). Both keep the trained models' tensor names, shapes,
output order and rough file sizes, so that loading, the signature checks, the
window schedule and the decoding all run on real inference:

- note model: a Hann-windowed short-time spectrum (2048 samples, hop 256),
  its energy gathered into the 88 piano pitches, normalised per frame and
  gated by level (a sine of A4 lights pitch 69), the onsets from its rises
  and a 264-bin contour from the pitches;
- drum model: eight band levels (mean power of their mel bands) whose rises, where the band leads the
  frame, are the onsets; the level against the loudest frame is the velocity.

    make_transcription_models.py <out dir>            the embedded drum model
    make_transcription_models.py --variants <out dir> extra models for tests
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 17
NOTE_SAMPLES = 43844
NOTE_FRAMES = 172
RATE = 22050.0
FFT = 2048
HOP = 256
MEL_BANDS = 250
DRUM_RATE = 44100.0
DRUM_FFT = 2048


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="virodad")
    model.ir_version = 8
    onnx.checker.check_model(model)
    with open(path, "wb") as f:
        f.write(model.SerializeToString())


def const(name, array):
    return numpy_helper.from_array(np.asarray(array), name)


def pitch_weights():
    # Each spectrum bin shares its energy between the two nearest pitches.
    bins = FFT // 2 + 1
    w = np.zeros((bins, 88), dtype=np.float32)
    for b in range(1, bins):
        f = b * RATE / FFT
        pitch = 69.0 + 12.0 * np.log2(f / 440.0)
        lo = int(np.floor(pitch))
        frac = pitch - lo
        for p, weight in ((lo, 1.0 - frac), (lo + 1, frac)):
            if 21 <= p <= 108:
                w[b, p - 21] += weight
    return w


def contour_weights():
    u = np.zeros((88, 264), dtype=np.float32)
    for j in range(88):
        u[j, 3 * j] = 1.0
        if 3 * j + 1 < 264:
            u[j, 3 * j + 1] = 0.4
        if 3 * j - 1 >= 0:
            u[j, 3 * j - 1] = 0.4
    return u


def note_graph(output_names=("StatefulPartitionedCall:2", "StatefulPartitionedCall:1", "StatefulPartitionedCall:0"),
               frames=NOTE_FRAMES, outputs=3, order=("onset", "note", "contour")):
    """output_names / order: the declared outputs and which tensor each is."""
    window = (0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(FFT) / FFT)).astype(np.float32)
    nodes = [
        helper.make_node("Pad", ["x", "pads"], ["padded"], mode="constant"),
        helper.make_node("STFT", ["padded", "hop", "window"], ["spectrum"], onesided=1),
        helper.make_node("ReduceSumSquare", ["spectrum"], ["power"], axes=[-1], keepdims=0),
        helper.make_node("Cast", ["pitch_w16"], ["pitch_w"], to=TensorProto.FLOAT),
        helper.make_node("MatMul", ["power", "pitch_w"], ["energy"]),
        helper.make_node("ReduceMax", ["energy"], ["peak"], axes=[-1], keepdims=1),
        helper.make_node("Add", ["peak", "tiny"], ["peak_safe"]),
        helper.make_node("Div", ["energy", "peak_safe"], ["relative"]),
        helper.make_node("Mul", ["relative", "relative"], ["relative2"]),
        helper.make_node("Add", ["peak", "gate_level"], ["peak_gate"]),
        helper.make_node("Div", ["peak", "peak_gate"], ["gate"]),
        helper.make_node("Mul", ["relative2", "gate"], ["note_full"]),
        # The previous frame: one zero frame in front, the last frame dropped.
        helper.make_node("Pad", ["note_full", "frame_pads"], ["note_shifted"], mode="constant"),
        helper.make_node("Slice", ["note_shifted", "slice_start", "slice_end", "slice_axis"], ["note_prev"]),
        helper.make_node("Sub", ["note_full", "note_prev"], ["rise_raw"]),
        helper.make_node("Relu", ["rise_raw"], ["rise"]),
        helper.make_node("Add", ["rise", "rise_knee"], ["rise_den"]),
        helper.make_node("Div", ["rise", "rise_den"], ["onset_full"]),
        helper.make_node("Cast", ["contour_w16"], ["contour_w"], to=TensorProto.FLOAT),
        helper.make_node("MatMul", ["note_full", "contour_w"], ["contour_full"]),
    ]
    inits = [
        const("pads", np.array([0, FFT // 2, 0, 0, FFT // 2, 0], dtype=np.int64)),
        const("hop", np.array(HOP, dtype=np.int64)),
        const("window", window),
        const("pitch_w16", pitch_weights().astype(np.float16)),
        const("tiny", np.array(1e-9, dtype=np.float32)),
        const("gate_level", np.array(40.0, dtype=np.float32)),
        const("frame_pads", np.array([0, 1, 0, 0, 0, 0], dtype=np.int64)),
        const("slice_start", np.array([0], dtype=np.int64)),
        const("slice_end", np.array([NOTE_FRAMES], dtype=np.int64)),
        const("slice_axis", np.array([1], dtype=np.int64)),
        const("rise_knee", np.array(0.05, dtype=np.float32)),
        const("contour_w16", contour_weights().astype(np.float16)),
    ]
    full = {"onset": "onset_full", "note": "note_full", "contour": "contour_full"}
    bins = {"onset": 88, "note": 88, "contour": 264}
    if frames != NOTE_FRAMES:
        # A model whose outputs hold fewer frames than the contract's.
        inits += [const("short_start", np.array([0], dtype=np.int64)),
                  const("short_end", np.array([frames], dtype=np.int64))]
        for key in list(full):
            nodes.append(helper.make_node("Slice", [full[key], "short_start", "short_end", "slice_axis"],
                                          [full[key] + "_short"]))
            full[key] += "_short"
    outs = []
    for name, key in list(zip(output_names, order))[:outputs]:
        nodes.append(helper.make_node("Identity", [full[key]], [name]))
        outs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, ["batch", frames, bins[key]]))
    nodes.insert(0, helper.make_node("Identity", ["serving_default_input_2:0"], ["x"]))
    inputs = [helper.make_tensor_value_info("serving_default_input_2:0", TensorProto.FLOAT, ["batch", NOTE_SAMPLES, 1])]
    return helper.make_graph(nodes, "basic_pitch_stand_in", inputs, outs, inits)


def mel_centres():
    def mel(f):
        return 2595.0 * np.log10(1.0 + f / 700.0)

    mels = np.linspace(mel(30.0), mel(22050.0), MEL_BANDS + 2)
    edges = 700.0 * (10.0 ** (mels / 2595.0) - 1.0)
    return edges[1:-1]


# Frequency range of each drum class: kick, snare, tom, closed hi-hat, ride,
# open hi-hat, crash, side stick.
DRUM_BANDS = [(30, 120), (1000, 3500), (150, 500), (7000, 14000), (4000, 6500), (14000, 22050), (500, 1000),
              (3500, 4000)]


def band_weights():
    centres = mel_centres()
    w = np.zeros((MEL_BANDS, 8), dtype=np.float32)
    for c, (lo, hi) in enumerate(DRUM_BANDS):
        inside = (centres >= lo) & (centres < hi)
        w[inside, c] = 1.0 / max(int(inside.sum()), 1)
    return w


def drum_graph(spectrogram_name="spectrogram:0", onset_name="drum_onsets:0", velocity_name="drum_velocities:0",
               length_input=None, extra_output=None, slow_layers=0, filler_floats=1_260_000, frames_out="frames"):
    nodes, inits = [], []
    source = spectrogram_name
    if slow_layers:
        # Heavy dense layers that cancel out: a model that takes seconds.
        rng = np.random.default_rng(7)
        a = rng.standard_normal((MEL_BANDS, 2048)).astype(np.float32) * 0.01
        inits += [const("slow_a", a), const("slow_zero", np.zeros((2048, MEL_BANDS), dtype=np.float32))]
        for i in range(slow_layers):
            nodes += [helper.make_node("MatMul", [source, "slow_a"], [f"slow_h{i}"]),
                      helper.make_node("MatMul", [f"slow_h{i}", "slow_zero"], [f"slow_z{i}"]),
                      helper.make_node("Add", [source, f"slow_z{i}"], [f"slow_out{i}"])]
            source = f"slow_out{i}"
    nodes += [
        # Band level: the mean power of the band's mel bands, back in dB.
        helper.make_node("Mul", [source, "db_to_log"], ["log_power"]),
        helper.make_node("Exp", ["log_power"], ["power"]),
        helper.make_node("MatMul", ["power", "band_w"], ["band_power"]),
        helper.make_node("Add", ["band_power", "tiny_power"], ["band_power_safe"]),
        helper.make_node("Log", ["band_power_safe"], ["band_log"]),
        helper.make_node("Mul", ["band_log", "log_to_db"], ["level"]),
        # Previous frame's level: the first frame repeats itself (no rise).
        helper.make_node("Slice", ["level", "first_start", "first_end", "frame_axis"], ["level_first"]),
        helper.make_node("Slice", ["level", "first_start", "last_end", "frame_axis"], ["level_head"]),
        helper.make_node("Concat", ["level_first", "level_head"], ["level_prev"], axis=1),
        helper.make_node("Sub", ["level", "level_prev"], ["rise"]),
        helper.make_node("Sub", ["rise", "rise_offset"], ["rise_centred"]),
        helper.make_node("Mul", ["rise_centred", "rise_slope"], ["rise_scaled"]),
        helper.make_node("Sigmoid", ["rise_scaled"], ["rise_p"]),
        helper.make_node("ReduceMax", ["level"], ["frame_top"], axes=[-1], keepdims=1),
        helper.make_node("Sub", ["level", "frame_top"], ["lead"]),
        helper.make_node("Add", ["lead", "lead_offset"], ["lead_centred"]),
        helper.make_node("Mul", ["lead_centred", "lead_slope"], ["lead_scaled"]),
        helper.make_node("Sigmoid", ["lead_scaled"], ["lead_p"]),
        helper.make_node("Mul", ["rise_p", "lead_p"], ["onsets_raw"]),
        helper.make_node("ReduceMax", ["level"], ["clip_top"], keepdims=1),
        helper.make_node("Sub", ["level", "clip_top"], ["below_top"]),
        helper.make_node("Add", ["below_top", "velocity_range"], ["velocity_shift"]),
        helper.make_node("Div", ["velocity_shift", "velocity_range"], ["velocity_lin"]),
        helper.make_node("Clip", ["velocity_lin", "zero", "one"], ["velocities_raw"]),
        # File weight like the trained model's; folded away when the session loads.
        helper.make_node("ReduceMin", ["filler"], ["filler_min"], keepdims=0),
        helper.make_node("Mul", ["filler_min", "zero"], ["filler_zero"]),
        helper.make_node("Add", ["onsets_raw", "filler_zero"], [onset_name]),
    ]
    inits += [
        const("band_w", band_weights()),
        const("db_to_log", np.array(np.log(10.0) / 10.0, dtype=np.float32)),
        const("log_to_db", np.array(10.0 / np.log(10.0), dtype=np.float32)),
        const("tiny_power", np.array(1e-12, dtype=np.float32)),
        const("first_start", np.array([0], dtype=np.int64)),
        const("first_end", np.array([1], dtype=np.int64)),
        const("last_end", np.array([-1], dtype=np.int64)),
        const("frame_axis", np.array([1], dtype=np.int64)),
        const("rise_offset", np.array(6.0, dtype=np.float32)),
        const("rise_slope", np.array(0.5, dtype=np.float32)),
        const("lead_offset", np.array(20.0, dtype=np.float32)),
        const("lead_slope", np.array(0.5, dtype=np.float32)),
        const("velocity_range", np.array(60.0, dtype=np.float32)),
        const("zero", np.array(0.0, dtype=np.float32)),
        const("one", np.array(1.0, dtype=np.float32)),
        const("filler", np.linspace(0.0, 1.0, filler_floats, dtype=np.float32)),
    ]
    inputs = [helper.make_tensor_value_info(spectrogram_name, TensorProto.FLOAT, [1, "frames", MEL_BANDS])]
    if length_input:
        # This variant's velocities carry the frame count it was handed.
        inputs.append(helper.make_tensor_value_info(length_input, TensorProto.INT32, [1]))
        nodes += [helper.make_node("Cast", [length_input], ["length_f"], to=TensorProto.FLOAT),
                  helper.make_node("Mul", ["velocities_raw", "zero"], ["velocity_zero"]),
                  helper.make_node("Add", ["velocity_zero", "length_f"], [velocity_name])]
    else:
        nodes.append(helper.make_node("Identity", ["velocities_raw"], [velocity_name]))
    outs = [helper.make_tensor_value_info(onset_name, TensorProto.FLOAT, [1, frames_out, 8]),
            helper.make_tensor_value_info(velocity_name, TensorProto.FLOAT, [1, frames_out, 8])]
    if extra_output:
        nodes.append(helper.make_node("Identity", [onset_name], [extra_output]))
        outs.append(helper.make_tensor_value_info(extra_output, TensorProto.FLOAT, [1, "frames", 8]))
    return helper.make_graph(nodes, "e_gmd_stand_in", inputs, outs, inits)


def short_drum_graph():
    # Outputs of half the frames it was given: counts that do not match.
    g = drum_graph(onset_name="onsets_full", velocity_name="velocities_full", filler_floats=16)
    del g.output[:]
    half = [helper.make_node("Shape", ["onsets_full"], ["out_shape"]),
            helper.make_node("Gather", ["out_shape", "one_index"], ["out_frames"], axis=0),
            helper.make_node("Div", ["out_frames", "two"], ["half_frames"]),
            helper.make_node("Unsqueeze", ["half_frames", "zero_axis"], ["half_end"]),
            helper.make_node("Slice", ["onsets_full", "first_start", "half_end", "frame_axis"], ["drum_onsets:0"]),
            helper.make_node("Slice", ["velocities_full", "first_start", "half_end", "frame_axis"],
                             ["drum_velocities:0"])]
    g.node.extend(half)
    g.initializer.extend([const("one_index", np.array(1, dtype=np.int64)), const("two", np.array(2, dtype=np.int64)),
                          const("zero_axis", np.array([0], dtype=np.int64))])
    g.output.extend([helper.make_tensor_value_info("drum_onsets:0", TensorProto.FLOAT, [1, "half", 8]),
                     helper.make_tensor_value_info("drum_velocities:0", TensorProto.FLOAT, [1, "half", 8])])
    return g


def main():
    args = sys.argv[1:]
    variants = bool(args) and args[0] == "--variants"
    if variants:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    if not variants:
        save(drum_graph(), os.path.join(out, "e_gmd_8hit_drums.onnx"))
        return
    save(note_graph(outputs=2), os.path.join(out, "note_two_outputs.onnx"))
    save(note_graph(output_names=("contour_out", "note_out", "onset_out"), order=("contour", "note", "onset")),
         os.path.join(out, "note_other_names.onnx"))
    save(note_graph(frames=100), os.path.join(out, "note_short_outputs.onnx"))
    save(drum_graph(length_input="length:0", filler_floats=16), os.path.join(out, "drum_length_input.onnx"))
    save(drum_graph(extra_output="drum_extra:0", filler_floats=16), os.path.join(out, "drum_three_outputs.onnx"))
    save(drum_graph(onset_name="first:0", velocity_name="second:0", filler_floats=16),
         os.path.join(out, "drum_unknown_names.onnx"))
    save(drum_graph(slow_layers=40, filler_floats=16), os.path.join(out, "drum_slow.onnx"))
    save(short_drum_graph(), os.path.join(out, "drum_short_outputs.onnx"))


if __name__ == "__main__":
    main()
