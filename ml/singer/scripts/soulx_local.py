#!/usr/bin/env python3
"""Installs the local singing runtime and launches its server.

Written out by Virodad before every launch; the program reads this script's
log file for "STATUS:" and "PROGRESS:" lines. Exit codes: 0 done, 1 failed,
3 no voice profile, 130 cancelled.
"""

import argparse
import hashlib
import json
import os
import platform
import secrets
import shutil
import signal
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
import zipfile

EXIT_FAILED = 1
EXIT_NO_PROFILE = 3
EXIT_CANCELLED = 130
TORCH_VERSION = "2.11.0"
USER_AGENT = "Virodad-SoulX-Installer/1"
CHUNK = 1 << 20
TOKEN_FILE = "server-token"
TOKEN_VARIABLE = "VIRODAD_SOULX_TOKEN"
RUNTIME_IMPORTS = ["torch", "torchaudio", "transformers", "accelerate", "omegaconf", "einops", "librosa",
                   "soundfile", "numpy", "scipy", "tqdm", "g2p_en", "nltk", "fastapi", "uvicorn"]
RUNTIME_PACKAGES = ["transformers==4.41.2", "accelerate", "omegaconf", "einops", "librosa", "soundfile",
                    "numpy", "scipy", "tqdm", "g2p_en", "nltk", "fastapi", "uvicorn"]

# Outside addresses. Every download is https and is used only when its SHA-256
# matches; an entry without one is refused. "{ref}" and "{version}" are
# filled in; a checksum may also be a table keyed by that value. A JSON file
# of the same shape ("--sources", else "sources.json" in the root) replaces
# entries.
DEFAULT_SOURCES = {
    "pipBootstrap": {"url": "https://bootstrap.pypa.io/get-pip.py", "sha256": ""},
    "pipBootstrapForVersion": {"url": "https://bootstrap.pypa.io/pip/{version}/get-pip.py", "sha256": ""},
    "torchIndexCuda": "https://download.pytorch.org/whl/cu128",
    "torchIndexCpu": "https://download.pytorch.org/whl/cpu",
    "source": {"url": "", "sha256": ""},
    "model": {"url": "", "sha256": ""},
}


class Cancelled(Exception):
    pass


class Failure(Exception):
    pass


def say(text):
    print("[soulx-local] " + text, flush=True)


def status(text):
    print("STATUS: " + text, flush=True)


def progress(value):
    print("PROGRESS: %d" % max(0, min(100, int(value))), flush=True)


