#!/usr/bin/env python3
"""The local singing server: keeps the voice model loaded and renders sung
phrases over HTTP on the loopback interface.

Every request must carry the launch's token ("Authorization: Bearer ...",
handed over in VIRODAD_SOULX_TOKEN), a Host header naming the loopback
address, no Origin header (no web page may reach it), and a body of at
most 1 MiB.
"""

import argparse
import array
import collections
import hashlib
import hmac
import json
import os
import re
import secrets
import shutil
import sys
import threading
import wave

PROTOCOL_VERSION = 1
ENGINE_ID = "soulx-singer"
MAX_BODY = 1 << 20
CACHE_LIMIT = 256 << 20
TOKEN_VARIABLE = "VIRODAD_SOULX_TOKEN"


def status(text):
    print("STATUS: " + text, flush=True)


class RequestError(Exception):
    """A request the server refuses: HTTP status and message."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message


# ----------------------------------------------------------------------------
# Request to model segments


def phones_of(text):
    return [p for p in re.split(r"\s+", text.replace("en_", "")) if p]


def number(value, message):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise RequestError(400, message)
    return float(value)


def segments_from_request(body, phonemize):
    """Validates a render request and turns each phrase into one segment."""
    if not isinstance(body, dict):
        raise RequestError(400, "Unsupported protocolVersion; expected %d" % PROTOCOL_VERSION)
    if body.get("protocolVersion") != PROTOCOL_VERSION:
        raise RequestError(400, "Unsupported protocolVersion; expected %d" % PROTOCOL_VERSION)
    if body.get("engine") != ENGINE_ID:
        raise RequestError(400, "Unsupported engine; expected " + ENGINE_ID)
    options = body.get("options") or {}
    if not isinstance(options, dict):
        options = {}
    control = options.get("control", "score")
    if control not in ("score", "melody"):
        raise RequestError(400, "control must be score or melody")
    phrases = body.get("phrases")
    if not isinstance(phrases, list) or not phrases:
        raise RequestError(400, "At least one phrase is required")

    segments = []
    for p_index, phrase in enumerate(phrases, start=1):
        if not isinstance(phrase, dict) or not isinstance(phrase.get("notes"), list) or not phrase["notes"]:
            raise RequestError(400, "Phrase %d is invalid or empty" % p_index)
        try:
            phrase_start = number(phrase.get("startSeconds"), "")
        except RequestError:
            raise RequestError(400, "Phrase %d is invalid or empty" % p_index)
        if phrase_start < 0:
            raise RequestError(400, "Phrase %d is invalid or empty" % p_index)
        notes = []
        for n_index, note in enumerate(phrase["notes"], start=1):
            invalid = RequestError(400, "Phrase %d, note %d is invalid" % (p_index, n_index))
            if not isinstance(note, dict):
                raise invalid
            try:
                start = number(note.get("startSeconds"), "")
                duration = number(note.get("durationSeconds"), "")
                midi = note.get("midiNote")
            except RequestError:
                raise invalid
            if duration <= 0 or isinstance(midi, bool) or not isinstance(midi, int) or not 0 <= midi <= 127:
                raise invalid
            phonemes = note.get("phonemes") or []
            if isinstance(phonemes, str):
                phonemes = phonemes.split()
            if not isinstance(phonemes, list) or not all(isinstance(x, str) for x in phonemes):
                raise invalid
            lyric = note.get("lyric") or ""
            if not isinstance(lyric, str):
                raise invalid
            notes.append({"start": start, "duration": duration, "midi": midi, "lyric": lyric.strip(),
                          "phonemes": [q for x in phonemes for q in phones_of(x)],
                          "boundaries": note.get("phonemeBoundaries") or [],
                          "extends": bool(note.get("extendsPrevious"))})
        segments.append(phrase_segment(p_index - 1, phrase_start, notes, phonemize))
    if max(s["end"] for s in segments) <= 0:
        raise RequestError(400, "The requested render has zero duration")
    return segments, options, control


def phrase_segment(index, phrase_start, notes, phonemize):
    notes.sort(key=lambda n: (n["start"], n["midi"]))
    cursor = phrase_start
    tokens = []  # (duration, text, phoneme, pitch, type)
    previous_token = None
    previous_lyric = ""
    for note in notes:
        if note["start"] < cursor - 0.001:
            raise RequestError(400, "SoulX POC accepts monophonic, non-overlapping singer notes only")
        if note["start"] > cursor + 0.001:
            tokens.append((note["start"] - cursor, "<SP>", "<SP>", 0, 1))
            previous_token = None
        extends = note["extends"] and previous_token is not None
        phones = list(note["phonemes"])
        if not phones:
            if extends:
                phones = previous_token
            elif note["lyric"]:
                if phonemize is None:
                    raise RequestError(503, "English phonemizer resources are unavailable")
                phones = [p for p in phonemize(note["lyric"]) if re.fullmatch(r"[A-Za-z]+[0-2]?", p)]
            elif note["extends"]:
                phones = ["AA1"]
            else:
                raise RequestError(400, "A lyric note has neither lyric text nor phonemes")
        if not phones:
            raise RequestError(400, "Could not derive English phonemes for a lyric note")
        phones = [p.upper() for p in phones]
        # A held syllable repeats the lyric of the note just before it.
        text = (previous_lyric or note["lyric"] or "-") if note["extends"] else (note["lyric"] or "-")
        boundaries = note["boundaries"]
        if note["phonemes"] and len(boundaries) == len(note["phonemes"]) - 1 and len(phones) > 1:
            if not all(isinstance(b, (int, float)) and not isinstance(b, bool) for b in boundaries):
                raise RequestError(400, "phonemeBoundaries must contain numbers")
            edges = [0.0] + [float(b) for b in boundaries] + [1.0]
            if any(not edges[i] < edges[i + 1] for i in range(len(edges) - 1)):
                raise RequestError(400, "phonemeBoundaries must be strictly increasing within a note")
            for i, phone in enumerate(phones):
                share = (edges[i + 1] - edges[i]) * note["duration"]
                if i == 0:
                    tokens.append((share, text, "en_" + phone, note["midi"], 3 if extends else 2))
                else:
                    tokens.append((share, "-", "en_" + phone, note["midi"], 3))
        else:
            tokens.append((note["duration"], text, "en_" + "-".join(phones), note["midi"], 3 if extends else 2))
        previous_token = phones
        previous_lyric = note["lyric"]
        cursor = note["start"] + note["duration"]
    return {
        "index": "virodad_%d" % index,
        "language": "English",
        "time": [int(round(phrase_start * 1000)), int(round(cursor * 1000))],
        "duration": " ".join("%.6f" % t[0] for t in tokens),
        "text": " ".join(t[1] for t in tokens),
        "phoneme": " ".join(t[2] for t in tokens),
        "note_pitch": " ".join(str(t[3]) for t in tokens),
        "note_type": " ".join(str(t[4]) for t in tokens),
        "start": phrase_start,
        "end": cursor,
    }


# ----------------------------------------------------------------------------
# Model, cache, jobs


class PhraseCache:
    """Rendered segments by content hash; least recently used go first."""

    def __init__(self, limit=CACHE_LIMIT):
        self.limit = limit
        self.entries = collections.OrderedDict()
        self.total = 0
        self.lock = threading.Lock()

    @staticmethod
    def key(identity):
        text = json.dumps(identity, sort_keys=True, separators=(",", ":"), ensure_ascii=True)
        return hashlib.sha256(text.encode("ascii")).hexdigest()

    def get(self, key):
        with self.lock:
            samples = self.entries.get(key)
            if samples is not None:
                self.entries.move_to_end(key)
            return samples

    def put(self, key, samples):
        with self.lock:
            old = self.entries.pop(key, None)
            if old is not None:
                self.total -= old.itemsize * len(old)
            self.entries[key] = samples
            self.total += samples.itemsize * len(samples)
            while self.total > self.limit and len(self.entries) > 1:
                _, dropped = self.entries.popitem(last=False)
                self.total -= dropped.itemsize * len(dropped)

    def clear(self):
        with self.lock:
            self.entries.clear()
            self.total = 0


def load_backend(args, device):
    """The model's own inference interface, from its source folder."""
    sys.path.insert(0, args.soulx_root)
    from soulxsinger import virodad_backend  # the model's adapter module

    return virodad_backend.load(model=args.model, config=args.config, phoneset=args.phoneset, device=device,
                                fp16=bool(args.fp16 and device == "cuda"))


