#!/usr/bin/python3
"""Cuts Noto Sans CJK down to what the web build shows, as two collections of the four faces
the game uses (Japanese, Korean, simplified and traditional Chinese, in the desktop's order).

ui-regular.ttc: every character of the content tables, ASCII, kana, CJK punctuation, all
hangul syllables and the hanzi and kanji that players commonly type in names (the 3,500
common characters of the 2013 general list, the Japanese joyo and jinmeiyo kanji, and the
Hong Kong school list, from Debian's Unihan data). ui-bold.ttc: the content tables' own
characters, ASCII, kana and punctuation; the game draws other bold text with the regular
face, emboldened. A character in neither shows as the fonts' .notdef box, never as nothing.

Both weights keep one glyph table shared by the four faces, which differ only in how they map
characters to glyphs, so a collection costs little more than one face.

start-jp.ttc, start-kr.ttc, start-sc.ttc, start-tc.ttc: what the title shows in the languages
drawn with that face (Japanese and English; Korean; simplified; traditional Chinese), in the
regular weight: the page's first download carries the one its player needs, and the game draws
with it until the two full collections have arrived.
"""
import argparse
import bz2
import glob
import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

NOTO = '/usr/share/fonts/opentype/noto'
FACES = 4  # JP, KR, SC, TC: the first four faces of Noto Sans CJK's collections
UNIHAN = '/usr/share/unicode'


def ranges(*spans):
    points = set()
    for first, last in spans:
        points.update(range(first, last + 1))
    return points


INTERFACE = ranges((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x206F), (0x2190, 0x21FF), (0x2600, 0x26FF),
                   (0x3000, 0x30FF), (0x31F0, 0x31FF), (0xFF00, 0xFFEF))
HANGUL = ranges((0xAC00, 0xD7A3), (0x3130, 0x318F))
# What every face's first font carries besides its languages' table texts: Latin, punctuation,
# the interface's symbols, the languages' own names (the language setting shows them) and the
# name a pet has before it is named.
START_COMMON = ranges((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x206F), (0x2190, 0x21FF), (0x3000, 0x303F),
                      (0xFF01, 0xFF5E)) | {ord(c) for c in '日本語中文（简体字繁）한국请输入昵称'}
KANA = ranges((0x3040, 0x30FF), (0x31F0, 0x31FF))
# The table columns each face draws, and what it adds to them.
START_FACES = {'jp': (0, ('ja', 'en'), KANA), 'kr': (1, ('ko',), set()), 'sc': (2, ('zh-Hans',), set()),
               'tc': (3, ('zh-Hant',), set())}
LANGUAGE_COLUMNS = {'ja', 'en', 'zh-Hans', 'zh-Hant', 'ko'}


def table_characters(data_dir):
    points = set()
    for table in sorted(glob.glob(os.path.join(data_dir, '*.tsv'))):
        with open(table, encoding='utf-8') as text:
            points.update(ord(c) for c in text.read() if ord(c) >= 0x20)
    return points


def column_characters(data_dir, wanted):
    """Characters of the tables' columns named in `wanted`, and of every column that is no language's."""
    points = set()
    for table in sorted(glob.glob(os.path.join(data_dir, '*.tsv'))):
        header = None
        with open(table, encoding='utf-8-sig') as text:
            for line in text:
                if line.startswith('#') or not line.strip():
                    continue
                cells = line.rstrip('\r\n').split('\t')
                if header is None:
                    header = cells
                    continue
                for name, cell in zip(header, cells):
                    if name in wanted or name not in LANGUAGE_COLUMNS:
                        points.update(ord(c) for c in cell if ord(c) >= 0x20)
    return points


def common_hanzi():
    points = set()
    for name in glob.glob(os.path.join(UNIHAN, 'Unihan_*.txt.bz2')):
        with bz2.open(name, 'rt', encoding='utf-8') as lines:
            for line in lines:
                if not line.startswith('U+'):
                    continue
                code, field, value = line.rstrip('\n').split('\t', 2)
                if field == 'kTGH' and int(value.split(':')[1]) > 3500:
                    continue
                if field in ('kTGH', 'kJoyoKanji', 'kJinmeiyoKanji', 'kGradeLevel'):
                    points.add(int(code[2:], 16))
    if not points:
        sys.exit('web-fonts: no Unihan data in ' + UNIHAN + ' (Debian package unicode-data)')
    return points


def collection(source, points, out, only_face=None):
    """The four faces over `points`; with `only_face`, each maps characters as that one does."""
    faces = [TTFont(source, fontNumber=i, lazy=True) for i in range(FACES)]
    cmaps = [face.getBestCmap() for face in faces]
    if only_face is not None:
        cmaps = [cmaps[only_face]] * FACES
    glyphs = {'.notdef'}
    for cmap in cmaps:
        glyphs.update(cmap[p] for p in points if p in cmap)
    options = subset.Options()
    options.layout_features = []  # SDL_ttf draws without shaping
    options.notdef_outline = True  # the box that shows a character the subset lacks
    options.name_IDs = ['*']
    options.drop_tables += ['GSUB', 'GPOS', 'BASE', 'VORG', 'vhea', 'vmtx', 'DSIG']
    first = TTFont(source, fontNumber=0)
    cutter = subset.Subsetter(options)
    cutter.populate(glyphs=sorted(glyphs), unicodes=points if only_face is None else [])
    cutter.subset(first)
    shared = io.BytesIO()
    first.save(shared)
    fonts = []
    for i in range(FACES):
        face = TTFont(io.BytesIO(shared.getvalue()))
        if i or only_face is not None:
            mapping = {p: cmaps[i][p] for p in points if p in cmaps[i]}
            for table in face['cmap'].tables:
                table.cmap = {p: g for p, g in mapping.items() if p <= 0xFFFF or table.format in (12, 13)}
            face['name'] = faces[i]['name']
        fonts.append(face)
    result = TTCollection()
    result.fonts = fonts
    result.save(out, shareTables=True)
    print('web-fonts: %s: %d characters, %d glyphs, %d bytes' % (os.path.basename(out), len(points), len(glyphs),
                                                                  os.path.getsize(out)), file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--data', required=True, help='folder of the content tables')
    parser.add_argument('--out', required=True, help='folder for ui-regular.ttc and ui-bold.ttc')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    shown = table_characters(args.data) | INTERFACE
    collection(os.path.join(NOTO, 'NotoSansCJK-Regular.ttc'), shown | HANGUL | common_hanzi(),
               os.path.join(args.out, 'ui-regular.ttc'))
    collection(os.path.join(NOTO, 'NotoSansCJK-Bold.ttc'), shown, os.path.join(args.out, 'ui-bold.ttc'))
    for face, (index, columns, extra) in START_FACES.items():
        collection(os.path.join(NOTO, 'NotoSansCJK-Regular.ttc'),
                   column_characters(args.data, set(columns)) | START_COMMON | extra,
                   os.path.join(args.out, 'start-%s.ttc' % face), only_face=index)


if __name__ == '__main__':
    main()
