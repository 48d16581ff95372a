#!/usr/bin/env python3
"""Checks that the game's folders include one another in one direction only.

Reads every #include "folder/..." of the product code (tests, tools and
benchmarks aside) and fails, naming the lines, when two folders include each
other, directly or through others. `--graph` prints which folder includes which.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ['math', 'platform', 'physics', 'sim', 'characters', 'script', 'game', 'texgen', 'render',
           'data', 'audio', 'net', 'app']
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split('/')
    if parts[0] == 'platform' and len(parts) > 2:
        return 'platform/' + parts[1]  # a machine behind the seam: above everything it serves
    return parts[0]


def read_edges():
    edges = {}
    for top in FOLDERS:
        for directory, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(directory, name), ROOT)
                source = folder_of(path)
                with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        target = folder_of(m.group(1))
                        if target != source and target.split('/')[0] in FOLDERS:
                            edges.setdefault(source, {}).setdefault(target, []).append(f'{path}:{number}')
    return edges


def circles(edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    nodes = set(edges) | {t for targets in edges.values() for t in targets}
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def main():
    edges = read_edges()
    if '--graph' in sys.argv:
        for source in sorted(edges):
            print(source, '->', ' '.join(sorted(edges[source])))
    bad = circles(edges)
    for group in bad:
        print('folders that include each other:', ' '.join(group))
        for source in group:
            for target in group:
                for place in edges.get(source, {}).get(target, []):
                    print(f'  {place}: {source} -> {target}')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
