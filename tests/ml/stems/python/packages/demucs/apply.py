# Separation by frequency bands instead of a network: drums above 4 kHz,
# bass below 250 Hz, vocals in between up to 2 kHz, the rest "other".
import os
import time

import numpy as np
import tqdm

BANDS = {"bass": (0, 250), "vocals": (250, 2000), "other": (2000, 4000), "drums": (4000, 1e9)}


class BandSplitModel:
    samplerate = 44100
    audio_channels = 2
    segment_seconds = 1.0

    def __init__(self, sources):
        self.sources = sources

    def cpu(self):
        return self

    def eval(self):
        return self

    def separate(self, mix):
        spectrum = np.fft.rfft(np.asarray(mix), axis=-1)
        freqs = np.fft.rfftfreq(mix.shape[-1], 1.0 / self.samplerate)
        out = []
        for name in self.sources:
            low, high = BANDS.get(name, (0, 0))
            mask = (freqs >= low) & (freqs < high)
            out.append(np.fft.irfft(spectrum * mask, n=mix.shape[-1], axis=-1))
        return np.stack(out, axis=1).astype(np.float32).view(type(mix))


class BagOfModels:
    def __init__(self, models):
        self.models = models
        self.samplerate = models[0].samplerate
        self.audio_channels = models[0].audio_channels
        self.sources = models[0].sources

    def cpu(self):
        return self

    def eval(self):
        return self


def apply_model(model, mix, shifts=1, split=True, overlap=0.25, transition_power=1.0, progress=False,
                device=None, num_workers=0, segment=None, pool=None):
    if isinstance(model, BagOfModels):
        total = None
        for sub in model.models:
            out = apply_model(sub, mix, shifts, split, overlap, transition_power, progress, device, num_workers)
            total = out if total is None else total + out
        return total / len(model.models)
    step = max(1, int(model.samplerate * model.segment_seconds))
    chunks = list(range(0, mix.shape[-1], step))
    delay = float(os.environ.get("FAKE_DEMUCS_CHUNK_SECONDS", "0"))
    for _ in (tqdm.tqdm(chunks) if progress else chunks):
        if delay:
            time.sleep(delay)
    return model.separate(mix)
