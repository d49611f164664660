#!/usr/bin/python3
"""Packs the web build's files into the packs platform/web/packs.tsv names: each pack is one
file of the files' bytes end to end, and packs.json says where each file lies in which pack,
when the page fetches the pack, and how large the wasm is (the loader's progress counts it).

    web-packs.py --table packs.tsv --mount /data=DIR --mount /assets=DIR --mount /fonts=DIR \
        --wasm bobblepip.wasm --out SITE
"""
import argparse
import fnmatch
import json
import os
import sys

WHEN = ('start', 'title', 'later', 'last', 'none')


def read_table(path):
    rows, header = [], None
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            if line.startswith('#') or not line.strip():
                continue
            cells = line.rstrip('\n').split('\t')
            if header is None:
                header = cells
                if header != ['pack', 'when', 'pattern']:
                    sys.exit('%s:%d: the header must be pack, when, pattern' % (path, number))
                continue
            if len(cells) != 3 or cells[1] not in WHEN:
                sys.exit('%s:%d: three cells, and "when" one of %s' % (path, number, ', '.join(WHEN)))
            rows.append(dict(zip(header, cells)))
    return rows


def game_files(mounts):
    """(path in the game's file system, file on disk) of every file under the mounts, sorted."""
    found = []
    for mount, folder in mounts:
        for parent, _, names in os.walk(folder):
            for name in names:
                disk = os.path.join(parent, name)
                found.append((mount + '/' + os.path.relpath(disk, folder).replace(os.sep, '/'), disk))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--table', required=True)
    parser.add_argument('--mount', action='append', required=True, help='PATH=FOLDER')
    parser.add_argument('--wasm', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    rows = read_table(args.table)
    mounts = [tuple(m.split('=', 1)) for m in args.mount]

    packs = {}
    for row in rows:
        pack = packs.setdefault(row['pack'], {'name': row['pack'], 'when': row['when'], 'files': []})
        if pack['when'] != row['when']:
            sys.exit('web-packs: pack %s is fetched at one time only' % row['pack'])
    for path, disk in game_files(mounts):
        row = next((r for r in rows if fnmatch.fnmatchcase(path, r['pattern'])), None)
        if row and row['when'] != 'none':
            packs[row['pack']]['files'].append((path, disk))
    packs = {name: pack for name, pack in packs.items() if pack['when'] != 'none'}

    manifest = {'wasmBytes': os.path.getsize(args.wasm), 'packs': []}
    for pack in packs.values():
        file_name = 'bobblepip-%s.data' % pack['name']
        entries, offset = [], 0
        with open(os.path.join(args.out, file_name), 'wb') as out:
            for path, disk in pack['files']:
                with open(disk, 'rb') as source:
                    data = source.read()
                out.write(data)
                entries.append([path, offset, len(data)])
                offset += len(data)
        manifest['packs'].append({'name': pack['name'], 'when': pack['when'], 'url': file_name, 'bytes': offset,
                                  'files': entries})
        print('web-packs: %s (%s): %d files, %d bytes' % (file_name, pack['when'], len(entries), offset), file=sys.stderr)
    with open(os.path.join(args.out, 'packs.json'), 'w', encoding='utf-8') as out:
        json.dump(manifest, out, separators=(',', ':'))


if __name__ == '__main__':
    main()
