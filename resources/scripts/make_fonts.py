"""Builds the embedded fonts from the Debian font packages and the npm
font packages that scripts/install-deps.sh installs. A font whose source is
missing is skipped (the table then lacks it); each built font gets its
licence text beside it."""

import os
import shutil

DEBIAN_INTER = "/usr/share/fonts/opentype/inter/Inter-Regular.otf"
DEBIAN_INTER_COPYRIGHT = "/usr/share/doc/fonts-inter/copyright"
DEBIAN_SIXTYFOUR = "/usr/share/fonts/truetype/sixtyfour/C-64-Regular.ttf"
DEBIAN_SIXTYFOUR_COPYRIGHT = "/usr/share/doc/fonts-sixtyfour/copyright"
DEBIAN_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
DEBIAN_CJK_COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"

# Face indices inside the CJK collection.
CJK_KOREAN = 1
CJK_SIMPLIFIED_CHINESE = 2


def npm_font(npm_dir, package, stem):
    base = os.path.join(npm_dir, "node_modules", "@fontsource", package)
    return os.path.join(base, "files", stem + "-latin-400-normal.woff2"), os.path.join(base, "LICENSE")


def woff2_to_ttf(src, dst):
    from fontTools.ttLib import TTFont
    font = TTFont(src)
    font.flavor = None
    font.save(dst)


def cff_to_ttf(src, dst):
    """Quadratic outlines from the cubic ones, so the file is TrueType."""
    from fontTools.ttLib import TTFont, newTable
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    font = TTFont(src)
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["maxp"] = newTable("maxp")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = glyph_order
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(dst)


def cjk_subset(src, face, codec, ranges, dst):
    """The interface's Hangul or Hanzi: the characters of the national
    double-byte set's main area, with Latin and CJK punctuation."""
    from fontTools import subset

    chars = set(range(0x20, 0x7F)) | set(range(0x3000, 0x3040)) | set(range(0xFF01, 0xFF5F))
    chars |= set(range(0x3131, 0x318F)) if codec == "euc_kr" else set()
    for hi, lo_from, lo_to in ranges:
        for lo in range(lo_from, lo_to + 1):
            try:
                chars.add(ord(bytes([hi, lo]).decode(codec)))
            except (UnicodeDecodeError, TypeError):
                pass
    opts = subset.Options()
    opts.font_number = face
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.hinting = False
    font = subset.load_font(src, opts)
    s = subset.Subsetter(opts)
    s.populate(unicodes=chars)
    s.subset(font)
    subset.save_font(font, dst, opts)


def make_all(out_dir, npm_dir, log):
    made = []

    def build(name, sources, licence, make):
        dst = os.path.join(out_dir, name)
        missing = [s for s in sources + [licence] if not os.path.isfile(s)]
        if missing:
            log(f"font {name} left out: missing {', '.join(missing)}")
            return
        if not (os.path.isfile(dst) and all(os.path.getmtime(dst) >= os.path.getmtime(s) for s in sources)):
            try:
                make(dst)
            except ImportError as e:
                log(f"font {name} left out: {e} (python3-fonttools and python3-brotli are needed)")
                return
        shutil.copyfile(licence, os.path.splitext(dst)[0] + ".LICENSE.txt")
        made.append(name)

    for name, package, stem in (("FiraSans-Regular.ttf", "fira-sans", "fira-sans"),
                                ("Orbitron-VariableFont_wght.ttf", "orbitron", "orbitron"),
                                ("Silkscreen_Regular.ttf", "silkscreen", "silkscreen")):
        src, licence = npm_font(npm_dir, package, stem)
        build(name, [src], licence, lambda dst, src=src: woff2_to_ttf(src, dst))

    build("Inter-VariableFont_opsz_wght.ttf", [DEBIAN_INTER], DEBIAN_INTER_COPYRIGHT,
          lambda dst: cff_to_ttf(DEBIAN_INTER, dst))
    build("SixtyfourConvergence_Regular.ttf", [DEBIAN_SIXTYFOUR], DEBIAN_SIXTYFOUR_COPYRIGHT,
          lambda dst: shutil.copyfile(DEBIAN_SIXTYFOUR, dst))
    # KS X 1001 Hangul rows and GB 2312 level-1 Hanzi rows.
    build("NotoSansKR_Subset_Regular.otf", [DEBIAN_CJK], DEBIAN_CJK_COPYRIGHT,
          lambda dst: cjk_subset(DEBIAN_CJK, CJK_KOREAN, "euc_kr", [(hi, 0xA1, 0xFE) for hi in range(0xB0, 0xC9)], dst))
    build("NotoSansSC_Subset_Regular.otf", [DEBIAN_CJK], DEBIAN_CJK_COPYRIGHT,
          lambda dst: cjk_subset(DEBIAN_CJK, CJK_SIMPLIFIED_CHINESE, "gb2312",
                                 [(hi, 0xA1, 0xFE) for hi in range(0xB0, 0xD8)], dst))
    return made
