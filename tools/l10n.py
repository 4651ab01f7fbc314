#!/usr/bin/env python3
"""Developer helper for the translation assets (assets/l10n/<code>.json).

  tools/l10n.py missing            list I18n::tr literals from src/ that en.json lacks
  tools/l10n.py add IT EN [...]    add pairs of Italian source text and English text to en.json
  tools/l10n.py resolve FILE       after a merge conflict in a table: keep the keys of both sides
  tools/l10n.py sort FILE...       rewrite tables sorted by key, two-space indentation

Tables are kept sorted by key, one entry per line, so parallel work merges cleanly.
"""
import json, pathlib, re, sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
EN = ROOT / "assets" / "l10n" / "en.json"

# I18n::tr( "..." or QStringLiteral("...") or u"..."_s, possibly over several adjacent literals.
TR_CALL = re.compile(r'I18n::tr\(\s*((?:(?:QStringLiteral\(\s*|u8?|)"(?:[^"\\]|\\.)*"\)?\s*)+)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def unescape(s):
    return bytes(s, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def literals():
    found = set()
    for path in list((ROOT / "src").rglob("*.cpp")) + list((ROOT / "src").rglob("*.h")):
        for m in TR_CALL.finditer(path.read_text(encoding="utf-8")):
            found.add("".join(unescape(x) for x in LITERAL.findall(m.group(1))))
    return found


def load(path):
    return json.loads(path.read_text(encoding="utf-8")) if path.exists() else {}


def save(path, table):
    text = json.dumps(dict(sorted(table.items())), ensure_ascii=False, indent=2)
    path.write_text(text + "\n", encoding="utf-8")


def resolve(path):
    ours, theirs, lines, side = [], [], path.read_text(encoding="utf-8").splitlines(), None
    for line in lines:
        if line.startswith("<<<<<<<"):
            side = "ours"; continue
        if line.startswith("=======") and side:
            side = "theirs"; continue
        if line.startswith(">>>>>>>"):
            side = None; continue
        if side != "theirs": ours.append(line)
        if side != "ours": theirs.append(line)
    table = {}
    for part in (ours, theirs):
        for line in part:
            m = re.match(r'\s*("(?:[^"\\]|\\.)*")\s*:\s*("(?:[^"\\]|\\.)*")\s*,?\s*$', line)
            if m:
                table[json.loads(m.group(1))] = json.loads(m.group(2))
    save(path, table)


def main(argv):
    if not argv:
        print(__doc__); return 1
    cmd, rest = argv[0], argv[1:]
    if cmd == "missing":
        table = load(EN)
        missing = sorted(t for t in literals() if t not in table)
        for t in missing: print(json.dumps(t, ensure_ascii=False))
        return 1 if missing else 0
    if cmd == "add":
        table = load(EN)
        for it, en in zip(rest[::2], rest[1::2]): table[it] = en
        save(EN, table); return 0
    if cmd == "resolve":
        for f in rest: resolve(pathlib.Path(f))
        return 0
    if cmd == "sort":
        for f in rest: save(pathlib.Path(f), load(pathlib.Path(f)))
        return 0
    print(__doc__); return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