def choose_device(requested):
    requested = (requested or "cuda").strip().lower()
    if requested == "auto":
        forced = os.environ.get("VIRODAD_SOULX_DEVICE", "").strip().lower()
        if forced in ("cpu", "cuda"):
            return forced
        try:
            import torch

            return "cuda" if torch.cuda.is_available() else "cpu"
        except Exception:
            return "cpu"
    return requested


def make_phonemizer():
    try:
        from g2p_en import G2p
    except Exception as error:
        print("The English phonemizer is unavailable: %s" % error, flush=True)
        return None
    try:
        g2p = G2p()
        g2p("singer")
        return g2p
    except LookupError:
        try:
            import nltk

            nltk.download("averaged_perceptron_tagger_eng", quiet=True)
            g2p = G2p()
            g2p("singer")
            return g2p
        except Exception:
            print("Could not install the NLTK English tagger required by g2p_en", flush=True)
            return None


class Renderer:
    def __init__(self, backend, profiles, revision, device, artifact_dir, phonemize):
        self.backend = backend
        self.profiles = profiles  # id -> (metadata, wav)
        self.revision = revision
        self.device = device
        self.artifact_dir = artifact_dir
        self.phonemize = phonemize
        self.cache = PhraseCache()
        self.prompt_id = None
        self.prompt = None
        self.jobs = {}
        self.lock = threading.Lock()
        self.queue = collections.deque()
        self.wake = threading.Condition(self.lock)
        threading.Thread(target=self.work, name="SoulXRenderWorker", daemon=True).start()

    def job_view(self, job):
        view = {"jobId": job["jobId"], "status": job["status"],
                "progress": {"completedPhrases": job["completed"], "totalPhrases": job["total"]}}
        if job.get("error"):
            view["error"] = job["error"]
        if job["status"] == "complete":
            view.update({"audioUrl": "/v1/singer/renders/%s/audio" % job["jobId"],
                         "sampleRate": self.backend.sample_rate, "durationSeconds": job["durationSeconds"],
                         "modelRevision": self.revision})
        return view

    def submit(self, body):
        segments, options, control = segments_from_request(body, self.phonemize)
        job = {"jobId": "sr_" + secrets.token_hex(16), "status": "queued", "completed": 0,
               "total": len(segments), "segments": segments, "options": options, "control": control,
               "profile": (body.get("voiceProfileId") or "default"), "cancel": False}
        with self.lock:
            self.jobs[job["jobId"]] = job
            self.queue.append(job["jobId"])
            self.wake.notify()
            return self.job_view(job)

    def find(self, job_id):
        with self.lock:
            job = self.jobs.get(job_id)
            if job is None:
                raise RequestError(404, "Render job not found")
            return job

    def view(self, job_id):
        with self.lock:
            job = self.jobs.get(job_id)
            if job is None:
                raise RequestError(404, "Render job not found")
            return self.job_view(job)

    def cancel(self, job_id):
        with self.lock:
            job = self.jobs.get(job_id)
            if job is None:
                raise RequestError(404, "Render job not found")
            if job["status"] == "queued":
                job["status"] = "canceled"
            elif job["status"] == "running":
                job["cancel"] = True
            return self.job_view(job)

    def audio_path(self, job_id):
        with self.lock:
            job = self.jobs.get(job_id)
            if job is None:
                raise RequestError(404, "Render job not found")
            if job["status"] != "complete":
                raise RequestError(409, "Render audio is not ready")
            return os.path.join(self.artifact_dir, job_id, "generated.wav")

    def work(self):
        while True:
            with self.lock:
                while not self.queue:
                    self.wake.wait()
                job = self.jobs[self.queue.popleft()]
                if job["status"] != "queued":
                    continue
                job["status"] = "running"
            try:
                duration = self.render(job)
                with self.lock:
                    if job["cancel"]:
                        job["status"] = "canceled"
                    else:
                        job["status"] = "complete"
                        job["durationSeconds"] = duration
            except Exception as error:
                with self.lock:
                    job["status"] = "canceled" if job["cancel"] else "failed"
                    job["error"] = None if job["cancel"] else str(getattr(error, "message", error))
            if job["status"] == "canceled":
                shutil.rmtree(os.path.join(self.artifact_dir, job["jobId"]), ignore_errors=True)

    def select_prompt(self, profile_id):
        if profile_id not in self.profiles:
            raise RequestError(400, "Singer voice profile '%s' is not available on this machine" % profile_id)
        if profile_id != self.prompt_id:
            metadata, wav = self.profiles[profile_id]
            self.prompt = self.backend.prepare_prompt(wav=wav, metadata=metadata)
            self.prompt_id = profile_id
            self.cache.clear()

    def render(self, job):
        self.select_prompt(job["profile"])
        rate = self.backend.sample_rate
        options = job["options"]
        steps = options.get("steps", self.backend.default_steps)
        cfg = options.get("cfg", self.backend.default_cfg)
        shift = int(options.get("pitchShift", 0) or 0)
        segments = job["segments"]
        length = int(round(max(s["time"][1] for s in segments) / 1000.0 * rate))
        buffer = array.array("f", bytes(4 * length))
        for segment in segments:
            if job["cancel"]:
                raise RuntimeError("canceled")
            metadata = {k: segment[k] for k in ("index", "language", "time", "duration", "text", "phoneme",
                                                 "note_pitch", "note_type")}
            key = PhraseCache.key({"model": self.revision, "prompt": self.prompt_id, "segment": metadata,
                                   "steps": steps, "cfg": cfg, "control": job["control"], "pitchShift": shift})
            samples = self.cache.get(key)
            if samples is None:
                samples = array.array("f", self.backend.render(self.prompt, metadata, steps=steps, cfg=cfg,
                                                               control=job["control"], pitch_shift=shift))
                self.cache.put(key, samples)
            at = int(round(segment["time"][0] / 1000.0 * rate))
            count = max(0, min(len(samples), length - at))
            buffer[at:at + count] = samples[:count]
            with self.lock:
                job["completed"] += 1
        folder = os.path.join(self.artifact_dir, job["jobId"])
        os.makedirs(folder, exist_ok=True)
        with wave.open(os.path.join(folder, "generated.wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(rate)
            pcm = array.array("h", (int(max(-1.0, min(1.0, s)) * 32767) for s in buffer))
            out.writeframes(pcm.tobytes())
        return length / float(rate)


# ----------------------------------------------------------------------------
# HTTP


class Guard:
    """Refuses requests without the token, from foreign hosts or web pages, or
    with bodies over the limit, before the application sees them."""

    def __init__(self, app, token, port):
        self.app = app
        self.token = token.encode("utf-8")
        self.hosts = {b"127.0.0.1:%d" % port, b"localhost:%d" % port}

    async def __call__(self, scope, receive, send):
        if scope["type"] != "http":
            return await self.app(scope, receive, send)
        headers = dict((k.lower(), v) for k, v in scope.get("headers", []))
        refusal = None
        if headers.get(b"host", b"").lower() not in self.hosts:
            refusal = (421, "Unexpected Host header")
        elif b"origin" in headers:
            refusal = (403, "Cross-origin requests are not accepted")
        else:
            given = headers.get(b"authorization", b"")
            if not given.startswith(b"Bearer ") or not hmac.compare_digest(given[7:].strip(), self.token):
                refusal = (401, "Missing or wrong access token")
            else:
                length = headers.get(b"content-length")
                try:
                    if length is not None and int(length) > MAX_BODY:
                        refusal = (413, "Request body too large")
                except ValueError:
                    refusal = (400, "Bad Content-Length")
        if refusal:
            return await reply(send, refusal[0], {"detail": refusal[1]})

        received = 0

        async def limited_receive():
            nonlocal received
            message = await receive()
            if message["type"] == "http.request":
                received += len(message.get("body", b""))
                if received > MAX_BODY:
                    raise RequestError(413, "Request body too large")
            return message

        try:
            return await self.app(scope, limited_receive, send)
        except RequestError as error:
            return await reply(send, error.code, {"detail": error.message})


async def reply(send, code, body):
    data = json.dumps(body).encode("utf-8")
    await send({"type": "http.response.start", "status": code,
                "headers": [(b"content-type", b"application/json"), (b"content-length", str(len(data)).encode())]})
    await send({"type": "http.response.body", "body": data})


def build_app(runtime):
    from fastapi import FastAPI, Request
    from fastapi.responses import FileResponse, JSONResponse

    app = FastAPI()

    def refused(error):
        return JSONResponse(status_code=error.code, content={"detail": error.message})

    @app.get("/v1/singer/capabilities")
    def capabilities():
        renderer = runtime.get("renderer")
        if renderer is None:
            return JSONResponse(status_code=503, content={"detail": "SoulX runtime is not initialized"})
        return {"protocolVersion": PROTOCOL_VERSION, "available": True, "engines": [ENGINE_ID],
                "voiceProfiles": [{"id": p, "displayName": p} for p in renderer.profiles],
                "sampleRate": renderer.backend.sample_rate, "modelRevision": renderer.revision,
                "device": renderer.device}

    @app.post("/v1/singer/renders", status_code=202)
    async def create(request: Request):
        renderer = runtime.get("renderer")
        if renderer is None:
            return JSONResponse(status_code=503, content={"detail": "SoulX runtime is not initialized"})
        try:
            body = json.loads(await request.body())
        except ValueError:
            return JSONResponse(status_code=400, content={"detail": "The request body is not JSON"})
        try:
            return JSONResponse(status_code=202, content=renderer.submit(body))
        except RequestError as error:
            return refused(error)

    @app.get("/v1/singer/renders/{job_id}")
    def job(job_id: str):
        try:
            return runtime["renderer"].view(job_id)
        except RequestError as error:
            return refused(error)

    @app.delete("/v1/singer/renders/{job_id}")
    def cancel(job_id: str):
        try:
            return runtime["renderer"].cancel(job_id)
        except RequestError as error:
            return refused(error)

    @app.get("/v1/singer/renders/{job_id}/audio")
    def audio(job_id: str):
        try:
            path = runtime["renderer"].audio_path(job_id)
        except RequestError as error:
            return refused(error)
        return FileResponse(path, media_type="audio/wav", filename=job_id + ".wav")

    return app


def main(argv):
    parser = argparse.ArgumentParser(prog="server.py")
    for name in ("--soulx-root", "--model", "--config", "--phoneset", "--artifact-dir"):
        parser.add_argument(name, required=True)
    parser.add_argument("--prompt-wav")
    parser.add_argument("--prompt-metadata")
    parser.add_argument("--profile", nargs=3, action="append", default=[], metavar=("ID", "METADATA", "WAV"))
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=17392)
    parser.add_argument("--device", default="cuda", choices=["cuda", "cpu", "auto"])
    parser.add_argument("--model-revision", default="SoulX-Singer:poc")
    parser.add_argument("--fp16", action="store_true")
    parser.add_argument("--log-level", default="info")
    args = parser.parse_args(argv)

    profiles = collections.OrderedDict()
    if args.prompt_wav and args.prompt_metadata:
        profiles["default"] = (args.prompt_metadata, args.prompt_wav)
    for profile_id, metadata, wav in args.profile:
        profiles[profile_id] = (metadata, wav)
    if not profiles:
        print("No voice prompt configured (--prompt-wav/--prompt-metadata or --profile)", flush=True)
        return 2
    token = os.environ.get(TOKEN_VARIABLE, "")
    if len(token) < 16:
        print("No access token was handed over; the server does not start without one.", flush=True)
        return 2
    if args.host not in ("127.0.0.1", "localhost"):
        print("The server listens on the loopback interface only.", flush=True)
        return 2

    device = choose_device(args.device)
    status("Loading the SoulX voice model (%s)..." % device)
    backend = load_backend(args, device)
    status("Preparing the voice prompt...")
    renderer = Renderer(backend, profiles, args.model_revision, device, args.artifact_dir, make_phonemizer())
    renderer.select_prompt("default" if "default" in profiles else next(iter(profiles)))
    runtime = {"renderer": renderer}

    import uvicorn

    app = Guard(build_app(runtime), token, args.port)
    print("SoulX Singer server listening on http://%s:%d" % (args.host, args.port), flush=True)
    status("SoulX Singer is ready.")
    uvicorn.run(app, host=args.host, port=args.port, log_level=args.log_level)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
