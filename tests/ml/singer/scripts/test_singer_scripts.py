"""The local singing runtime's two scripts, run as the program runs them:
the installer against a local https server and a fake pip, the server over
a fake model that sings sine tones.

usage: test_singer_scripts.py SCRIPTS_FOLDER [unittest arguments]
"""

import hashlib
import http.server
import io
import json
import os
import shutil
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import wave
import zipfile

SCRIPTS = None
PYTHON = sys.executable
REF = "abc123"

STUB_MODULES = ["torch", "torchaudio", "transformers", "accelerate", "omegaconf", "einops", "librosa",
                "soundfile", "scipy", "tqdm", "g2p_en", "nltk"]

FAKE_PIP = r'''
import json, os, sys
args = sys.argv[1:]
log = os.environ.get("FAKE_PIP_LOG")
if log:
    with open(log, "a") as f:
        f.write(json.dumps(args) + "\n")
print("Collecting torch")
print("Downloading torch-2.11.0.whl (200.0 MB)")
fail = os.environ.get("FAKE_PIP_FAIL", "")
if fail and any(fail in a for a in args):
    print("ERROR: No matching distribution found for " + fail)
    sys.exit(1)
target = args[args.index("--target") + 1]
stubs = json.loads(os.environ["FAKE_PIP_STUBS"])
for name, text in stubs.items():
    os.makedirs(os.path.join(target, name), exist_ok=True)
    with open(os.path.join(target, name, "__init__.py"), "w") as f:
        f.write(text)
print("Successfully installed " + " ".join(stubs))
'''

STUB_TEXT = {
    "torch": "class cuda:\n    @staticmethod\n    def is_available():\n        return False\n",
    "g2p_en": "class G2p:\n    def __call__(self, text):\n        return ['S', 'IH1', 'NG', ' ', 'ER0'] if text else []\n",
    "nltk": "def download(*a, **k):\n    return True\n",
}

BACKEND = r'''
import math

class Backend:
    sample_rate = 16000
    default_steps = 4
    default_cfg = 1.0

    def prepare_prompt(self, wav, metadata):
        return {"wav": wav}

    def render(self, prompt, segment, steps, cfg, control, pitch_shift):
        out = []
        for duration, pitch in zip(segment["duration"].split(), segment["note_pitch"].split()):
            count = int(round(float(duration) * self.sample_rate))
            midi = int(pitch)
            if midi <= 0:
                out.extend([0.0] * count)
                continue
            freq = 440.0 * 2 ** ((midi + pitch_shift - 69) / 12.0)
            out.extend(0.5 * math.sin(2 * math.pi * freq * i / self.sample_rate) for i in range(count))
        return out

def load(model, config, phoneset, device, fp16):
    return Backend()
'''


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def source_archive():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        top = "SoulX-Singer-" + REF + "/"
        z.writestr(top + "soulxsinger/__init__.py", "")
        z.writestr(top + "soulxsinger/virodad_backend.py", BACKEND)
        z.writestr(top + "soulxsinger/config/soulxsinger.yaml", "steps: 4\n")
        z.writestr(top + "soulxsinger/utils/phoneme/phone_set.json", "[]")
        z.writestr(top + "example/audio/en_prompt.json", "{}")
        z.writestr(top + "example/audio/en_prompt.mp3", b"ID3")
    return buffer.getvalue()


class Files(http.server.BaseHTTPRequestHandler):
    """Serves bytes by path with byte ranges; can cut the first answer short."""

    files = {}
    seen = []
    cut_after = {}
    delay = {}

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        data = self.files.get(self.path)
        if data is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()

    def do_GET(self):
        Files.seen.append((self.path, self.headers.get("Range"), self.headers.get("User-Agent")))
        data = self.files.get(self.path)
        if data is None:
            self.send_error(404)
            return
        start = 0
        ranged = self.headers.get("Range")
        if ranged:
            start = int(ranged.split("=")[1].split("-")[0])
            if start >= len(data):
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(data))
                self.end_headers()
                return
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(len(data) - start))
        self.end_headers()
        body = data[start:]
        cut = Files.cut_after.pop(self.path, None)
        if cut is not None:
            self.wfile.write(body[:cut])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        pause = Files.delay.get(self.path, 0)
        for i in range(0, len(body), 1 << 16):
            self.wfile.write(body[i:i + (1 << 16)])
            if pause:
                time.sleep(pause)