class Installer:
    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        self.packages = os.path.abspath(args.packages)
        self.cancel_file = getattr(args, "cancel_file", None)
        self.sources = load_sources(getattr(args, "sources", None), self.root)
        self.staging = os.path.join(self.root, "pip-install-tmp")

    # Cancellation: the program creates the cancel file, then waits a few
    # seconds before it kills this script.
    def check_cancel(self):
        if self.cancel_file and os.path.exists(self.cancel_file):
            raise Cancelled()

    def child_environment(self, pip=False):
        env = dict(os.environ)
        env.pop(TOKEN_VARIABLE, None)
        env["VIRODAD_USER_PY_PACKAGES"] = self.packages
        # The interpreter bundle appends the packages folder to its module
        # path at start-up; Debian's python3 gets it through PYTHONPATH.
        env["PYTHONPATH"] = os.pathsep.join(p for p in (env.get("PYTHONPATH", ""), self.packages) if p)
        env["PYTHONUTF8"] = "1"
        env["PYTHONIOENCODING"] = "utf-8"
        env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
        if pip:
            for name in ("TMPDIR", "TEMP", "TMP"):
                env[name] = self.staging
        return env

    def run_long(self, command, pip=False):
        """A child that writes into this script's own output; returns its exit code."""
        sys.stdout.flush()
        child = subprocess.Popen(command, env=self.child_environment(pip), stdout=sys.stdout,
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        while True:
            try:
                return child.wait(timeout=0.25)
            except subprocess.TimeoutExpired:
                pass
            if self.cancel_file and os.path.exists(self.cancel_file):
                stop_child(child)
                raise Cancelled()

    def probe(self, code, *arguments, limit=600):
        """Runs code with the packages folder first on the module path; True on exit 0."""
        program = "import sys; sys.path.insert(0, sys.argv[1]); del sys.argv[1]\n" + code
        child = subprocess.Popen([sys.executable, "-c", program, self.packages] + list(arguments),
                                 env=self.child_environment(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + limit
        output = b""
        while True:
            try:
                out, _ = child.communicate(timeout=0.25)
                output += out or b""
                break
            except subprocess.TimeoutExpired:
                pass
            if self.cancel_file and os.path.exists(self.cancel_file):
                stop_child(child)
                raise Cancelled()
            if time.monotonic() > deadline:
                stop_child(child)
                break
        if child.returncode != 0:
            lines = output.decode("utf-8", "replace").splitlines()[-12:]
            say("Probe failed (exit code %s):" % child.returncode)
            for line in lines:
                say("  " + line)
        return child.returncode == 0

    def download(self, source, target, label, span, key=None):
        download(source, target, label, span, key, self.check_cancel)

    def install(self, soulx_ref, torch_request):
        os.makedirs(self.root, exist_ok=True)
        os.makedirs(self.packages, exist_ok=True)
        manifest_path = os.path.join(self.root, "manifest.json")
        previous = read_json(manifest_path)
        if os.path.exists(manifest_path):
            os.remove(manifest_path)
        status("Checking required tools...")
        progress(1)
        self.check_cancel()

        flavour = choose_torch(torch_request)
        say("PyTorch build: " + flavour)
        try:
            flavour = self.install_packages(flavour)
        finally:
            shutil.rmtree(self.staging, ignore_errors=True)
        progress(52)
        self.check_cancel()

        self.install_source(soulx_ref)
        progress(58)
        self.check_cancel()

        model_record = self.install_model(previous)
        progress(96)
        self.check_cancel()

        status("Preparing the English phonemizer...")
        warm = ("import nltk\n"
                "for name in ('averaged_perceptron_tagger', 'averaged_perceptron_tagger_eng', 'cmudict'):\n"
                "    try:\n        nltk.download(name, quiet=True)\n    except Exception as e:\n        print(e)\n"
                "from g2p_en import G2p\nprint(G2p()('singer'))\n")
        if not self.probe(warm):
            say("The English phonemizer could not be prepared now; the server tries again at start-up.")
        progress(97)
        self.check_cancel()

        status("Verifying the installation...")
        source = os.path.join(self.root, "SoulX-Singer")
        if not self.probe("sys.path.insert(1, sys.argv[1]); import torch, soulxsinger", source):
            raise Failure("The installed SoulX runtime failed its import check (see the log).")

        manifest = {
            "version": 1,
            "soulxRef": soulx_ref,
            "torch": flavour,
            "python": platform.python_version(),
            "installedAt": int(time.time()),
            "model": model_record,
        }
        write_text_atomically(manifest_path, json.dumps(manifest, indent=2) + "\n")
        status("SoulX Singer is installed.")
        progress(100)

    def packages_usable(self, flavour):
        code = "import " + ", ".join(RUNTIME_IMPORTS)
        if flavour == "cuda":
            code += "\nassert torch.cuda.is_available()"
        return self.probe(code)

    def install_packages(self, flavour):
        """Returns the PyTorch build that is installed."""
        if self.packages_usable(flavour):
            say("The runtime packages are present.")
            return flavour
        if os.listdir(self.packages):
            status("Cleaning up a previous installation...")
            empty_folder(self.packages)
        self.reset_staging()
        self.check_cancel()

        if not self.probe("import pip"):
            status("Setting up pip...")
            if not self.bootstrap_pip():
                raise Failure("Could not install pip into the SoulX packages folder.")
        progress(3)
        self.check_cancel()

        if flavour == "cuda":
            status("Installing PyTorch (GPU build) and SoulX support libraries...")
        else:
            status("Installing PyTorch and SoulX support libraries...")
        progress(5)
        code, arguments = self.pip_install(flavour)
        if code != 0 and flavour == "cuda":
            say("The CUDA build of PyTorch could not be installed; falling back to the CPU build.")
            status("Installing PyTorch (CPU build) and SoulX support libraries...")
            self.reset_staging()
            flavour = "cpu"
            code, arguments = self.pip_install(flavour)
        if code != 0:
            raise Failure("pip install failed (exit code %d): %s" % (code, " ".join(arguments)))
        if not self.packages_usable("cpu"):
            raise Failure("The installed Python packages failed their import check (see the log).")
        return flavour

    def reset_staging(self):
        shutil.rmtree(self.staging, ignore_errors=True)
        os.makedirs(self.staging, mode=0o700)

    def bootstrap_pip(self):
        script = os.path.join(self.root, "get-pip.py")
        version = "%d.%d" % sys.version_info[:2]
        try:
            for attempt, (key, fill) in enumerate((("pipBootstrap", None), ("pipBootstrapForVersion", version))):
                try:
                    self.download(self.sources.get(key), script, "pip bootstrap", (1, 3), fill)
                except Failure as error:
                    say(str(error))
                    continue
                code = self.run_long([sys.executable, script, "--no-warn-script-location", "--target", self.packages],
                                     pip=True)
                if code == 0:
                    return True
                say("The pip bootstrap failed (exit code %d)." % code)
            return False
        finally:
            remove_quietly(script)

    def pip_install(self, flavour):
        if sys.platform == "darwin":
            torch = ["torch==" + TORCH_VERSION, "torchaudio==" + TORCH_VERSION]
            index = []
        else:
            tag = "cu128" if flavour == "cuda" else "cpu"
            torch = ["torch==%s+%s" % (TORCH_VERSION, tag), "torchaudio==%s+%s" % (TORCH_VERSION, tag)]
            url = self.sources.get("torchIndexCuda" if flavour == "cuda" else "torchIndexCpu")
            require_https(url, "the PyTorch package index")
            index = ["--extra-index-url", url]
        arguments = torch + RUNTIME_PACKAGES
        command = [sys.executable, "-m", "pip", "install", "--upgrade", "--no-input", "--progress-bar", "off",
                   "--disable-pip-version-check", "--target", self.packages] + index + arguments
        return self.run_long(command, pip=True), arguments

    def install_source(self, ref):
        source = os.path.join(self.root, "SoulX-Singer")
        marker = os.path.join(source, ".virodad-soulx-ref")
        if read_text(marker) == ref + "\n" and os.path.isdir(os.path.join(source, "soulxsinger")):
            say("The SoulX-Singer code is present.")
            return
        status("Downloading SoulX-Singer code...")
        archive = os.path.join(self.root, "SoulX-Singer-" + ref + ".zip")
        staging = os.path.join(self.root, "SoulX-Singer.extracting")
        try:
            self.download(self.sources.get("source"), archive, "SoulX-Singer code", (54, 58), ref)
            status("Unpacking SoulX-Singer code...")
            shutil.rmtree(staging, ignore_errors=True)
            os.makedirs(staging)
            extract_inside(archive, staging)
            folders = sorted(n for n in os.listdir(staging) if os.path.isdir(os.path.join(staging, n)))
            if not folders:
                raise Failure("The SoulX-Singer code archive holds no folder.")
            shutil.rmtree(source, ignore_errors=True)
            os.replace(os.path.join(staging, folders[0]), source)
            with open(marker, "w", encoding="utf-8") as f:
                f.write(ref + "\n")
        finally:
            remove_quietly(archive)
            shutil.rmtree(staging, ignore_errors=True)

    def install_model(self, previous):
        models = os.path.join(self.root, "models")
        os.makedirs(models, exist_ok=True)
        checkpoint = os.path.join(models, "model.pt")
        source = self.sources.get("model") or {}
        expected = checksum_of(source, None)
        if os.path.isfile(checkpoint):
            published = published_size(source.get("url", ""))
            size = os.path.getsize(checkpoint)
            if published is not None and published != size:
                say("The voice model on disk differs from the published one; downloading it again.")
                os.remove(checkpoint)
            elif not self.checkpoint_matched(checkpoint, previous, expected):
                say("The voice model on disk never matched its checksum; downloading it again.")
                os.remove(checkpoint)
            else:
                say("The voice model is present.")
        if not os.path.isfile(checkpoint):
            status("Downloading the SoulX-Singer voice model (2.8 GB)...")
            self.download(source, checkpoint, "voice model", (60, 96))
        stat = os.stat(checkpoint)
        return {"sha256": expected, "size": stat.st_size, "modifiedAt": int(stat.st_mtime)}

    def checkpoint_matched(self, checkpoint, previous, expected):
        # A checkpoint is loaded as a pickle: keep one only when it matched
        # its checksum once, as the last manifest notes it, or matches now.
        record = (previous or {}).get("model") or {}
        stat = os.stat(checkpoint)
        if expected and record.get("sha256") == expected and record.get("size") == stat.st_size \
                and record.get("modifiedAt") == int(stat.st_mtime):
            return True
        return bool(expected) and file_sha256(checkpoint, self.check_cancel) == expected

    # Launching the server.
    def serve(self, parent_pid, port, device):
        sys.path.insert(0, self.packages)
        if parent_pid > 0:
            threading.Thread(target=watch_parent, args=(parent_pid,), name="VirodadParentWatchdog",
                             daemon=True).start()
        source = os.path.join(self.root, "SoulX-Singer")
        marker = read_text(os.path.join(source, ".virodad-soulx-ref"))
        revision = marker.strip() if marker is not None else "local"
        profiles = collect_profiles(self.root, source)
        if not profiles:
            status("No SoulX voice prompt was found; reinstall the SoulX singer.")
            return EXIT_NO_PROFILE

        # A fresh token per launch: the server refuses requests without it.
        # The program reads it from the file, readable by this user only.
        token = secrets.token_urlsafe(32)
        token_path = os.path.join(self.root, TOKEN_FILE)
        write_private(token_path, token + "\n")
        package = os.path.join(source, "soulxsinger")
        command = [sys.executable, os.path.join(self.root, "server.py"),
                   "--soulx-root", source,
                   "--model", os.path.join(self.root, "models", "model.pt"),
                   "--config", os.path.join(package, "config", "soulxsinger.yaml"),
                   "--phoneset", os.path.join(package, "utils", "phoneme", "phone_set.json"),
                   "--artifact-dir", os.path.join(self.root, "renders"),
                   "--host", "127.0.0.1", "--port", str(port), "--device", device,
                   "--model-revision", "SoulX-Singer:" + revision, "--fp16", "--log-level", "warning"]
        for profile_id, metadata, wav in profiles:
            command += ["--profile", profile_id, metadata, wav]
        env = self.child_environment()
        env[TOKEN_VARIABLE] = token
        sys.stdout.flush()
        # A stop request or a lost parent ends the server with this launcher,
        # never leaving it running on its own.
        signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))
        child = None
        try:
            child = subprocess.Popen(command, cwd=self.root, env=env, stdout=sys.stdout, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
            SERVER_CHILD.append(child)
            return child.wait()
        finally:
            if child is not None and child.poll() is None:
                stop_child(child)
            remove_quietly(token_path)


def load_sources(path, root):
    sources = json.loads(json.dumps(DEFAULT_SOURCES))
    if not path:
        candidate = os.path.join(root, "sources.json")
        path = candidate if os.path.isfile(candidate) else None
    if path:
        overrides = read_json(path)
        if not isinstance(overrides, dict):
            raise Failure("The download settings in %s are not a JSON object." % path)
        sources.update(overrides)
    return sources


def checksum_of(source, key):
    value = (source or {}).get("sha256") or ""
    if isinstance(value, dict):
        value = value.get(key or "", "")
    return str(value).strip().lower()


def require_https(url, label):
    if not url:
        raise Failure("No download address is configured for the %s." % label)
    if urllib.parse.urlparse(url).scheme != "https":
        raise Failure("The address of the %s must use https." % label)


def request(url, headers=None, method="GET"):
    all_headers = {"User-Agent": USER_AGENT}
    all_headers.update(headers or {})
    return urllib.request.Request(url, headers=all_headers, method=method)


def published_size(url):
    if not url or urllib.parse.urlparse(url).scheme != "https":
        return None
    try:
        with urllib.request.urlopen(request(url, method="HEAD"), timeout=30) as answer:
            length = answer.headers.get("Content-Length")
            return int(length) if length is not None else None
    except (OSError, ValueError, urllib.error.URLError):
        return None


def download(source, target, label, span, key, check_cancel):
    """Fetches into target + ".part" (resumed when present) and moves it to
    target only when its SHA-256 matches; a mismatch deletes it."""
    source = source or {}
    url = (source.get("url") or "").replace("{ref}", key or "").replace("{version}", key or "")
    require_https(url, label)
    expected = checksum_of(source, key)
    if len(expected) != 64:
        raise Failure("No SHA-256 checksum is configured for the %s download." % label)
    part = target + ".part"
    have = os.path.getsize(part) if os.path.isfile(part) else 0
    headers = {"Range": "bytes=%d-" % have} if have > 0 else {}
    lo, hi = span
    try:
        answer = urllib.request.urlopen(request(url, headers), timeout=60)
    except urllib.error.HTTPError as error:
        if error.code == 416 and have > 0:
            answer = None  # the partial file is complete
        else:
            raise Failure("Download of %s failed: HTTP %d." % (label, error.code))
    except (OSError, urllib.error.URLError) as error:
        raise Failure("Download of %s failed: %s" % (label, error))

    total = have if answer is None else None
    if answer is not None:
        with answer:
            if have > 0 and answer.status != 206:
                have = 0
            length = answer.headers.get("Content-Length")
            content_range = answer.headers.get("Content-Range") or ""
            if "/" in content_range and content_range.rsplit("/", 1)[1].strip().isdigit():
                total = int(content_range.rsplit("/", 1)[1])
            elif length is not None and length.isdigit():
                total = int(length) + have
            done = have
            last_percent = None
            last_status = 0.0
            with open(part, "ab" if have > 0 else "wb") as out:
                while True:
                    check_cancel()
                    chunk = answer.read(CHUNK)
                    if not chunk:
                        break
                    out.write(chunk)
                    done += len(chunk)
                    if total:
                        percent = int(lo + (hi - lo) * min(1.0, done / total))
                        if percent != last_percent:
                            progress(percent)
                            last_percent = percent
                    now = time.monotonic()
                    if now - last_status >= 2.0:
                        text = "Downloading %s: %d MB" % (label, done // (1 << 20))
                        if total:
                            text += " of %d MB" % (total // (1 << 20))
                        status(text)
                        last_status = now
            if total is not None and done < total:
                raise Failure("Download of %s ended early (%d of %d bytes)." % (label, done, total))

    if file_sha256(part, check_cancel) != expected:
        remove_quietly(part)
        raise Failure("Download of %s did not match its checksum." % label)
    os.replace(part, target)


def file_sha256(path, check_cancel):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while True:
            check_cancel()
            block = f.read(CHUNK)
            if not block:
                return digest.hexdigest()
            digest.update(block)


def extract_inside(archive, folder):
    """Unpacks a zip archive, refusing members that would land outside folder."""
    base = os.path.realpath(folder)
    with zipfile.ZipFile(archive) as z:
        for member in z.infolist():
            destination = os.path.realpath(os.path.join(base, member.filename))
            if destination != base and not destination.startswith(base + os.sep):
                raise Failure("The SoulX-Singer code archive holds an unsafe path: " + member.filename)
        z.extractall(base)


def choose_torch(requested):
    requested = (requested or "auto").strip().lower()
    if requested == "auto":
        requested = os.environ.get("VIRODAD_SOULX_TORCH", "").strip().lower() or "auto"
    if sys.platform == "darwin" or requested == "cpu":
        return "cpu"
    if requested == "cuda":
        return "cuda"
    tool = shutil.which("nvidia-smi")
    if tool is None and os.name == "nt":
        candidate = os.path.join(os.environ.get("SystemRoot", r"C:\Windows"), "System32", "nvidia-smi.exe")
        tool = candidate if os.path.isfile(candidate) else None
    if tool is None:
        return "cpu"
    try:
        return "cuda" if subprocess.run([tool, "-L"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        timeout=20).returncode == 0 else "cpu"
    except (OSError, subprocess.TimeoutExpired):
        return "cpu"


def collect_profiles(root, source):
    found = []
    audio = os.path.join(source, "example", "audio")
    for profile_id, stem in (("default", "en_prompt"), ("mandarin-demo", "zh_prompt")):
        metadata, wav = os.path.join(audio, stem + ".json"), os.path.join(audio, stem + ".mp3")
        if os.path.isfile(metadata) and os.path.isfile(wav):
            found.append((profile_id, metadata, wav))
    folder = os.path.join(root, "profiles")
    if os.path.isdir(folder):
        for profile_id in sorted(os.listdir(folder)):
            metadata = os.path.join(folder, profile_id, "metadata.json")
            wav = os.path.join(folder, profile_id, "vocal.wav")
            if os.path.isfile(metadata) and os.path.isfile(wav):
                found.append((profile_id, metadata, wav))
    return found


def watch_parent(parent_pid):
    if os.name == "nt":
        import ctypes
        kernel = ctypes.windll.kernel32
        handle = kernel.OpenProcess(0x00100000, False, parent_pid)  # SYNCHRONIZE
        if handle:
            kernel.WaitForSingleObject(handle, 0xFFFFFFFF)
        stop_server_and_exit()
    original = os.getppid()
    while True:
        time.sleep(1.0)
        if os.getppid() != original:
            stop_server_and_exit()


# The server this launcher started, for the parent watch to stop.
SERVER_CHILD = []


def stop_server_and_exit():
    for child in SERVER_CHILD:
        if child.poll() is None:
            stop_child(child)
    os._exit(0)


def stop_child(child):
    child.terminate()
    try:
        child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()


def empty_folder(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            remove_quietly(path)


def remove_quietly(path):
    try:
        os.remove(path)
    except OSError:
        pass


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def read_json(path):
    text = read_text(path)
    if text is None:
        return None
    try:
        return json.loads(text)
    except ValueError:
        return None


def write_text_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


def write_private(path, text):
    remove_quietly(path)
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    parser = argparse.ArgumentParser(prog="soulx_local.py")
    parser.add_argument("--log-file")
    parser.add_argument("--sources", help="JSON file of download addresses and checksums")
    commands = parser.add_subparsers(dest="command", required=True)
    install = commands.add_parser("install")
    install.add_argument("--root", required=True)
    install.add_argument("--packages", required=True)
    install.add_argument("--soulx-ref", required=True)
    install.add_argument("--cancel-file")
    install.add_argument("--torch", choices=["auto", "cuda", "cpu"], default="auto")
    serve = commands.add_parser("serve")
    serve.add_argument("--root", required=True)
    serve.add_argument("--packages", required=True)
    serve.add_argument("--parent-pid", type=int, default=0)
    serve.add_argument("--port", type=int, default=17392)
    serve.add_argument("--device", default="auto")
    args = parser.parse_args(argv)

    if args.log_file:
        log = open(args.log_file, "a", encoding="utf-8", buffering=1)
        sys.stdout = sys.stderr = log

    try:
        installer = Installer(args)
        if args.command == "install":
            installer.install(args.soulx_ref, args.torch)
            return 0
        return installer.serve(args.parent_pid, args.port, args.device)
    except Cancelled:
        status("Cancelled.")
        return EXIT_CANCELLED
    except Failure as error:
        status("Failed: %s" % error)
        return EXIT_FAILED
    except Exception as error:  # anything else still ends with a status line
        status("Failed: %s" % error)
        return EXIT_FAILED


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
