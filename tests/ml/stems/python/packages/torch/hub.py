# The download routine of torch.hub, shaped as the real one: its own
# reference to the progress bar class, a byte count per chunk.
import os
import urllib.request

from tqdm import tqdm


def get_dir():
    return os.path.join(os.environ.get("TORCH_HOME", os.path.expanduser("~/.cache/torch")), "hub")


def download_url_to_file(url, dst, hash_prefix=None, progress=True):
    with urllib.request.urlopen(url) as response:
        total = int(response.headers.get("Content-Length") or 0)
        with tqdm(total=total, disable=not progress, unit="B", unit_scale=True, unit_divisor=1024) as bar:
            with open(dst + ".partial", "wb") as f:
                while True:
                    chunk = response.read(65536)
                    if not chunk:
                        break
                    f.write(chunk)
                    bar.update(len(chunk))
    os.replace(dst + ".partial", dst)


def load_state_dict_from_url(url, model_dir=None, progress=True, check_hash=False, file_name=None):
    folder = model_dir or os.path.join(get_dir(), "checkpoints")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, file_name or os.path.basename(url))
    if not os.path.exists(target):
        download_url_to_file(url, target, progress=progress)
    return {"size": os.path.getsize(target)}