class Fixture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="singer-scripts-")
        cert, key = os.path.join(cls.base, "cert.pem"), os.path.join(cls.base, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.cert = cert
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Files)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        cls.server = server
        cls.address = "https://127.0.0.1:%d" % server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()

        cls.archive = source_archive()
        cls.model = os.urandom(3 * (1 << 20) + 12345)
        cls.get_pip = ("import os, sys\nt = sys.argv[sys.argv.index('--target') + 1]\n"
                       "os.makedirs(os.path.join(t, 'pip'), exist_ok=True)\n"
                       "open(os.path.join(t, 'pip', '__init__.py'), 'w').close()\n"
                       "open(os.path.join(t, 'pip', '__main__.py'), 'w').write(%r)\n" % FAKE_PIP).encode()
        Files.files = {"/get-pip.py": cls.get_pip, "/3.11/get-pip.py": cls.get_pip,
                       "/src/%s.zip" % REF: cls.archive, "/model.pt": cls.model}
        # An interpreter without pip: Debian's may have one, which this hides
        # until the bootstrap has put one into the packages folder.
        cls.no_pip = os.path.join(cls.base, "nopip")
        os.makedirs(os.path.join(cls.no_pip, "pip"))
        with open(os.path.join(cls.no_pip, "pip", "__init__.py"), "w") as f:
            f.write("import os\n"
                    "_real = os.path.join(os.environ.get('VIRODAD_USER_PY_PACKAGES', ''), 'pip')\n"
                    "if not os.path.isfile(os.path.join(_real, '__main__.py')):\n"
                    "    raise ImportError('No module named pip')\n"
                    "__path__[:] = [_real]\n")
        cls.fake_pip = os.path.join(cls.base, "fakepip")
        os.makedirs(os.path.join(cls.fake_pip, "pip"))
        open(os.path.join(cls.fake_pip, "pip", "__init__.py"), "w").close()
        with open(os.path.join(cls.fake_pip, "pip", "__main__.py"), "w") as f:
            f.write(FAKE_PIP)

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        shutil.rmtree(cls.base, ignore_errors=True)

    def setUp(self):
        # A quote and blanks in the folder names, as a user's folder may have.
        self.root = tempfile.mkdtemp(prefix="it's a root ", dir=self.base)
        self.packages = os.path.join(self.root, "packages")
        self.log = os.path.join(self.root, "install.log")
        self.pip_log = os.path.join(self.root, "pip.log")
        for name in ("soulx_local.py", "server.py"):
            shutil.copy(os.path.join(SCRIPTS, name), self.root)
        Files.seen.clear()
        Files.cut_after.clear()
        Files.delay.clear()
        self.sources = {
            "pipBootstrap": {"url": self.address + "/get-pip.py", "sha256": sha256(self.get_pip)},
            "pipBootstrapForVersion": {"url": self.address + "/{version}/get-pip.py",
                                       "sha256": {"3.11": sha256(self.get_pip)}},
            "torchIndexCpu": self.address + "/whl/cpu",
            "torchIndexCuda": self.address + "/whl/cu128",
            "source": {"url": self.address + "/src/{ref}.zip", "sha256": {REF: sha256(self.archive)}},
            "model": {"url": self.address + "/model.pt", "sha256": sha256(self.model)},
        }

    def write_sources(self):
        with open(os.path.join(self.root, "sources.json"), "w") as f:
            json.dump(self.sources, f)

    def environment(self, pip_present=True, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VIRODAD_SOULX_TORCH")}
        env["SSL_CERT_FILE"] = self.cert
        env["FAKE_PIP_LOG"] = self.pip_log
        env["FAKE_PIP_STUBS"] = json.dumps({n: STUB_TEXT.get(n, "") for n in STUB_MODULES})
        env["VIRODAD_SOULX_TORCH"] = "cpu"
        env["PYTHONPATH"] = self.fake_pip if pip_present else self.no_pip
        env.update(extra)
        return env

    def install(self, pip_present=True, cancel_file=None, **extra):
        self.write_sources()
        command = [PYTHON, os.path.join(self.root, "soulx_local.py"), "--log-file", self.log, "install",
                   "--root", self.root, "--packages", self.packages, "--soulx-ref", REF, "--torch", "auto"]
        if cancel_file:
            command += ["--cancel-file", cancel_file]
        result = subprocess.run(command, env=self.environment(pip_present, **extra), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=300)
        self.assertEqual(result.stdout, b"", "everything goes to the log file")
        return result.returncode

    def log_lines(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def pip_runs(self):
        if not os.path.exists(self.pip_log):
            return []
        with open(self.pip_log) as f:
            return [json.loads(line) for line in f]

    def manifest(self):
        with open(os.path.join(self.root, "manifest.json")) as f:
            return f.read()


class Installer(Fixture):
    def test_install_writes_everything_and_the_manifest_last(self):
        self.assertEqual(self.install(), 0, "\n".join(self.log_lines()))
        text = self.manifest()
        manifest = json.loads(text)
        self.assertTrue(text.endswith("}\n"))
        self.assertEqual(list(manifest)[:5], ["version", "soulxRef", "torch", "python", "installedAt"])
        self.assertEqual((manifest["version"], manifest["soulxRef"], manifest["torch"]), (1, REF, "cpu"))
        self.assertEqual(manifest["model"]["sha256"], sha256(self.model))
        self.assertEqual(manifest["model"]["size"], len(self.model))
        with open(os.path.join(self.root, "SoulX-Singer", ".virodad-soulx-ref")) as f:
            self.assertEqual(f.read(), REF + "\n")
        with open(os.path.join(self.root, "models", "model.pt"), "rb") as f:
            self.assertEqual(f.read(), self.model)
        for temporary in ("pip-install-tmp", "get-pip.py", "SoulX-Singer-%s.zip" % REF, "SoulX-Singer.extracting",
                          "models/model.pt.part"):
            self.assertFalse(os.path.exists(os.path.join(self.root, temporary)), temporary)
        lines = self.log_lines()
        self.assertIn("STATUS: SoulX Singer is installed.", lines)
        self.assertEqual([l for l in lines if l.startswith("PROGRESS:")][-1], "PROGRESS: 100")
        progress = [int(l.split(":")[1]) for l in lines if l.startswith("PROGRESS:")]
        self.assertEqual(progress, sorted(progress))
        # One pip run: the CPU pins and every runtime package, into the packages folder.
        runs = self.pip_runs()
        self.assertEqual(len(runs), 1)
        args = runs[0]
        self.assertEqual(args[:2], ["install", "--upgrade"])
        self.assertEqual(args[args.index("--target") + 1], self.packages)
        self.assertIn("torch==2.11.0+cpu", args)
        self.assertIn("transformers==4.41.2", args)
        self.assertEqual(args[args.index("--extra-index-url") + 1], self.address + "/whl/cpu")
        self.assertTrue(all(agent == "Virodad-SoulX-Installer/1" for _, _, agent in Files.seen))

        # Again: packages, source and model are kept; nothing is downloaded.
        Files.seen.clear()
        self.assertEqual(self.install(), 0)
        self.assertEqual(len(self.pip_runs()), 1)
        self.assertEqual(Files.seen, [])

    def test_bootstrap_installs_pip_into_the_packages_folder(self):
        self.assertEqual(self.install(pip_present=False), 0, "\n".join(self.log_lines()))
        self.assertIn("STATUS: Setting up pip...", self.log_lines())
        self.assertTrue(os.path.isfile(os.path.join(self.packages, "pip", "__main__.py")))
        self.assertFalse(os.path.exists(os.path.join(self.root, "get-pip.py")))

    def test_bootstrap_for_the_running_version_is_the_second_try(self):
        self.sources["pipBootstrap"]["sha256"] = "0" * 64
        self.assertEqual(self.install(pip_present=False), 0, "\n".join(self.log_lines()))
        paths = [p for p, _, _ in Files.seen]
        self.assertIn("/get-pip.py", paths)
        self.assertIn("/3.11/get-pip.py", paths)
        self.assertIn("[soulx-local] Download of pip bootstrap did not match its checksum.", self.log_lines())

    def test_cuda_failure_falls_back_to_the_cpu_build(self):
        code = self.install(VIRODAD_SOULX_TORCH="cuda", FAKE_PIP_FAIL="cu128")
        self.assertEqual(code, 0, "\n".join(self.log_lines()))
        runs = self.pip_runs()
        self.assertEqual(len(runs), 2)
        self.assertIn("torch==2.11.0+cu128", runs[0])
        self.assertIn("torch==2.11.0+cpu", runs[1])
        lines = self.log_lines()
        self.assertIn("[soulx-local] The CUDA build of PyTorch could not be installed; falling back to the CPU build.",
                      lines)
        self.assertIn("STATUS: Installing PyTorch (CPU build) and SoulX support libraries...", lines)
        self.assertEqual(json.loads(self.manifest())["torch"], "cpu")

    def test_pip_failure_names_its_arguments(self):
        self.assertEqual(self.install(FAKE_PIP_FAIL="transformers"), 1)
        failed = [l for l in self.log_lines() if l.startswith("STATUS: Failed: ")]
        self.assertEqual(len(failed), 1)
        self.assertTrue(failed[0].startswith("STATUS: Failed: pip install failed (exit code 1): torch==2.11.0+cpu "))
        self.assertFalse(os.path.exists(os.path.join(self.root, "manifest.json")))
        self.assertFalse(os.path.exists(os.path.join(self.root, "pip-install-tmp")))

    def test_a_probe_that_fails_empties_the_packages_folder_first(self):
        os.makedirs(os.path.join(self.packages, "leftover"))
        self.assertEqual(self.install(), 0)
        self.assertIn("STATUS: Cleaning up a previous installation...", self.log_lines())
        self.assertFalse(os.path.exists(os.path.join(self.packages, "leftover")))

    def test_checksum_mismatch_deletes_the_download_and_fails(self):
        self.sources["model"]["sha256"] = sha256(b"something else")
        self.assertEqual(self.install(), 1)
        self.assertIn("STATUS: Failed: Download of voice model did not match its checksum.", self.log_lines())
        for leftover in ("models/model.pt", "models/model.pt.part", "manifest.json"):
            self.assertFalse(os.path.exists(os.path.join(self.root, leftover)), leftover)

    def test_addresses_must_be_https_with_a_checksum(self):
        self.sources["model"]["url"] = "http://127.0.0.1:1/model.pt"
        self.assertEqual(self.install(), 1)
        self.assertIn("STATUS: Failed: The address of the voice model must use https.", self.log_lines())
        self.sources["model"] = {"url": self.address + "/model.pt", "sha256": ""}
        self.assertEqual(self.install(), 1)
        self.assertIn("STATUS: Failed: No SHA-256 checksum is configured for the voice model download.",
                      self.log_lines())

    def test_interrupted_model_download_resumes_its_part_file(self):
        Files.cut_after["/model.pt"] = (1 << 20) + 77
        self.assertEqual(self.install(), 1)
        self.assertFalse(os.path.exists(os.path.join(self.root, "manifest.json")))
        part = os.path.join(self.root, "models", "model.pt.part")
        self.assertEqual(os.path.getsize(part), (1 << 20) + 77)
        self.assertTrue(any("ended early" in l for l in self.log_lines()))
        Files.seen.clear()
        self.assertEqual(self.install(), 0, "\n".join(self.log_lines()))
        self.assertIn(("/model.pt", "bytes=%d-" % ((1 << 20) + 77)), [(p, r) for p, r, _ in Files.seen])
        with open(os.path.join(self.root, "models", "model.pt"), "rb") as f:
            self.assertEqual(f.read(), self.model)

    def test_a_kept_checkpoint_that_never_matched_is_downloaded_again(self):
        os.makedirs(os.path.join(self.root, "models"))
        with open(os.path.join(self.root, "models", "model.pt"), "wb") as f:
            f.write(b"x" * len(self.model))  # the published size, other bytes
        self.assertEqual(self.install(), 0, "\n".join(self.log_lines()))
        with open(os.path.join(self.root, "models", "model.pt"), "rb") as f:
            self.assertEqual(f.read(), self.model)

    def test_cancel_file_ends_with_130_and_no_manifest(self):
        cancel = os.path.join(self.root, "cancel")
        Files.delay["/model.pt"] = 0.05
        self.write_sources()
        command = [PYTHON, os.path.join(self.root, "soulx_local.py"), "--log-file", self.log, "install", "--root",
                   self.root, "--packages", self.packages, "--soulx-ref", REF, "--cancel-file", cancel]
        child = subprocess.Popen(command, env=self.environment())
        part = os.path.join(self.root, "models", "model.pt.part")
        deadline = time.time() + 120
        while not os.path.exists(part) and time.time() < deadline and child.poll() is None:
            time.sleep(0.02)
        open(cancel, "w").close()
        self.assertEqual(child.wait(timeout=60), 130)
        self.assertEqual(self.log_lines()[-1], "STATUS: Cancelled.")
        self.assertFalse(os.path.exists(os.path.join(self.root, "manifest.json")))


class Server(Fixture):
    def serve(self, extra_profiles=()):
        self.assertEqual(self.install(), 0, "\n".join(self.log_lines()))
        for profile in extra_profiles:
            folder = os.path.join(self.root, "profiles", profile)
            os.makedirs(folder)
            open(os.path.join(folder, "metadata.json"), "w").write("{}")
            open(os.path.join(folder, "vocal.wav"), "wb").write(b"RIFF")
        self.port = free_port()
        self.serve_log = os.path.join(self.root, "serve.log")
        command = [PYTHON, os.path.join(self.root, "soulx_local.py"), "--log-file", self.serve_log, "serve",
                   "--root", self.root, "--packages", self.packages, "--parent-pid", str(os.getpid()),
                   "--port", str(self.port), "--device", "auto"]
        self.child = subprocess.Popen(command, env=self.environment())
        self.addCleanup(self.stop)
        token_file = os.path.join(self.root, "server-token")
        deadline = time.time() + 60
        while time.time() < deadline:
            if os.path.exists(self.serve_log) and "STATUS: SoulX Singer is ready." in open(self.serve_log).read():
                break
            self.assertIsNone(self.child.poll(), open(self.serve_log).read() if os.path.exists(self.serve_log) else "")
            time.sleep(0.1)
        self.assertEqual(stat.S_IMODE(os.stat(token_file).st_mode), 0o600)
        self.token = open(token_file).read().strip()
        self.assertGreaterEqual(len(self.token), 32)
        for _ in range(100):
            try:
                self.call("GET", "/v1/singer/capabilities")
                break
            except OSError:
                time.sleep(0.1)

    def stop(self):
        if self.child.poll() is None:
            self.child.terminate()
            self.child.wait(timeout=30)

    def call(self, method, path, body=None, token=True, headers=None, raw=None):
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method)
        if token:
            request.add_header("Authorization", "Bearer " + (self.token if token is True else token))
        if data is not None:
            request.add_header("Content-Type", "application/json")
        for k, v in (headers or {}).items():
            request.add_header(k, v)
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                payload = answer.read()
                return answer.status, payload, answer.headers
        except urllib.error.HTTPError as error:
            return error.code, error.read(), error.headers

    def json_call(self, *args, **kwargs):
        code, payload, _ = self.call(*args, **kwargs)
        return code, json.loads(payload)

    @staticmethod
    def note(start, duration, midi=60, lyric="la", phonemes=None, boundaries=None, extends=False):
        return {"startSeconds": start, "durationSeconds": duration, "midiNote": midi, "lyric": lyric,
                "phonemes": phonemes or [], "phonemeBoundaries": boundaries or [], "extendsPrevious": extends}

    @staticmethod
    def render_request(phrases, **fields):
        body = {"protocolVersion": 1, "engine": "soulx-singer", "voiceProfileId": "", "phrases": phrases}
        body.update(fields)
        return body

    def wait_job(self, job_id):
        deadline = time.time() + 60
        while time.time() < deadline:
            code, job = self.json_call("GET", "/v1/singer/renders/" + job_id)
            self.assertEqual(code, 200)
            if job["status"] in ("complete", "failed", "canceled"):
                return job
            time.sleep(0.05)
        self.fail("the job did not finish")

    def test_refusals_without_token_with_foreign_host_origin_or_large_body(self):
        self.serve()
        self.assertEqual(self.call("GET", "/v1/singer/capabilities", token=False)[0], 401)
        self.assertEqual(self.call("GET", "/v1/singer/capabilities", token="wrong-token-wrong-token")[0], 401)
        self.assertEqual(self.call("GET", "/v1/singer/capabilities", headers={"Host": "evil.example:%d" % self.port})[0],
                         421)
        self.assertEqual(self.call("GET", "/v1/singer/capabilities", headers={"Origin": "http://127.0.0.1"})[0], 403)
        # A body announced over 1 MiB is refused before any of it is read (the
        # answer comes while the body is still unsent).
        import http.client

        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.putrequest("POST", "/v1/singer/renders")
        connection.putheader("Authorization", "Bearer " + self.token)
        connection.putheader("Content-Type", "application/json")
        connection.putheader("Content-Length", str((1 << 20) + 1))
        connection.endheaders()
        self.assertEqual(connection.getresponse().status, 413)
        connection.close()
        code, capabilities = self.json_call("GET", "/v1/singer/capabilities")
        self.assertEqual(code, 200)
        self.assertEqual(capabilities["protocolVersion"], 1)
        self.assertEqual(capabilities["engines"], ["soulx-singer"])
        self.assertEqual(capabilities["voiceProfiles"], [{"id": "default", "displayName": "default"}])
        self.assertEqual(capabilities["sampleRate"], 16000)
        self.assertEqual(capabilities["modelRevision"], "SoulX-Singer:" + REF)
        self.assertEqual(capabilities["device"], "cpu")

    def test_render_a_phrase_with_a_rest_and_fetch_its_audio(self):
        self.serve(extra_profiles=["bright"])
        phrases = [{"startSeconds": 0.0, "notes": [self.note(1.5, 0.5, 64, phonemes=["en_L", "AA1"], boundaries=[0.25]),
                                                   self.note(0.0, 1.0, 69, lyric="sing")]}]
        code, job = self.json_call("POST", "/v1/singer/renders", self.render_request(phrases))
        self.assertEqual(code, 202, job)
        self.assertRegex(job["jobId"], r"^sr_[0-9a-f]{32}$")
        self.assertIn(job["status"], ("queued", "running", "complete"))
        done = self.wait_job(job["jobId"])
        self.assertEqual(done["status"], "complete", done)
        self.assertEqual(done["progress"], {"completedPhrases": 1, "totalPhrases": 1})
        self.assertEqual(done["audioUrl"], "/v1/singer/renders/%s/audio" % job["jobId"])
        self.assertAlmostEqual(done["durationSeconds"], 2.0, places=3)
        code, payload, headers = self.call("GET", done["audioUrl"])
        self.assertEqual(code, 200)
        self.assertIn(job["jobId"] + ".wav", headers.get("Content-Disposition", ""))
        with wave.open(io.BytesIO(payload)) as w:
            self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (1, 2, 16000))
            frames = w.readframes(w.getnframes())
        samples = memoryview(frames).cast("h")
        self.assertEqual(len(samples), 32000)
        self.assertGreater(max(abs(s) for s in samples[0:16000]), 10000)   # the sung A4
        self.assertEqual(max(abs(s) for s in samples[16100:23900]), 0)      # the rest between the notes
        self.assertGreater(max(abs(s) for s in samples[24000:32000]), 10000)
        # Another profile by id; an unknown one fails its job.
        code, job = self.json_call("POST", "/v1/singer/renders", self.render_request(phrases, voiceProfileId="bright"))
        self.assertEqual(self.wait_job(job["jobId"])["status"], "complete")
        code, job = self.json_call("POST", "/v1/singer/renders", self.render_request(phrases, voiceProfileId="nobody"))
        failed = self.wait_job(job["jobId"])
        self.assertEqual(failed["status"], "failed")
        self.assertEqual(failed["error"], "Singer voice profile 'nobody' is not available on this machine")

    def test_validation_messages_and_unknown_jobs(self):
        self.serve()
        cases = [
            (dict(protocolVersion=2), "Unsupported protocolVersion; expected 1"),
            (dict(engine="other"), "Unsupported engine; expected soulx-singer"),
            (dict(phrases=[]), "At least one phrase is required"),
            (dict(phrases=[{"startSeconds": 0, "notes": []}]), "Phrase 1 is invalid or empty"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 0)]}]), "Phrase 1, note 1 is invalid"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 1, midi=128)]}]), "Phrase 1, note 1 is invalid"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 1), self.note(0.9, 1)]}]),
             "SoulX POC accepts monophonic, non-overlapping singer notes only"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 1, lyric="")]}]),
             "A lyric note has neither lyric text nor phonemes"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 1, phonemes=["L", "AA1"], boundaries=[1.5])]}]),
             "phonemeBoundaries must be strictly increasing within a note"),
            (dict(phrases=[{"startSeconds": 0, "notes": [self.note(0, 1, phonemes=["L", "AA1"], boundaries=["x"])]}]),
             "phonemeBoundaries must contain numbers"),
            (dict(options={"control": "free"}, phrases=[{"startSeconds": 0, "notes": [self.note(0, 1)]}]),
             "control must be score or melody"),
        ]
        for fields, message in cases:
            body = self.render_request([{"startSeconds": 0, "notes": [self.note(0, 1)]}])
            body.update(fields)
            code, answer = self.json_call("POST", "/v1/singer/renders", body)
            self.assertEqual((code, answer.get("detail")), (400, message), fields)
        self.assertEqual(self.json_call("GET", "/v1/singer/renders/sr_missing"), (404, {"detail": "Render job not found"}))
        self.assertEqual(self.json_call("DELETE", "/v1/singer/renders/sr_missing")[0], 404)
        self.assertEqual(self.json_call("GET", "/v1/singer/renders/sr_missing/audio")[0], 404)

    def test_stopping_the_launcher_stops_its_server(self):
        self.serve()
        self.stop()
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                self.call("GET", "/v1/singer/capabilities")
            except OSError:
                return
            time.sleep(0.1)
        self.fail("the server kept running after its launcher stopped")

    def test_serve_without_a_profile_exits_3(self):
        self.assertEqual(self.install(), 0)
        shutil.rmtree(os.path.join(self.root, "SoulX-Singer", "example"))
        log = os.path.join(self.root, "serve.log")
        code = subprocess.run([PYTHON, os.path.join(self.root, "soulx_local.py"), "--log-file", log, "serve", "--root",
                               self.root, "--packages", self.packages], env=self.environment(), timeout=60).returncode
        self.assertEqual(code, 3)
        self.assertEqual(open(log).read().splitlines()[-1],
                         "STATUS: No SoulX voice prompt was found; reinstall the SoulX singer.")
        self.assertFalse(os.path.exists(os.path.join(self.root, "server-token")))


