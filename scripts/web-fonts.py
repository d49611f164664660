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


def table_characters(data_dir):
    points = set()
    for table in sorted(glob.glob(os.path.join(data_dir, '*.tsv'))):
        with open(table, encoding='utf-8') as text:
            points.update(ord(c) for c in text.read() if ord(c) >= 0x20)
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


def collection(source, points, out):
    faces = [TTFont(source, fontNumber=i, lazy=True) for i in range(FACES)]
    cmaps = [face.getBestCmap() for face in faces]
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
    cutter.populate(glyphs=sorted(glyphs), unicodes=points)
    cutter.subset(first)
    shared = io.BytesIO()
    first.save(shared)
    fonts = []
    for i in range(FACES):
        face = TTFont(io.BytesIO(shared.getvalue()))
        if i:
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


if __name__ == '__main__':
    main()
