# Served as get-pip.py: puts the stand-in pip into the "--target" folder.
import os
import shutil
import sys

args = sys.argv[1:]
target = args[args.index("--target") + 1]
source = os.path.join(os.environ["FAKE_PIP_SOURCE"], "pip")
shutil.copytree(source, os.path.join(target, "pip"), dirs_exist_ok=True)
print("Collecting pip")
print("Installing collected packages: pip")
print("Successfully installed pip-23.0.1")
