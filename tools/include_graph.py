#!/usr/bin/env python3
"""The include graph between the source folders, with the arrows that go the wrong way.

    tools/include_graph.py             the working tree
    tools/include_graph.py --rev REV   a commit, read from git (no checkout)
    tools/include_graph.py --files     also name the files behind each upward arrow

The folders sit in the layers the build links them in (CMakeLists.txt): the kit
(platform) at the bottom, the file layer (archive) and the pure rules core
(rules) on it, the game's areas (frame, match, story, netplay, lessons) above,
and what only uses them (tests, bench, tools) on top. An arrow is the include
lines of one folder's files that name another folder's headers:
  down   to a lower layer: what the layers are for;
  cross  between two folders of one layer (the game's areas call each other
         where its design needs it; the rules core and the file layer never);
  up     to a higher layer: a lower folder that knows one above it.
Exit status 0 whatever it finds: it is a picture, not a gate.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

LAYERS = {
    'platform': 0,
    'archive': 1, 'rules': 1,
    'frame': 2, 'match': 2, 'story': 2, 'netplay': 2, 'lessons': 2,
    'tests': 3, 'bench': 3, 'tools': 3,
}
SOURCE = re.compile(r'\.(cpp|h|hpp|cc)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def list_files(rev):
    if rev:
        out = subprocess.run(['git', 'ls-tree', '-r', '--name-only', rev], capture_output=True, text=True, check=True)
        names = out.stdout.split('\n')
    else:
        names = []
        for folder in LAYERS:
            for root, _, files in os.walk(folder):
                names += [os.path.join(root, f) for f in files]
    return sorted(n for n in names if n and n.split('/')[0] in LAYERS and SOURCE.search(n))


def read(rev, name):
    if rev:
        return subprocess.run(['git', 'show', f'{rev}:{name}'], capture_output=True, text=True,
                              errors='replace', check=True).stdout
    with open(name, encoding='utf-8', errors='replace') as f:
        return f.read()


def target_folder(including, header, known):
    """The folder of the included header: paths are from the top ("match/x.h"),
    or relative to the including file ("../x.h", "x.h")."""
    first = header.split('/')[0]
    if first in LAYERS and header in known:
        return first, False
    joined = os.path.normpath(os.path.join(os.path.dirname(including), header))
    if joined in known:
        return joined.split('/')[0], header.startswith('../')
    return (first if first in LAYERS else None), header.startswith('../')


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--rev', help='a git revision to read instead of the working tree')
    ap.add_argument('--files', action='store_true', help='name the files behind each upward arrow')
    args = ap.parse_args()

    files = list_files(args.rev)
    known = set(files)
    lines = collections.Counter()              # (from, to) -> include lines
    upward_files = collections.defaultdict(collections.Counter)
    climbing = 0                                # lines of the form "../"
    for name in files:
        src = name.split('/')[0]
        for line in read(args.rev, name).split('\n'):
            m = INCLUDE.match(line)
            if not m:
                continue
            dst, climbs = target_folder(name, m.group(1), known)
            climbing += climbs
            if dst is None or dst == src:
                continue
            lines[(src, dst)] += 1
            if LAYERS[dst] > LAYERS[src]:
                upward_files[(src, dst)][name] += 1

    folders = [f for f in LAYERS if any(n.startswith(f + '/') for n in files)]
    print(f'Include lines between folders ({args.rev or "working tree"}; row includes column)')
    width = max(len(f) for f in folders)
    print(' ' * (width + 2) + ' '.join(f'{f[:7]:>7}' for f in folders))
    for a in folders:
        cells = []
        for b in folders:
            n = lines.get((a, b), 0)
            mark = '^' if n and LAYERS[b] > LAYERS[a] else ''
            cells.append(f'{(str(n) + mark) if n else ".":>7}')
        print(f'{a:<{width}} L{LAYERS[a]} ' + ' '.join(cells))
    print('(^ an upward arrow; L the layer)')

    kinds = {'up': [], 'cross': [], 'down': []}
    for (a, b), n in sorted(lines.items()):
        kind = 'up' if LAYERS[b] > LAYERS[a] else 'cross' if LAYERS[b] == LAYERS[a] else 'down'
        kinds[kind].append((a, b, n))
    print()
    for kind in ('up', 'cross', 'down'):
        arrows = kinds[kind]
        print(f'{kind:>5}: {len(arrows)} arrows, {sum(n for _, _, n in arrows)} include lines')
    print(f'  "../" include lines: {climbing}')
    # The rules core is pure (it calls up only through its hooks): it
    # includes nothing but itself, the kit included.
    out = [(b, n) for (a, b, n) in kinds['up'] + kinds['cross'] + kinds['down'] if a == 'rules']
    print('  the rules core (rules/) includes other folders: ' + (', '.join(f'{b} {n}' for b, n in out) or 'none'))
    for label, lower in (('the file layer', 'archive'), ('the kit', 'platform')):
        out = [(b, n) for (a, b, n) in kinds['up'] + kinds['cross'] if a == lower]
        text = ', '.join(f'{b} {n}' for b, n in out) or 'none'
        print(f'  {label} ({lower}/) includes beside or above it: {text}')
    print()
    print('Upward arrows:')
    for a, b, n in kinds['up']:
        if a in ('tests', 'bench', 'tools'):
            continue
        print(f'  {a} -> {b}: {n} lines')
        if args.files:
            for f, k in sorted(upward_files[(a, b)].items()):
                print(f'      {f} ({k})')
    if not [1 for a, _, _ in kinds['up'] if a not in ('tests', 'bench', 'tools')]:
        print('  none')
    return 0


if __name__ == '__main__':
    sys.exit(main())
