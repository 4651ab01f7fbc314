#!/usr/bin/env python3
"""Fills the country names of the contact form into the translation assets.

  tools/country_names.py           add every missing country name to assets/l10n/<code>.json
  tools/country_names.py --check   exit 1 when a table lacks a country name it could have

The Italian names (the keys) are read from src/core/contacts/countries_data.cpp; the
translations come from Debian's iso-codes (the ISO 3166-1 table and its gettext catalogues).
Names already in a table are kept: a hand-made translation wins.
"""
import gettext, json, pathlib, re, sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "src" / "core" / "contacts" / "countries_data.cpp"
L10N = ROOT / "assets" / "l10n"
ISO = pathlib.Path("/usr/share/iso-codes/json/iso_3166-1.json")
# The assets' language codes that gettext spells otherwise.
CATALOGUE = {"no": "nb", "nl_BE": "nl", "zh": "zh_CN", "tl": "fil"}
LOCALES = "/usr/share/locale"
# English names where the ISO table's is the formal one rather than the name people use.
ENGLISH = {"CD": "Democratic Republic of the Congo", "CG": "Republic of the Congo", "VA": "Vatican City",
           "FM": "Micronesia", "RU": "Russia", "BN": "Brunei", "KR": "South Korea", "KP": "North Korea",
           "MD": "Moldova", "IR": "Iran", "SY": "Syria", "TZ": "Tanzania", "LA": "Laos", "VN": "Vietnam",
           "BO": "Bolivia", "VE": "Venezuela", "CZ": "Czech Republic", "SZ": "Eswatini"}
ENTRY = re.compile(r'\{QStringLiteral\("([A-Z]{2})"\), QStringLiteral\("([^"]+)"\)\}')


def countries():
    return ENTRY.findall(SOURCE.read_text(encoding="utf-8"))


def iso_names():
    table = json.loads(ISO.read_text(encoding="utf-8"))["3166-1"]
    return {row["alpha_2"]: row for row in table}


def translated(row, catalogue):
    for key in ("common_name", "name"):
        if key in row:
            text = catalogue.gettext(row[key]) if catalogue else row[key]
            if catalogue is None or text != row[key]:
                return text
    return None


def main():
    check = "--check" in sys.argv[1:]
    iso = iso_names()
    stale = []
    for path in sorted(L10N.glob("*.json")):
        code = path.stem
        if code == "it":
            continue
        catalogue = None
        if code != "en":
            try:
                catalogue = gettext.translation("iso_3166-1", LOCALES, languages=[CATALOGUE.get(code, code)])
            except OSError:
                continue
        table = json.loads(path.read_text(encoding="utf-8"))
        added = 0
        for alpha2, italian in countries():
            text = ENGLISH.get(alpha2) if catalogue is None and alpha2 in ENGLISH else translated(iso[alpha2], catalogue)
            if text and italian not in table:
                table[italian] = text
                added += 1
        if added:
            stale.append(f"{path.name}: {added}")
            if not check:
                text = json.dumps(dict(sorted(table.items())), ensure_ascii=False, indent=2)
                path.write_text(text + "\n", encoding="utf-8")
    for line in stale:
        print(line)
    return 1 if check and stale else 0


if __name__ == "__main__":
    sys.exit(main())
