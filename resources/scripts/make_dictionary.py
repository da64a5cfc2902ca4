"""Builds the pronouncing dictionary resources from the npm package
cmu-pronouncing-dictionary (ISC licence): the dictionary text, one line per
pronunciation with alternates written WORD(2), and the compact "CMDB" binary
form with lower-case words. Nothing is written when the package is missing."""

import json
import os
import struct

TEXT_NAME = "cmudict-0.7b.txt"
BINARY_NAME = "cmudict.bin"


def package_source(npm_dir):
    return os.path.join(npm_dir, "node_modules", "cmu-pronouncing-dictionary", "index.js")


def read_entries(source):
    """(word, phoneme text) pairs in the package's order; the module is one
    object literal that JSON reads once its export line is cut away."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index("{", text.index("export")), text.rindex("}")
    return list(json.loads(text[start:end + 1]).items())


def base_word(key):
    cut = key.find("(")
    return key if cut < 0 else key[:cut]


def write_text_form(entries, path):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(";;; Pronouncing dictionary, from the npm package cmu-pronouncing-dictionary (ISC)\n")
        for key, phones in entries:
            f.write(f"{key.upper()}  {phones}\n")


def write_binary_form(entries, path):
    symbols, codes, words = [], {}, {}
    for key, phones in entries:
        pron = []
        for token in phones.split():
            stress = -1
            if token[-1] in "012":
                stress, token = int(token[-1]), token[:-1]
            if token not in codes:
                codes[token] = len(symbols)
                symbols.append(token)
            pron.append((codes[token], stress))
        words.setdefault(base_word(key).lower(), []).append(pron)

    out = bytearray(b"CMDB")
    kept = [(w, p) for w, p in words.items() if 0 < len(w.encode("utf-8")) <= 255]
    out += struct.pack("<HHI", 1, len(symbols), len(kept))
    for s in symbols:
        b = s.encode("utf-8")
        out += bytes([len(b)]) + b
    for word, prons in kept:
        b = word.encode("utf-8")
        prons = [p[:255] for p in prons[:255]]
        out += bytes([len(b)]) + b + bytes([len(prons)])
        for p in prons:
            out.append(len(p))
            for code, stress in p:
                out += struct.pack("<Bb", code, stress)
    with open(path, "wb") as f:
        f.write(out)


def make_all(files_dir, npm_dir, log):
    source = package_source(npm_dir)
    if not os.path.isfile(source):
        log(f"pronouncing dictionary skipped: {source} is missing (run scripts/install-deps.sh)")
        return set()
    text_path = os.path.join(files_dir, TEXT_NAME)
    binary_path = os.path.join(files_dir, BINARY_NAME)
    made = [text_path, binary_path]
    inputs = [source, os.path.abspath(__file__)]
    if not (all(os.path.isfile(m) for m in made)
            and min(os.path.getmtime(m) for m in made) >= max(os.path.getmtime(i) for i in inputs)):
        entries = read_entries(source)
        write_text_form(entries, text_path)
        write_binary_form(entries, binary_path)
        log(f"pronouncing dictionary: {len(entries)} pronunciations")
    return {TEXT_NAME, BINARY_NAME}
