// Runs the published graph model on TensorFlow.js's pure JavaScript backend.
//   node run_reference.js <model.json> <in.f32> <out.f32>
// in.f32 holds windows of 43,844 float32 samples; out.f32 receives, per window,
// the contour (172 x 264), note (172 x 88) and onset (172 x 88) outputs.
'use strict';
const fs = require('fs');
const path = require('path');
const tf = require('@tensorflow/tfjs');

const SAMPLES = 43844;

async function main() {
  const [modelPath, inPath, outPath] = process.argv.slice(2);
  if (!outPath) throw new Error('usage: run_reference.js <model.json> <in.f32> <out.f32>');
  await tf.setBackend('cpu');
  const json = JSON.parse(fs.readFileSync(modelPath, 'utf8'));
  const specs = [];
  const shards = [];
  for (const group of json.weightsManifest) {
    specs.push(...group.weights);
    for (const p of group.paths) shards.push(fs.readFileSync(path.join(path.dirname(modelPath), p)));
  }
  const all = Buffer.concat(shards);
  const weightData = all.buffer.slice(all.byteOffset, all.byteOffset + all.byteLength);
  const model = await tf.loadGraphModel(tf.io.fromMemory({
    modelTopology: json.modelTopology, weightSpecs: specs, weightData,
    format: json.format, generatedBy: json.generatedBy, convertedBy: json.convertedBy, signature: json.signature,
  }));
  const raw = fs.readFileSync(inPath);
  const samples = new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength));
  const windows = Math.floor(samples.length / SAMPLES);
  if (windows < 1 || windows * SAMPLES !== samples.length) throw new Error('input is not whole windows of 43844 samples');
  const out = [];
  for (let w = 0; w < windows; ++w) {
    const x = tf.tensor3d(samples.subarray(w * SAMPLES, (w + 1) * SAMPLES), [1, SAMPLES, 1]);
    const ys = model.execute(x, ['Identity:0', 'Identity_1:0', 'Identity_2:0']);
    for (const y of ys) out.push(Buffer.from((await y.data()).buffer));
    tf.dispose([x, ...ys]);
  }
  const tmp = outPath + '.tmp';
  fs.writeFileSync(tmp, Buffer.concat(out));
  fs.renameSync(tmp, outPath);
}

main().catch((e) => { console.error('run_reference: ' + (e && e.message ? e.message : e)); process.exit(1); });
