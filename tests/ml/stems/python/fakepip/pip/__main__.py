# Stands in for pip: prints pip-like lines, records every call, and fills
# "--target" with the stand-in packages, or fails or dawdles on demand
# (files in FAKE_PIP_CONTROL: "fail_<word>" holding an exit code, "slow",
# "split" to write the download line in two pieces, "indent" to indent it
# by four blanks as a nested requirement is).
import json
import os
import shutil
import sys
import time

control = os.environ.get("FAKE_PIP_CONTROL", "")
args = sys.argv[1:]
if control:
    with open(os.path.join(control, "calls.txt"), "a") as f:
        f.write(json.dumps({"args": args, "tmpdir": os.environ.get("TMPDIR", "")}) + "\n")

if args[:1] == ["--version"]:
    print("pip 23.0.1 from %s (python %d.%d)" % (os.path.dirname(__file__), *sys.version_info[:2]))
    sys.exit(0)

if args[:1] != ["install"]:
    print("ERROR: unknown command")
    sys.exit(1)

target = args[args.index("--target") + 1]
with_value = {"--target", "--progress-bar", "--extra-index-url", "--index-url"}
names = []
i = 1
while i < len(args):
    if args[i] in with_value:
        i += 2
        continue
    if not args[i].startswith("-"):
        names.append(args[i])
    i += 1
for name in names:
    print("Collecting %s" % name)
download = "  Downloading https://files.example/packages/torchaudio-2.1.0-cp311-linux_x86_64.whl (2.4 MB)"
if control and os.path.exists(os.path.join(control, "indent")):
    download = "    " + download.strip()
if control and os.path.exists(os.path.join(control, "split")):
    # The line leaves in two writes, far enough apart to be read as two pieces.
    sys.stdout.write(download[:40])
    sys.stdout.flush()
    time.sleep(0.4)
    sys.stdout.write(download[40:] + "\n")
else:
    print(download)
print("Requirement already satisfied: typing-extensions in ./site")
sys.stdout.flush()
if control and os.path.exists(os.path.join(control, "slow")):
    time.sleep(60)
for word in names:
    fail = os.path.join(control, "fail_" + word.split("=")[0].split("<")[0]) if control else ""
    if fail and os.path.exists(fail):
        with open(fail) as f:
            code = int(f.read().strip() or "1")
        print("ERROR: Could not install %s" % word)
        sys.exit(code)
print("Installing collected packages: " + ", ".join(names))
source = os.environ.get("FAKE_PACKAGES_SOURCE", "")
os.makedirs(target, exist_ok=True)
for name in ("torch", "demucs"):
    if any(n.split("=")[0] == name for n in names) and source:
        shutil.copytree(os.path.join(source, name), os.path.join(target, name), dirs_exist_ok=True)
print("Successfully installed " + " ".join(names))
