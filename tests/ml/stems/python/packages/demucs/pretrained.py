# "htdemucs" is one band-split model, "htdemucs_ft" a bag of four; each
# model's weights come through torch.hub from FAKE_DEMUCS_WEIGHTS_URL.
import os

from torch import hub

from .apply import BagOfModels, BandSplitModel


def get_model(name):
    counts = {"htdemucs": 1, "htdemucs_ft": 4}
    if name not in counts:
        raise ValueError("unknown model " + name)
    sources = os.environ.get("FAKE_DEMUCS_SOURCES", "drums,bass,other,vocals").split(",")
    url = os.environ.get("FAKE_DEMUCS_WEIGHTS_URL", "")
    # A chatty package: numbered lines of 60 characters on standard output.
    for n in range(int(os.environ.get("FAKE_DEMUCS_CHATTER", "0"))):
        print("chatter %05d " % n + "x" * 46, flush=True)
    models = []
    for i in range(counts[name]):
        if url:
            hub.load_state_dict_from_url("%s/%s-%d.th" % (url, name, i))
        models.append(BandSplitModel(sources))
    return BagOfModels(models) if len(models) > 1 else models[0]