class Segments(unittest.TestCase):
    """The request conversion on its own, without a server."""

    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, SCRIPTS)
        import server

        cls.server = server

    def segment(self, notes, phonemize=lambda text: ["L", "AA1"]):
        return self.server.phrase_segment(0, 0.0, notes, phonemize)

    def note(self, start, duration, midi=60, lyric="la", phonemes=(), boundaries=(), extends=False):
        return {"start": start, "duration": duration, "midi": midi, "lyric": lyric, "phonemes": list(phonemes),
                "boundaries": list(boundaries), "extends": extends}

    def test_rest_between_notes_and_token_fields(self):
        s = self.segment([self.note(1.5, 1.0, 64), self.note(0.0, 1.0, 62, phonemes=["HH", "AH0"])])
        self.assertEqual(s["duration"], "1.000000 0.500000 1.000000")
        self.assertEqual(s["text"], "la <SP> la")
        self.assertEqual(s["phoneme"], "en_HH-AH0 <SP> en_L-AA1")
        self.assertEqual(s["note_pitch"], "62 0 64")
        self.assertEqual(s["note_type"], "2 1 2")
        self.assertEqual(s["time"], [0, 2500])
        self.assertEqual(s["index"], "virodad_0")

    def test_boundaries_split_phonemes_and_extensions_reuse_the_token(self):
        s = self.segment([self.note(0.0, 1.0, phonemes=["S", "IH1", "NG"], boundaries=[0.2, 0.8], lyric="sing"),
                          self.note(1.0, 1.0, lyric="", extends=True)])
        self.assertEqual(s["duration"], "0.200000 0.600000 0.200000 1.000000")
        self.assertEqual(s["text"], "sing - - sing")
        self.assertEqual(s["phoneme"], "en_S en_IH1 en_NG en_S-IH1-NG")
        self.assertEqual(s["note_type"], "2 3 3 3")

    def test_an_extension_takes_the_lyric_of_the_note_just_before_it(self):
        s = self.segment([self.note(0.0, 1.0, lyric="la"), self.note(1.0, 1.0, lyric="", extends=True),
                          self.note(2.0, 1.0, lyric="", extends=True)])
        self.assertEqual(s["text"], "la la -")

    def test_extending_first_note_is_an_ordinary_note(self):
        s = self.segment([self.note(0.0, 1.0, lyric="", extends=True)])
        self.assertEqual((s["phoneme"], s["note_type"], s["text"]), ("en_AA1", "2", "-"))

    def test_cache_drops_the_least_recently_used(self):
        import array

        cache = self.server.PhraseCache(limit=4 * 10)
        cache.put("a", array.array("f", [0.0] * 6))
        cache.put("b", array.array("f", [0.0] * 5))
        self.assertIsNone(cache.get("a"))
        self.assertIsNotNone(cache.get("b"))
        self.assertEqual(self.server.PhraseCache.key({"b": 1, "a": "\u00e9"}),
                         hashlib.sha256(b'{"a":"\\u00e9","b":1}').hexdigest())


if __name__ == "__main__":
    SCRIPTS = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
