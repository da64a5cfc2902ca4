#!/usr/bin/env python3
"""Converts a TensorFlow.js graph model (model.json and its weight shards) to ONNX.

Only numpy and onnx are needed. Every tensor the graph can compute from its
constants and the known input shape (shapes, their slices and packs) is folded
at conversion time; the batch dimension stays symbolic. An op this converter
does not know stops it with a message naming the op and the node.

    convert_graph_model.py <model.json> <out.onnx> [--input NAME] [--output SIGNATURE_KEY=NAME]...

With no --output, the signature's outputs keep their own names in signature
order. The declared output order is the order of the --output options.
"""

import argparse
import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 17
INT64_MAX = np.iinfo(np.int64).max
INT64_MIN = np.iinfo(np.int64).min

DTYPES = {"DT_FLOAT": np.float32, "DT_INT32": np.int32, "DT_INT64": np.int64, "DT_BOOL": np.bool_}
MANIFEST_DTYPES = {"float32": np.float32, "int32": np.int32, "bool": np.bool_}
ONNX_TYPES = {np.dtype(np.float32): TensorProto.FLOAT, np.dtype(np.int32): TensorProto.INT32,
              np.dtype(np.int64): TensorProto.INT64, np.dtype(np.bool_): TensorProto.BOOL}


class ConversionError(Exception):
    pass


class Dynamic:
    """A tensor computed at run time: its ONNX name, shape (None = batch) and dtype."""

    def __init__(self, name, shape, dtype):
        self.name, self.shape, self.dtype = name, list(shape), np.dtype(dtype)


class ShapeValue:
    """An integer vector or scalar known at conversion time except for batch entries (None)."""

    def __init__(self, values, dtype):
        self.values = np.array(values, dtype=object)
        self.dtype = np.dtype(dtype)


def read_weights(model_dir, manifest):
    weights = {}
    for group in manifest:
        data = b"".join(open(os.path.join(model_dir, p), "rb").read() for p in group["paths"])
        offset = 0
        for w in group["weights"]:
            if "quantization" in w:
                raise ConversionError("quantised weight '%s' is not supported" % w["name"])
            if w["dtype"] not in MANIFEST_DTYPES:
                raise ConversionError("weight '%s' has the unsupported type %s" % (w["name"], w["dtype"]))
            dtype = np.dtype(MANIFEST_DTYPES[w["dtype"]])
            count = int(np.prod(w["shape"], dtype=np.int64))
            size = count * dtype.itemsize
            if offset + size > len(data):
                raise ConversionError("weight '%s' runs past the end of its shard" % w["name"])
            weights[w["name"]] = np.frombuffer(data, dtype=dtype, count=count, offset=offset).reshape(w["shape"]).copy()
            offset += size
    return weights


def attr_int(node, key, default=0):
    a = node.get("attr", {}).get(key)
    return int(a["i"]) if a and "i" in a else default


def attr_ints(node, key):
    a = node.get("attr", {}).get(key)
    return [int(v) for v in a["list"].get("i", [])] if a and "list" in a else []


def attr_str(node, key, default=""):
    import base64
    a = node.get("attr", {}).get(key)
    return base64.b64decode(a["s"]).decode() if a and "s" in a else default


def attr_strs(node, key):
    import base64
    a = node.get("attr", {}).get(key)
    return [base64.b64decode(s).decode() for s in a["list"].get("s", [])] if a and "list" in a else []


def attr_bool(node, key, default=False):
    a = node.get("attr", {}).get(key)
    return bool(a["b"]) if a and "b" in a else default


