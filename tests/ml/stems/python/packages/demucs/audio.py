import numpy as np


def convert_audio(wav, from_samplerate, to_samplerate, channels):
    if wav.shape[0] != channels:
        if channels == 1:
            wav = wav.mean(0, keepdims=True)
        elif wav.shape[0] == 1:
            wav = np.repeat(wav, channels, axis=0)
        else:
            wav = wav[:channels]
    if from_samplerate != to_samplerate:
        length = int(round(wav.shape[-1] * to_samplerate / from_samplerate))
        old = np.arange(wav.shape[-1]) / from_samplerate
        new = np.arange(length) / to_samplerate
        wav = np.stack([np.interp(new, old, c) for c in wav]).astype(np.float32).view(type(wav))
    return wav