class Converter:
    def __init__(self, weights):
        self.weights = weights
        self.values = {}
        self.nodes = []
        self.initializers = []
        self.counter = 0

    # --- emitting ---------------------------------------------------------------------------------------------
    def fresh(self, hint):
        self.counter += 1
        return "%s__%d" % (hint.replace(":", "_"), self.counter)

    def const_name(self, array, hint="const"):
        name = self.fresh(hint)
        self.initializers.append(numpy_helper.from_array(np.asarray(array), name))
        return name

    def emit(self, op, inputs, hint, **attrs):
        out = self.fresh(hint)
        self.nodes.append(helper.make_node(op, inputs, [out], **attrs))
        return out

    def as_input(self, v, hint):
        """ONNX name for a value; constants become initialisers."""
        if isinstance(v, Dynamic):
            return v.name
        if isinstance(v, ShapeValue):
            raise ConversionError("'%s' needs a batch-dependent shape at run time, which is not supported" % hint)
        return self.const_name(v, hint)

    # --- helpers ----------------------------------------------------------------------------------------------
    def const(self, name, node):
        v = self.values[name]
        if isinstance(v, np.ndarray):
            return v
        raise ConversionError("%s node '%s' needs a constant for input '%s'" % (node["op"], node["name"], name))

    @staticmethod
    def shape_of(v):
        return list(v.shape) if isinstance(v, (Dynamic, np.ndarray)) else list(v.values.shape)

    # --- ops --------------------------------------------------------------------------------------------------
    def convert(self, node):
        op = node["op"]
        handler = getattr(self, "op_" + op.lstrip("_"), None)
        if handler is None:
            raise ConversionError("unsupported op '%s' (node '%s')" % (op, node["name"]))
        inputs = [i.split(":")[0] if not i.startswith("^") else None for i in node.get("input", [])]
        inputs = [i for i in inputs if i is not None]
        for i in inputs:
            if i not in self.values:
                raise ConversionError("node '%s' reads '%s', which is not defined before it" % (node["name"], i))
        self.values[node["name"]] = handler(node, inputs)

    def op_Const(self, node, inputs):
        if node["name"] in self.weights:
            return self.weights[node["name"]]
        t = node.get("attr", {}).get("value", {}).get("tensor", {})
        raise ConversionError("constant '%s' is not in the weights manifest (type %s)" % (node["name"], t.get("dtype")))

    def op_Placeholder(self, node, inputs):
        dims = node["attr"]["shape"]["shape"].get("dim", [])
        shape = [None if int(d.get("size", -1)) < 0 else int(d["size"]) for d in dims]
        dtype = DTYPES[node["attr"]["dtype"]["type"]]
        self.graph_inputs.append((node["name"], shape, dtype))
        return Dynamic(self.input_names.get(node["name"], node["name"]), shape, dtype)

    def op_Identity(self, node, inputs):
        return self.values[inputs[0]]

    def op_Shape(self, node, inputs):
        dtype = DTYPES[node.get("attr", {}).get("out_type", {}).get("type", "DT_INT32")]
        shape = self.shape_of(self.values[inputs[0]])
        if None in shape:
            return ShapeValue(shape, dtype)
        return np.array(shape, dtype=dtype)

    def strided_index(self, node, rank, inputs):
        begin, end, strides = (self.const(n, node).astype(np.int64) for n in inputs[1:4])
        bm, em = attr_int(node, "begin_mask"), attr_int(node, "end_mask")
        ellipsis, new_axis, shrink = (attr_int(node, k) for k in ("ellipsis_mask", "new_axis_mask", "shrink_axis_mask"))
        index = []
        spec_dims = sum(1 for i in range(len(begin)) if not (new_axis >> i) & 1 and not (ellipsis >> i) & 1)
        for i in range(len(begin)):
            if (ellipsis >> i) & 1:
                index.append(Ellipsis)
            elif (new_axis >> i) & 1:
                index.append(None)
            elif (shrink >> i) & 1:
                index.append(int(begin[i]))
            else:
                b = None if (bm >> i) & 1 else int(begin[i])
                e = None if (em >> i) & 1 else int(end[i])
                index.append(slice(b, e, int(strides[i])))
        if spec_dims > rank:
            raise ConversionError("StridedSlice node '%s' indexes more axes than its input has" % node["name"])
        return tuple(index)

    def op_StridedSlice(self, node, inputs):
        v = self.values[inputs[0]]
        shape = self.shape_of(v)
        index = self.strided_index(node, len(shape), inputs)
        if isinstance(v, np.ndarray):
            return np.array(v[index])
        if isinstance(v, ShapeValue):
            return self.fold_shape_value(v.values[index], v.dtype)
        # Run time: one Slice over the indexed axes, then the new axes and the shrunk ones.
        if Ellipsis in index:
            e = index.index(Ellipsis)
            fill = len(shape) - sum(1 for x in index if x is not None and x is not Ellipsis)
            index = index[:e] + (slice(None),) * fill + index[e + 1:]
        starts, ends, axes, steps, squeeze, unsqueeze = [], [], [], [], [], []
        out_shape = []
        axis = 0
        out_axis = 0
        for item in index:
            if item is None:
                unsqueeze.append(out_axis)
                out_shape.append(1)
                out_axis += 1
                continue
            dim = shape[axis]
            if isinstance(item, int):
                starts.append(item)
                ends.append(item + 1 if item != -1 else INT64_MAX)
                steps.append(1)
                axes.append(axis)
                squeeze.append(axis)
            else:
                step = item.step or 1
                if step == 0:
                    raise ConversionError("StridedSlice node '%s' has a zero stride" % node["name"])
                start = item.start if item.start is not None else (0 if step > 0 else INT64_MAX)
                stop = item.stop if item.stop is not None else (INT64_MAX if step > 0 else INT64_MIN)
                if not (start in (0,) and stop == INT64_MAX and step == 1):
                    starts.append(start)
                    ends.append(stop)
                    steps.append(step)
                    axes.append(axis)
                if dim is None:
                    if start not in (0,) or stop != INT64_MAX or step != 1:
                        raise ConversionError("StridedSlice node '%s' slices the batch axis" % node["name"])
                    out_shape.append(None)
                else:
                    out_shape.append(len(range(dim)[item]))
                out_axis += 1
            axis += 1
        out_shape += shape[axis:]
        name = v.name
        if axes:
            name = self.emit("Slice", [name, self.const_name(np.array(starts, np.int64), "starts"),
                                       self.const_name(np.array(ends, np.int64), "ends"),
                                       self.const_name(np.array(axes, np.int64), "axes"),
                                       self.const_name(np.array(steps, np.int64), "steps")], node["name"])
        if squeeze:
            name = self.emit("Squeeze", [name, self.const_name(np.array(squeeze, np.int64), "axes")], node["name"])
        if unsqueeze:
            name = self.emit("Unsqueeze", [name, self.const_name(np.array(unsqueeze, np.int64), "axes")], node["name"])
        return Dynamic(name, out_shape, v.dtype)

    @staticmethod
    def fold_shape_value(values, dtype):
        values = np.array(values, dtype=object)
        if any(x is None for x in values.flat):
            return ShapeValue(values, dtype)
        return values.astype(dtype)

    def op_Pack(self, node, inputs):
        vals = [self.values[i] for i in inputs]
        axis = attr_int(node, "axis")
        if all(not isinstance(v, Dynamic) for v in vals):
            arrays = [v.values if isinstance(v, ShapeValue) else np.asarray(v, dtype=object) for v in vals]
            dtype = vals[0].dtype
            return self.fold_shape_value(np.stack(arrays, axis=axis), dtype)
        shape = self.shape_of(vals[0])
        rank = len(shape) + 1
        a = axis if axis >= 0 else axis + rank
        parts = [self.emit("Unsqueeze", [self.as_input(v, node["name"]), self.const_name(np.array([a], np.int64), "axes")],
                           node["name"]) for v in vals]
        out = self.emit("Concat", parts, node["name"], axis=a)
        return Dynamic(out, shape[:a] + [len(vals)] + shape[a:], vals[0].dtype)

    def op_ConcatV2(self, node, inputs):
        axis = int(self.const(inputs[-1], node))
        vals = [self.values[i] for i in inputs[:-1]]
        if all(isinstance(v, np.ndarray) for v in vals):
            return np.concatenate(vals, axis=axis)
        shapes = [self.shape_of(v) for v in vals]
        rank = len(shapes[0])
        a = axis if axis >= 0 else axis + rank
        shape = list(shapes[0])
        shape[a] = None if any(s[a] is None for s in shapes) else sum(s[a] for s in shapes)
        dtype = next(v.dtype for v in vals if isinstance(v, Dynamic))
        out = self.emit("Concat", [self.as_input(v, node["name"]) for v in vals], node["name"], axis=a)
        return Dynamic(out, shape, dtype)

    def op_Reshape(self, node, inputs):
        v = self.values[inputs[0]]
        target = self.values[inputs[1]]
        if isinstance(target, ShapeValue):
            unknown = [x is None or (x is not None and int(x) == -1) for x in target.values.flat]
            if sum(unknown) != 1:
                raise ConversionError("Reshape node '%s' has more than one unknown dimension" % node["name"])
            dims = [-1 if u else int(x) for x, u in zip(target.values.flat, unknown)]
        elif isinstance(target, np.ndarray):
            dims = [int(x) for x in target.flat]
        else:
            raise ConversionError("Reshape node '%s' has a shape computed at run time" % node["name"])
        if isinstance(v, np.ndarray):
            return v.reshape(dims)
        shape = [None if d == -1 else d for d in dims]
        if dims.count(-1) == 1 and None not in v.shape:
            known = int(np.prod([d for d in dims if d != -1]))
            shape[dims.index(-1)] = int(np.prod(v.shape)) // known
        out = self.emit("Reshape", [v.name, self.const_name(np.array(dims, np.int64), "shape")], node["name"])
        return Dynamic(out, shape, v.dtype)

    def op_ExpandDims(self, node, inputs):
        v = self.values[inputs[0]]
        axis = int(self.const(inputs[1], node))
        if isinstance(v, np.ndarray):
            return np.expand_dims(v, axis)
        rank = len(v.shape) + 1
        a = axis if axis >= 0 else axis + rank
        out = self.emit("Unsqueeze", [v.name, self.const_name(np.array([a], np.int64), "axes")], node["name"])
        return Dynamic(out, v.shape[:a] + [1] + v.shape[a:], v.dtype)

    def op_Squeeze(self, node, inputs):
        v = self.values[inputs[0]]
        shape = self.shape_of(v)
        axes = attr_ints(node, "squeeze_dims") or [i for i, d in enumerate(shape) if d == 1]
        axes = sorted(a if a >= 0 else a + len(shape) for a in axes)
        for a in axes:
            if shape[a] != 1:
                raise ConversionError("Squeeze node '%s' removes axis %d of size %s" % (node["name"], a, shape[a]))
        if isinstance(v, np.ndarray):
            return np.squeeze(v, axis=tuple(axes))
        out = self.emit("Squeeze", [v.name, self.const_name(np.array(axes, np.int64), "axes")], node["name"])
        return Dynamic(out, [d for i, d in enumerate(shape) if i not in axes], v.dtype)

    def op_Transpose(self, node, inputs):
        v = self.values[inputs[0]]
        perm = [int(p) for p in self.const(inputs[1], node)]
        if isinstance(v, np.ndarray):
            return np.transpose(v, perm)
        out = self.emit("Transpose", [v.name], node["name"], perm=perm)
        return Dynamic(out, [v.shape[p] for p in perm], v.dtype)

    def pad(self, node, inputs, mode):
        v = self.values[inputs[0]]
        pads = self.const(inputs[1], node).astype(np.int64)
        if isinstance(v, np.ndarray):
            return np.pad(v, pads.tolist(), mode="constant" if mode == "constant" else "reflect")
        flat = list(pads[:, 0]) + list(pads[:, 1])
        args = [v.name, self.const_name(np.array(flat, np.int64), "pads")]
        if mode == "constant" and len(inputs) > 2:
            args.append(self.as_input(self.const(inputs[2], node).astype(v.dtype), "pad_value"))
        out = self.emit("Pad", args, node["name"], mode=mode)
        shape = [None if d is None else d + int(p[0]) + int(p[1]) for d, p in zip(v.shape, pads)]
        return Dynamic(out, shape, v.dtype)

    def op_Pad(self, node, inputs):
        return self.pad(node, inputs, "constant")

    op_PadV2 = op_Pad

    def op_MirrorPad(self, node, inputs):
        mode = attr_str(node, "mode")
        if mode != "REFLECT":
            raise ConversionError("MirrorPad node '%s' uses mode %s; only REFLECT is supported" % (node["name"], mode))
        return self.pad(node, inputs, "reflect")

    def conv(self, node, inputs, bias=None, relu=False):
        x = self.values[inputs[0]]
        w = self.const(inputs[1], node).astype(np.float32)
        if attr_str(node, "data_format", "NHWC") != "NHWC":
            raise ConversionError("Conv2D node '%s' is not NHWC" % node["name"])
        strides = attr_ints(node, "strides") or [1, 1, 1, 1]
        dilations = attr_ints(node, "dilations") or [1, 1, 1, 1]
        padding = attr_str(node, "padding")
        n, h, wd, c = x.shape
        kh, kw, ci, co = w.shape
        if c is None or c % ci != 0:
            raise ConversionError("Conv2D node '%s' has %s input channels for a filter of %d" % (node["name"], c, ci))
        group = c // ci
        sh, sw = strides[1], strides[2]
        dh, dw = dilations[1], dilations[2]

        def same(size, k, s, d):
            out = -(-size // s)
            total = max((out - 1) * s + (k - 1) * d + 1 - size, 0)
            return total // 2, total - total // 2, out

        if padding == "SAME":
            top, bottom, oh = same(h, kh, sh, dh)
            left, right, ow = same(wd, kw, sw, dw)
        elif padding == "VALID":
            top = bottom = left = right = 0
            oh = (h - (kh - 1) * dh - 1) // sh + 1
            ow = (wd - (kw - 1) * dw - 1) // sw + 1
        else:
            raise ConversionError("Conv2D node '%s' uses padding %s" % (node["name"], padding))
        nchw = self.emit("Transpose", [x.name], node["name"], perm=[0, 3, 1, 2])
        args = [nchw, self.const_name(np.transpose(w, (3, 2, 0, 1)), "filter")]
        if bias is not None:
            args.append(self.const_name(bias.astype(np.float32), "bias"))
        y = self.emit("Conv", args, node["name"], kernel_shape=[kh, kw], strides=[sh, sw], dilations=[dh, dw],
                      pads=[top, left, bottom, right], group=group)
        if relu:
            y = self.emit("Relu", [y], node["name"])
        out = self.emit("Transpose", [y], node["name"], perm=[0, 2, 3, 1])
        return Dynamic(out, [n, oh, ow, co], x.dtype)

    def op_Conv2D(self, node, inputs):
        return self.conv(node, inputs)

    def op_FusedConv2D(self, node, inputs):
        fused = attr_strs(node, "fused_ops")
        if fused not in (["BiasAdd"], ["BiasAdd", "Relu"]) or attr_int(node, "num_args") != 1:
            raise ConversionError("unsupported op '_FusedConv2D' with fused ops %s (node '%s')" % (fused, node["name"]))
        return self.conv(node, inputs[:2], bias=self.const(inputs[2], node), relu=len(fused) == 2)

    def unary(self, node, inputs, fold, op):
        v = self.values[inputs[0]]
        if isinstance(v, np.ndarray):
            return fold(v).astype(v.dtype)
        return Dynamic(self.emit(op, [v.name], node["name"]), v.shape, v.dtype)

    def op_Neg(self, node, inputs):
        return self.unary(node, inputs, np.negative, "Neg")

    def op_Sigmoid(self, node, inputs):
        return self.unary(node, inputs, lambda a: 1.0 / (1.0 + np.exp(-a)), "Sigmoid")

    def op_Sqrt(self, node, inputs):
        return self.unary(node, inputs, np.sqrt, "Sqrt")

    def op_Log(self, node, inputs):
        return self.unary(node, inputs, np.log, "Log")

    def op_Relu(self, node, inputs):
        return self.unary(node, inputs, lambda a: np.maximum(a, 0), "Relu")

    def op_Square(self, node, inputs):
        v = self.values[inputs[0]]
        if isinstance(v, np.ndarray):
            return v * v
        return Dynamic(self.emit("Mul", [v.name, v.name], node["name"]), v.shape, v.dtype)

    @staticmethod
    def broadcast(a, b):
        a, b = list(a), list(b)
        rank = max(len(a), len(b))
        a = [1] * (rank - len(a)) + a
        b = [1] * (rank - len(b)) + b
        out = []
        for x, y in zip(a, b):
            out.append(None if x is None or y is None and x == 1 else (y if x == 1 else x))
        return out

    def binary(self, node, inputs, fold, op):
        a, b = (self.values[i] for i in inputs[:2])
        if isinstance(a, np.ndarray) and isinstance(b, np.ndarray):
            return fold(a, b).astype(a.dtype)
        dtype = a.dtype if isinstance(a, Dynamic) else b.dtype
        out = self.emit(op, [self.as_input(a, node["name"]), self.as_input(b, node["name"])], node["name"])
        return Dynamic(out, self.broadcast(self.shape_of(a), self.shape_of(b)), dtype)

    def op_Mul(self, node, inputs):
        return self.binary(node, inputs, np.multiply, "Mul")

    def op_AddV2(self, node, inputs):
        return self.binary(node, inputs, np.add, "Add")

    op_Add = op_AddV2

    def op_Sub(self, node, inputs):
        return self.binary(node, inputs, np.subtract, "Sub")

    def op_RealDiv(self, node, inputs):
        return self.binary(node, inputs, np.divide, "Div")

    def op_DivNoNan(self, node, inputs):
        a, b = (self.values[i] for i in inputs[:2])
        if isinstance(a, np.ndarray) and isinstance(b, np.ndarray):
            with np.errstate(divide="ignore", invalid="ignore"):
                return np.where(b == 0, 0, a / np.where(b == 0, 1, b)).astype(a.dtype)
        dtype = a.dtype if isinstance(a, Dynamic) else b.dtype
        an, bn = self.as_input(a, node["name"]), self.as_input(b, node["name"])
        zero = self.const_name(np.array(0, dtype=dtype), "zero")
        one = self.const_name(np.array(1, dtype=dtype), "one")
        is_zero = self.emit("Equal", [bn, zero], node["name"])
        safe = self.emit("Where", [is_zero, one, bn], node["name"])
        quotient = self.emit("Div", [an, safe], node["name"])
        out = self.emit("Where", [is_zero, zero, quotient], node["name"])
        return Dynamic(out, self.broadcast(self.shape_of(a), self.shape_of(b)), dtype)

    def reduce(self, node, inputs, fold, op):
        v = self.values[inputs[0]]
        axes = [int(a) for a in np.atleast_1d(self.const(inputs[1], node))]
        keep = attr_bool(node, "keep_dims")
        if isinstance(v, np.ndarray):
            return fold(v, axis=tuple(axes), keepdims=keep).astype(v.dtype)
        rank = len(v.shape)
        axes = sorted(a if a >= 0 else a + rank for a in axes)
        if op == "ReduceSum":
            out = self.emit(op, [v.name, self.const_name(np.array(axes, np.int64), "axes")], node["name"],
                            keepdims=int(keep))
        else:
            out = self.emit(op, [v.name], node["name"], axes=axes, keepdims=int(keep))
        shape = [1 if i in axes else d for i, d in enumerate(v.shape)] if keep else \
            [d for i, d in enumerate(v.shape) if i not in axes]
        return Dynamic(out, shape, v.dtype)

    def op_Sum(self, node, inputs):
        return self.reduce(node, inputs, np.sum, "ReduceSum")

    def op_Min(self, node, inputs):
        return self.reduce(node, inputs, np.min, "ReduceMin")

    def op_Max(self, node, inputs):
        return self.reduce(node, inputs, np.max, "ReduceMax")

    def op_Mean(self, node, inputs):
        return self.reduce(node, inputs, np.mean, "ReduceMean")


def convert(model_path, out_path, input_name=None, outputs=None):
    model_dir = os.path.dirname(os.path.abspath(model_path))
    with open(model_path) as f:
        model = json.load(f)
    if model.get("format") != "graph-model":
        raise ConversionError("%s is not a TensorFlow.js graph model (format %r)" % (model_path, model.get("format")))
    weights = read_weights(model_dir, model.get("weightsManifest", []))
    signature = model.get("signature", {})
    conv = Converter(weights)
    conv.graph_inputs = []
    placeholders = [n["name"] for n in model["modelTopology"]["node"] if n["op"] == "Placeholder"]
    conv.input_names = {p: input_name for p in placeholders[:1]} if input_name else {}

    for node in model["modelTopology"]["node"]:
        conv.convert(node)

    sig_outputs = signature.get("outputs", {})
    if not outputs:
        outputs = [(key, key) for key in sig_outputs]
    graph_outputs = []
    for key, name in outputs:
        if key not in sig_outputs:
            raise ConversionError("the model's signature has no output '%s' (it has %s)" % (key, ", ".join(sig_outputs)))
        tensor = sig_outputs[key]["name"].split(":")[0]
        v = conv.values.get(tensor)
        if not isinstance(v, Dynamic):
            raise ConversionError("output '%s' is not computed from the input" % key)
        conv.nodes.append(helper.make_node("Identity", [v.name], [name]))
        dims = ["batch" if d is None else d for d in v.shape]
        graph_outputs.append(helper.make_tensor_value_info(name, ONNX_TYPES[v.dtype], dims))

    graph_inputs = []
    for tf_name, shape, dtype in conv.graph_inputs:
        dims = ["batch" if d is None else d for d in shape]
        graph_inputs.append(helper.make_tensor_value_info(conv.input_names.get(tf_name, tf_name),
                                                          ONNX_TYPES[np.dtype(dtype)], dims))

    graph = helper.make_graph(conv.nodes, "converted_graph_model", graph_inputs, graph_outputs, conv.initializers)
    onnx_model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="virodad")
    onnx_model.ir_version = 8
    onnx.checker.check_model(onnx_model)
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(onnx_model.SerializeToString())
    os.replace(tmp, out_path)


def main(argv):
    parser = argparse.ArgumentParser(description="Converts a TensorFlow.js graph model to ONNX.")
    parser.add_argument("model")
    parser.add_argument("out")
    parser.add_argument("--input", help="name of the ONNX input")
    parser.add_argument("--output", action="append", default=[], help="SIGNATURE_KEY=NAME, in declaration order")
    args = parser.parse_args(argv)
    outputs = []
    for o in args.output:
        key, sep, name = o.partition("=")
        if not sep:
            parser.error("--output wants SIGNATURE_KEY=NAME, not %r" % o)
        outputs.append((key, name))
    try:
        convert(args.model, args.out, args.input, outputs)
    except ConversionError as e:
        print("convert_graph_model: cannot convert %s: %s" % (args.model, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
