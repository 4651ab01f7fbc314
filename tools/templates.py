#!/usr/bin/env python3
"""Writes the built-in template set, assets/templates/default_templates.json.

  tools/templates.py            write the asset
  tools/templates.py --check    exit 1 when the committed asset differs from what this script writes

The set holds the named templates (handwritten content, each drawn in one of the styles) and the
generated ones, v2_<category>_<style>: every category's content drawn in every style. A style is a
palette, a typeface and one of seven layouts (how the header, the title, the sections and the
footer are built), so two styles never look alike. Documents are message documents in their
stored form: {"v": 2, "pageProps": {...}, "blocks": [...]}. Text blocks carry HTML only; the
application fills their editor operations when it seeds the set.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSET = ROOT / "assets" / "templates" / "default_templates.json"
VERSION = 1

SERIF = "Georgia, 'Times New Roman', serif"
SANS = "Helvetica, Arial, sans-serif"

# ---------------------------------------------------------------------------------------------
# Styles: palette, typefaces, shapes and the layout that arranges the blocks.
# ---------------------------------------------------------------------------------------------

STYLES = {
    "classic": dict(layout="masthead", page="#EEF1F5", card="#FFFFFF", border="#DDE3EA", shadow=8,
                    radius=6, text="#3A4350", head="#1F3A5F", muted="#7A8593", accent="#1F3A5F",
                    on_accent="#FFFFFF", soft="#F2F5F9", head_font=SERIF, body_font=None,
                    btn_font="Georgia", btn_radius=4, mode=0),
    "modern": dict(layout="split", page="#F1F0F7", card="#FFFFFF", border="#E6E4F0", shadow=14,
                   radius=18, text="#3F4156", head="#15162B", muted="#8A8CA3", accent="#6C5CE7",
                   on_accent="#FFFFFF", soft="#F1EFFF", head_font=SANS, body_font=SANS,
                   btn_font="Helvetica", btn_radius=26, mode=0),
    "minimal": dict(layout="letter", page="#FFFFFF", card="transparent", border="transparent", shadow=0,
                    radius=0, text="#2A2A2A", head="#000000", muted="#8C8C8C", accent="#000000",
                    on_accent="#FFFFFF", soft="#F4F4F4", head_font=SANS, body_font=SANS,
                    btn_font="Helvetica", btn_radius=0, mode=2),
    "elegant": dict(layout="editorial", page="#F3EDE3", card="#FFFDF8", border="#E6DCCB", shadow=6,
                    radius=2, text="#4E453B", head="#2E2822", muted="#9A8C7A", accent="#9C7650",
                    on_accent="#FFFFFF", soft="#F8F2E8", head_font=SERIF, body_font=SERIF,
                    btn_font="Georgia", btn_radius=0, mode=0),
    "vivid": dict(layout="masthead", page="#FFE3D3", card="#FFFFFF", border="#FFD0BD", shadow=16,
                  radius=20, text="#3A2E4A", head="#1B1340", muted="#8B7F99", accent="#FF2E63",
                  on_accent="#FFFFFF", soft="#FFF0F3", accent2="#FFB400", head_font="'Trebuchet MS', Arial, sans-serif",
                  body_font=None, btn_font="Verdana", btn_radius=30, mode=0),
    "dark": dict(layout="hero", page="#0B0B0F", card="#17171E", border="#2A2A36", shadow=0,
                 radius=14, text="#CFCFDA", head="#FFFFFF", muted="#85859A", accent="#F5B700",
                 on_accent="#111111", soft="#22222C", head_font=SANS, body_font=SANS,
                 btn_font="Helvetica", btn_radius=8, mode=0),
    "pastel": dict(layout="cards", page="#FCEFF6", card="#FFFFFF", border="#F4D3E5", shadow=10,
                   radius=24, text="#5B5570", head="#6B4C9A", muted="#9D97B0", accent="#B18CF2",
                   on_accent="#FFFFFF", soft="#F3ECFF", soft2="#E3F6EF", soft3="#FFF1DF",
                   head_font="'Trebuchet MS', Arial, sans-serif", body_font=None, btn_font="Verdana",
                   btn_radius=22, mode=0),
    "bold": dict(layout="masthead", page="#FFD60A", card="#FFFFFF", border="#111111", shadow=0,
                 radius=0, text="#1A1A1A", head="#111111", muted="#555555", accent="#111111",
                 on_accent="#FFD60A", soft="#FFF4B8", head_font="'Arial Black', Arial, sans-serif",
                 body_font=None, btn_font="Arial", btn_radius=0, mode=0, loud=True),
    "natural": dict(layout="warm", page="#E9EFE1", card="#FBFBF5", border="#D6E0C8", shadow=6,
                    radius=10, text="#3F4B3B", head="#2E4A2B", muted="#7E8A77", accent="#5B7F4A",
                    on_accent="#FFFFFF", soft="#E5EED8", head_font=SERIF, body_font=None,
                    btn_font="Georgia", btn_radius=6, mode=0),
    "refined": dict(layout="editorial", page="#E8ECEF", card="#FFFFFF", border="#D5DCE1", shadow=4,
                    radius=0, text="#3D4A52", head="#22313A", muted="#83919A", accent="#B0904F",
                    on_accent="#FFFFFF", soft="#F4F6F7", head_font="'Times New Roman', Times, serif",
                    body_font=None, btn_font="Times New Roman", btn_radius=0, mode=1),
    "fresh": dict(layout="cards", page="#DDF7F2", card="#FFFFFF", border="#C3EDE5", shadow=8,
                  radius=12, text="#35524E", head="#064E47", muted="#6D8C88", accent="#00A896",
                  on_accent="#FFFFFF", soft="#E6FAF6", soft2="#F0FBE6", soft3="#E8F4FF",
                  head_font="Verdana, Geneva, sans-serif", body_font=None, btn_font="Verdana",
                  btn_radius=10, mode=0),
    "geometric": dict(layout="split", page="#E9E9E9", card="#FFFFFF", border="#0A0A0A", shadow=0,
                      radius=0, text="#262626", head="#0A0A0A", muted="#6B6B6B", accent="#0038FF",
                      on_accent="#FFFFFF", soft="#EAF0FF", accent2="#FF5A1F",
                      head_font="'Trebuchet MS', Arial, sans-serif", body_font=None, btn_font="Arial",
                      btn_radius=0, mode=0, square=True),
    "retro": dict(layout="editorial", page="#EAD9B8", card="#FFF7E6", border="#3B2F2F", shadow=0,
                  radius=4, text="#3B2F2F", head="#B03A2E", muted="#7D6B5D", accent="#D35400",
                  on_accent="#FFF7E6", soft="#F7E8C8", accent2="#16806F",
                  head_font="'Courier New', Courier, monospace", body_font="'Courier New', Courier, monospace",
                  btn_font="Courier New", btn_radius=4, mode=0, dashed=True),
    "bright": dict(layout="masthead", page="#E3F2FF", card="#FFFFFF", border="#CFE6FF", shadow=10,
                   radius=12, text="#304256", head="#0B2545", muted="#7890A8", accent="#0091FF",
                   on_accent="#FFFFFF", soft="#FFF7D1", accent2="#FFC300", head_font="Verdana, Geneva, sans-serif",
                   body_font=None, btn_font="Verdana", btn_radius=10, mode=0),
    "essential": dict(layout="letter", page="#F7F7F7", card="#FFFFFF", border="#E2E2E2", shadow=0,
                      radius=0, text="#333333", head="#111111", muted="#888888", accent="#E63946",
                      on_accent="#FFFFFF", soft="#F7F7F7", head_font=SANS, body_font=None,
                      btn_font="Arial", btn_radius=2, mode=0, rule=True),
    "warm": dict(layout="warm", page="#FAE8DA", card="#FFF9F3", border="#F2D5BF", shadow=10,
                 radius=16, text="#5A3B2C", head="#7A2E0E", muted="#A07E6A", accent="#D9622B",
                 on_accent="#FFFFFF", soft="#FCE2CF", head_font=SERIF, body_font=None,
                 btn_font="Georgia", btn_radius=18, mode=0),
    "night": dict(layout="hero", page="#0A0F2C", card="#121A3F", border="#26306A", shadow=0,
                  radius=10, text="#C6CEF2", head="#FFFFFF", muted="#7D88C0", accent="#7C9CFF",
                  on_accent="#0A0F2C", soft="#1A2454", accent2="#FF7AC6", head_font="Verdana, Geneva, sans-serif",
                  body_font=None, btn_font="Verdana", btn_radius=24, mode=0),
    "professional": dict(layout="letter", page="#E7ECF2", card="#FFFFFF", border="#D3DCE6", shadow=6,
                         radius=4, text="#34495E", head="#0F2A44", muted="#7F8FA0", accent="#0F4C81",
                         on_accent="#FFFFFF", soft="#EDF3F9", head_font="Arial, Helvetica, sans-serif",
                         body_font=None, btn_font="Arial", btn_radius=4, mode=1, banner=True),
    "playful": dict(layout="cards", page="#FFF1C9", card="#FFFFFF", border="#FFE08A", shadow=12,
                    radius=26, text="#3E4059", head="#2D3047", muted="#8C8EA3", accent="#FF6B6B",
                    on_accent="#FFFFFF", soft="#FFE3E3", soft2="#D8F6F3", soft3="#FFF0BF",
                    accent2="#3DBFB4", head_font="'Trebuchet MS', Arial, sans-serif", body_font=None,
                    btn_font="Verdana", btn_radius=30, mode=0),
    "luxury": dict(layout="hero", page="#0C0C0C", card="#141414", border="#3D3424", shadow=0,
                   radius=0, text="#CFC6B4", head="#EAD9A8", muted="#8F8677", accent="#C9A227",
                   on_accent="#0C0C0C", soft="#1D1B16", head_font=SERIF, body_font=SERIF,
                   btn_font="Georgia", btn_radius=0, mode=1, spaced=True),
}


def argb(colour):
    if colour == "transparent":
        return 0
    return 0xFF000000 | int(colour.lstrip("#"), 16)


def page_props(s):
    return {
        "pageBackgroundColor": argb(s["page"]),
        "pagePadding": 28.0 if s["mode"] != 2 else 0.0,
        "containerBgColor": argb(s["card"]),
        "containerTextColor": argb(s["text"]),
        "containerBorderColor": argb(s["border"]),
        "containerBorderRadius": float(s["radius"]),
        "containerShadowColor": argb("#B5B5B5"),
        "containerShadowDepth": float(s["shadow"]),
        "canvasWidthMode": s["mode"],
    }


# ---------------------------------------------------------------------------------------------
# Block builders
# ---------------------------------------------------------------------------------------------

class Doc:
    def __init__(self, prefix):
        self.prefix = prefix
        self.count = 0

    def next_id(self):
        self.count += 1
        return f"{self.prefix}-{self.count:02d}"


def pads(t, r, b, l):
    return {"paddingTop": float(t), "paddingRight": float(r), "paddingBottom": float(b), "paddingLeft": float(l)}


def design(bg=None, radius=0, borders=None):
    props = {}
    if bg:
        props["backgroundColor"] = bg
    for side, (width, colour, style) in (borders or {}).items():
        props[f"border{side}Width"] = float(width)
        props[f"border{side}Color"] = colour
        props[f"border{side}Style"] = style
    if radius:
        props["borderRadius"] = float(radius)
    return props


def font_wrap(html, family):
    return f'<div style="font-family: {family}">{html}</div>' if family else html


def text(d, html, size=15, colour="#333333", align="left", pad=(10, 32, 10, 32), **box):
    props = {"content": html, "isPlaceholder": False, "fontSize": float(size), "color": colour,
             "align": align, "borderRadius": 0.0}
    props.update(pads(*pad))
    props.update(design(**box))
    return {"id": d.next_id(), "type": "text", "properties": props, "children": []}


def button(d, label, url, s, align="center", pad=(12, 32, 12, 32), bg=None, fg=None, size=15, **box):
    props = {"label": label, "url": url, "bgColor": bg or s["accent"], "textColor": fg or s["on_accent"],
             "fontFamily": s["btn_font"], "fontSize": float(size), "isBold": True, "isItalic": False,
             "isUnderline": False, "borderRadius": float(s["btn_radius"]), "btnPaddingV": 14.0,
             "btnPaddingH": 30.0, "align": align}
    props.update(pads(*pad))
    props.update(design(**box))
    return {"id": d.next_id(), "type": "button", "properties": props, "children": []}


def spacer(d, height, **box):
    props = {"height": float(height)}
    props.update(pads(0, 0, 0, 0))
    props.update(design(**box))
    return {"id": d.next_id(), "type": "spacer", "properties": props, "children": []}


def rule(d, colour, width=1, inset=32, style="solid"):
    """A thin line: an empty spacer whose bottom border is drawn."""
    props = {"height": 1.0}
    props.update(pads(0, inset, 0, inset))
    props.update(design(borders={"Bottom": (width, colour, style)}))
    return {"id": d.next_id(), "type": "spacer", "properties": props, "children": []}


def columns(d, left, right, gap=16, margin_h=8, margin_v=8, valign="top", pad=(6, 24, 6, 24), **box):
    props = {"colGap": float(gap), "colMarginH": float(margin_h), "colMarginV": float(margin_v), "vAlign": valign}
    props.update(pads(*pad))
    props.update(design(**box))
    return {"id": d.next_id(), "type": "columns", "properties": props, "children": [left, right]}


def link(url, label, colour):
    return f'<a href="{url}" style="color: {colour}">{label}</a>'


# ---------------------------------------------------------------------------------------------
# Layouts: each turns a content description into blocks with one style's look.
# A content holds brand, kicker, title, lead and a list of sections:
#   ("para", html) ("pair", [(title, html), (title, html)]) ("list", [(title, html), ...])
#   ("rows", [(left, right), ...], total) ("highlight", html) ("cta", label, url)
#   ("choices", [labels], url) ("quote", html, author) ("sign", html)
# ---------------------------------------------------------------------------------------------

def upper_kicker(s, label, colour=None):
    spacing = "4px" if s.get("spaced") else "2px"
    return (f'<span style="letter-spacing: {spacing}; color: {colour or s["accent"]}">'
            f'<strong>{label.upper()}</strong></span>')


def section_title(s, title, colour=None):
    return f'<span style="font-family: {s["head_font"]}; color: {colour or s["head"]}"><strong>{title}</strong></span>'


class Layout:
    """Shared section drawing; each layout overrides what makes it look its own."""

    def __init__(self, s, d):
        self.s = s
        self.d = d

    def body(self, html, **kw):
        s = self.s
        kw.setdefault("colour", s["text"])
        return text(self.d, font_wrap(html, s["body_font"]), **kw)

    def build(self, c):
        blocks = self.header(c) + self.title(c)
        for section in c["sections"]:
            blocks += getattr(self, "sec_" + section[0])(*section[1:])
        return blocks + self.footer(c)

    # sections ------------------------------------------------------------------------------
    def sec_para(self, html):
        return [self.body(html, size=15, pad=(8, 36, 8, 36))]

    def item(self, title, html, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title)}</p><p>{html}</p>'
        return self.body(inner, size=14, **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        return [columns(self.d, self.item(t1, h1, pad=(4, 4, 4, 4)), self.item(t2, h2, pad=(4, 4, 4, 4)),
                        pad=(8, 28, 8, 28))]

    def sec_list(self, items):
        return [self.item(t, h, pad=(8, 36, 8, 36)) for t, h in items]

    def sec_rows(self, rows, total):
        s = self.s
        out = []
        for left, right in rows:
            out.append(columns(self.d,
                               self.body(left, size=14, pad=(2, 0, 2, 0)),
                               self.body(f"<strong>{right}</strong>", size=14, align="right", pad=(2, 0, 2, 0)),
                               gap=8, margin_v=4, pad=(0, 36, 0, 36),
                               borders={"Bottom": (1, s["soft"] if s["soft"] != s["card"] else s["border"], "solid")}))
        out.append(columns(self.d,
                           self.body(f"<strong>{total[0]}</strong>", size=16, colour=s["head"], pad=(2, 0, 2, 0)),
                           self.body(f"<strong>{total[1]}</strong>", size=16, colour=s["head"], align="right",
                                     pad=(2, 0, 2, 0)),
                           gap=8, margin_v=8, pad=(4, 36, 8, 36)))
        return out

    def sec_highlight(self, html):
        s = self.s
        return [self.body(html, size=16, align="center", colour=s["head"], pad=(20, 28, 20, 28),
                          bg=s["soft"], radius=min(s["radius"], 14))]

    def sec_cta(self, label, url):
        return [button(self.d, label, url, self.s, pad=(16, 32, 16, 32))]

    def sec_choices(self, labels, url):
        out = []
        for i, label in enumerate(labels):
            out.append(button(self.d, label, f"{url}?voto={len(labels) - i}", self.s, pad=(5, 32, 5, 32),
                              bg=self.s["soft"] if i else None, fg=self.s["head"] if i else None))
        return out

    def sec_quote(self, html, author):
        s = self.s
        inner = f'<p><em>«{html}»</em></p><p style="text-align: right">— {author}</p>'
        return [self.body(inner, size=15, colour=s["head"], pad=(14, 24, 14, 24),
                          borders={"Left": (4, s["accent"], "solid")}, bg=s["soft"])]

    def sec_sign(self, html):
        return [self.body(html, size=15, pad=(12, 36, 16, 36))]

    # frame ---------------------------------------------------------------------------------
    def footer(self, c):
        s = self.s
        html = (f'<p>{c["brand"]} · {c["address"]}</p>'
                f'<p>Hai ricevuto questa e-mail perché sei iscritto alla nostra newsletter. '
                + link("{{UNSUBSCRIBE_URL}}", "Annulla l'iscrizione", s["muted"]) + "</p>")
        return [spacer(self.d, 12), self.body(html, size=12, colour=s["muted"], align="center", pad=(18, 36, 22, 36),
                                              borders={"Top": (1, s["border"] if s["border"] != "transparent"
                                                               else s["soft"], "solid")})]


class Masthead(Layout):
    """A coloured band with the brand, a big centred title, sections in columns."""

    def header(self, c):
        s = self.s
        size = 26 if s.get("loud") else 22
        band = text(self.d, section_title(s, c["brand"], s["on_accent"]), size=size, colour=s["on_accent"],
                    align="center", pad=(26, 24, 26, 24), bg=s["accent"])
        out = [band]
        if s.get("accent2"):
            out.append(spacer(self.d, 6, bg=s["accent2"]))
        return out

    def title(self, c):
        s = self.s
        size = 34 if s.get("loud") else 28
        return [text(self.d, upper_kicker(s, c["kicker"], s.get("accent2", s["muted"])),
                     size=12, align="center", pad=(30, 32, 4, 32)),
                text(self.d, section_title(s, c["title"]), size=size, colour=s["head"], align="center",
                     pad=(4, 40, 10, 40)),
                self.body(c["lead"], size=16, align="center", pad=(4, 48, 16, 48))]

    def item(self, title, html, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title, s["accent"] if not s.get("loud") else s["head"])}</p><p>{html}</p>'
        return self.body(inner, size=14, bg=s["soft"], radius=min(s["radius"], 12), **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        return [columns(self.d, self.item(t1, h1, pad=(16, 16, 16, 16)), self.item(t2, h2, pad=(16, 16, 16, 16)),
                        gap=12, margin_h=4, pad=(8, 28, 8, 28))]


class Letter(Layout):
    """A plain letter: a small brand line, a left-aligned title, reading text."""

    def header(self, c):
        s = self.s
        if s.get("banner"):
            return [columns(self.d,
                            text(self.d, section_title(s, c["brand"], s["on_accent"]), size=18,
                                 colour=s["on_accent"], pad=(0, 0, 0, 0)),
                            text(self.d, c["kicker"], size=12, colour="#D6E4F2", align="right", pad=(4, 0, 0, 0)),
                            valign="center", pad=(18, 28, 18, 28), bg=s["accent"])]
        out = [text(self.d, section_title(s, c["brand"]), size=16, colour=s["head"], pad=(32, 40, 14, 40))]
        if s.get("rule"):
            out.append(rule(self.d, s["accent"], width=3, inset=40))
        else:
            out.append(rule(self.d, s["head"], width=1, inset=40))
        return out

    def title(self, c):
        s = self.s
        out = []
        if not s.get("banner"):
            out.append(text(self.d, upper_kicker(s, c["kicker"], s["muted"]), size=11, pad=(26, 40, 2, 40)))
        out.append(text(self.d, section_title(s, c["title"]), size=30 if s["mode"] == 2 else 26, colour=s["head"],
                        pad=(20 if s.get("banner") else 4, 40, 10, 40)))
        out.append(self.body(c["lead"], size=16, pad=(4, 40, 12, 40)))
        return out

    def sec_para(self, html):
        return [self.body(html, size=15, pad=(8, 40, 8, 40))]

    def sec_list(self, items):
        s = self.s
        return [self.body(f'<p>{section_title(s, t)}</p><p>{h}</p>', size=15, pad=(10, 40, 10, 56),
                          borders={"Left": (3, s["accent"], "solid")}) for t, h in items]

    def sec_pair(self, items):
        return self.sec_list(items)

    def sec_cta(self, label, url):
        return [button(self.d, label, url, self.s, align="left", pad=(14, 40, 14, 40))]

    def sec_highlight(self, html):
        s = self.s
        return [self.body(html, size=16, colour=s["head"], pad=(18, 24, 18, 24),
                          borders={"Top": (1, s["head"], "solid"), "Bottom": (1, s["head"], "solid")})]

    def footer(self, c):
        s = self.s
        html = (f'<p>{c["brand"]} · {c["address"]}</p>'
                "<p>" + link("{{UNSUBSCRIBE_URL}}", "Annulla l'iscrizione", s["muted"]) + "</p>")
        return [spacer(self.d, 16), self.body(html, size=12, colour=s["muted"], pad=(16, 40, 28, 40),
                                              borders={"Top": (1, s["border"] if s["border"] != "transparent"
                                                               else "#DDDDDD", "solid")})]


class Hero(Layout):
    """A dark hero panel with the title, then sections on raised tiles."""

    def header(self, c):
        s = self.s
        return [text(self.d, upper_kicker(s, c["brand"], s["accent"]), size=13, align="center",
                     pad=(28, 24, 8, 24))]

    def title(self, c):
        s = self.s
        inner = (f'<p><span style="font-size: 13px">{upper_kicker(s, c["kicker"], s.get("accent2", s["muted"]))}'
                 f'</span></p>'
                 f'<p style="text-align: center">{section_title(s, c["title"])}</p>')
        return [text(self.d, inner, size=32, colour=s["head"], align="center", pad=(36, 36, 30, 36),
                     bg=s["soft"], radius=min(s["radius"], 12),
                     borders={"Bottom": (3, s["accent"], "solid")}),
                self.body(c["lead"], size=16, align="center", pad=(24, 44, 12, 44))]

    def item(self, title, html, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title, s["accent"])}</p><p>{html}</p>'
        return self.body(inner, size=14, bg=s["soft"], radius=min(s["radius"], 10),
                         borders={"Top": (2, s["accent"], "solid")}, **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        return [columns(self.d, self.item(t1, h1, pad=(18, 18, 18, 18)), self.item(t2, h2, pad=(18, 18, 18, 18)),
                        gap=14, margin_h=4, pad=(8, 26, 8, 26))]

    def sec_list(self, items):
        return [self.item(t, h, pad=(16, 20, 16, 20)) for t, h in items]

    def sec_highlight(self, html):
        s = self.s
        return [self.body(html, size=17, align="center", colour=s["head"], pad=(22, 28, 22, 28),
                          borders={side: (1, s["accent"], "dashed" if not s.get("spaced") else "solid")
                                   for side in ("Top", "Right", "Bottom", "Left")})]

    def sec_cta(self, label, url):
        return [button(self.d, label, url, self.s, pad=(20, 32, 20, 32), size=16)]


class Cards(Layout):
    """Soft rounded cards in changing tints."""

    def tints(self):
        s = self.s
        return [s["soft"], s.get("soft2", s["soft"]), s.get("soft3", s["soft"])]

    def header(self, c):
        s = self.s
        return [columns(self.d,
                        text(self.d, section_title(s, c["brand"]), size=18, colour=s["head"], pad=(0, 0, 0, 0)),
                        text(self.d, f'<span style="color: {s["accent"]}"><strong>{c["kicker"]}</strong></span>',
                             size=12, align="right", pad=(4, 0, 0, 0)),
                        valign="center", pad=(22, 28, 10, 28))]

    def title(self, c):
        s = self.s
        inner = f'<p>{section_title(s, c["title"])}</p>'
        return [text(self.d, inner, size=28, colour=s["head"], align="center", pad=(34, 30, 10, 30),
                     bg=self.tints()[0], radius=s["radius"]),
                self.body(c["lead"], size=16, align="center", pad=(18, 40, 10, 40))]

    def card(self, title, html, tint, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title)}</p><p>{html}</p>'
        return self.body(inner, size=14, bg=tint, radius=min(s["radius"], 18), **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        tints = self.tints()
        return [columns(self.d, self.card(t1, h1, tints[1], pad=(18, 18, 18, 18)),
                        self.card(t2, h2, tints[2], pad=(18, 18, 18, 18)),
                        gap=12, margin_h=4, pad=(8, 26, 8, 26))]

    def sec_list(self, items):
        tints = self.tints()
        return [self.card(t, h, tints[(i + 1) % 3], pad=(16, 22, 16, 22)) for i, (t, h) in enumerate(items)]

    def sec_highlight(self, html):
        s = self.s
        return [self.body(html, size=16, align="center", colour=s["on_accent"], pad=(20, 26, 20, 26),
                          bg=s.get("accent2", s["accent"]), radius=min(s["radius"], 18))]


class Editorial(Layout):
    """A magazine page: brand between thin rules, centred serif title, numbered sections."""

    def header(self, c):
        s = self.s
        style = "dashed" if s.get("dashed") else "solid"
        return [spacer(self.d, 18),
                rule(self.d, s["head"], width=2 if s.get("dashed") else 1, inset=40, style=style),
                text(self.d, section_title(s, c["brand"].upper()), size=20, colour=s["head"], align="center",
                     pad=(12, 30, 12, 30)),
                rule(self.d, s["head"], width=2 if s.get("dashed") else 1, inset=40, style=style)]

    def title(self, c):
        s = self.s
        return [text(self.d, f'<em>{c["kicker"]}</em>', size=14, colour=s["accent"], align="center",
                     pad=(26, 32, 2, 32)),
                text(self.d, section_title(s, c["title"]), size=30, colour=s["head"], align="center",
                     pad=(2, 44, 12, 44)),
                self.body(f'<em>{c["lead"]}</em>' if not s.get("dashed") else c["lead"], size=16, align="center",
                          pad=(4, 56, 16, 56))]

    def numbered(self, index, title, html, **kw):
        s = self.s
        inner = (f'<p><span style="color: {s["accent"]}; font-family: {s["head_font"]}">'
                 f'<strong>{index:02d}</strong></span></p><p>{section_title(s, title)}</p><p>{html}</p>')
        return self.body(inner, size=14, **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        s = self.s
        return [columns(self.d, self.numbered(1, t1, h1, pad=(4, 8, 4, 4)), self.numbered(2, t2, h2, pad=(4, 4, 4, 8)),
                        gap=24, pad=(10, 32, 10, 32),
                        borders={"Top": (1, s["border"], "solid")})]

    def sec_list(self, items):
        return [self.numbered(i + 1, t, h, pad=(10, 48, 10, 48)) for i, (t, h) in enumerate(items)]

    def sec_highlight(self, html):
        s = self.s
        style = "dashed" if s.get("dashed") else "double"
        width = 2 if s.get("dashed") else 3
        return [self.body(html, size=16, align="center", colour=s["head"], pad=(18, 24, 18, 24),
                          borders={"Top": (width, s["accent"], style), "Bottom": (width, s["accent"], style)})]

    def sec_cta(self, label, url):
        s = self.s
        if s.get("dashed"):
            return [button(self.d, label, url, s, pad=(16, 32, 16, 32), bg=s["accent2"], fg=s["on_accent"])]
        return [button(self.d, label.upper(), url, s, pad=(16, 32, 16, 32), size=13)]


class Split(Layout):
    """A two-part header (brand and issue), sections marked by a strong left bar."""

    def header(self, c):
        s = self.s
        return [columns(self.d,
                        text(self.d, section_title(s, c["brand"]), size=17, colour=s["head"], pad=(0, 0, 0, 0)),
                        text(self.d, c["kicker"], size=12, colour=s["muted"], align="right", pad=(3, 0, 0, 0)),
                        valign="center", pad=(22, 28, 18, 28),
                        borders={"Bottom": (4 if s.get("square") else 1, s["accent"] if s.get("square")
                                            else s["border"], "solid")})]

    def title(self, c):
        s = self.s
        bar = s.get("accent2", s["accent"])
        return [text(self.d, section_title(s, c["title"]), size=30, colour=s["head"], pad=(30, 40, 8, 30),
                     borders={"Left": (8, bar, "solid")}),
                self.body(c["lead"], size=16, pad=(8, 40, 12, 38))]

    def item(self, title, html, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title, s["accent"])}</p><p>{html}</p>'
        if s.get("square"):
            return self.body(inner, size=14, borders={side: (2, s["head"], "solid")
                                                      for side in ("Top", "Right", "Bottom", "Left")}, **kw)
        return self.body(inner, size=14, bg=s["soft"], radius=12, **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        return [columns(self.d, self.item(t1, h1, pad=(16, 16, 16, 16)), self.item(t2, h2, pad=(16, 16, 16, 16)),
                        gap=14, margin_h=4, pad=(8, 28, 8, 28))]

    def sec_list(self, items):
        return [self.item(t, h, pad=(14, 20, 14, 20)) for t, h in items]

    def sec_highlight(self, html):
        s = self.s
        return [self.body(html, size=16, colour=s["on_accent"], pad=(20, 26, 20, 26), bg=s["accent"],
                          radius=0 if s.get("square") else 12)]

    def sec_cta(self, label, url):
        return [button(self.d, label, url, self.s, align="left", pad=(16, 40, 16, 40))]


class Warm(Layout):
    """A tinted top panel with the brand and title, rounded soft sections, a friendly sign-off."""

    def header(self, c):
        return []

    def title(self, c):
        s = self.s
        inner = (f'<p>{section_title(s, c["brand"], s["accent"])}</p><p>&nbsp;</p>'
                 f'<p><span style="font-family: {s["head_font"]}; font-size: 30px; color: {s["head"]}">'
                 f'<strong>{c["title"]}</strong></span></p>')
        return [text(self.d, inner, size=16, colour=s["head"], align="center", pad=(34, 32, 28, 32), bg=s["soft"]),
                text(self.d, upper_kicker(s, c["kicker"], s["accent"]), size=11, align="center",
                     pad=(24, 32, 0, 32)),
                self.body(c["lead"], size=16, align="center", pad=(8, 44, 12, 44))]

    def item(self, title, html, **kw):
        s = self.s
        inner = f'<p>{section_title(s, title, s["head"])}</p><p>{html}</p>'
        return self.body(inner, size=14, borders={side: (1, s["border"], "solid")
                                                  for side in ("Top", "Right", "Bottom", "Left")},
                         radius=min(s["radius"], 14), **kw)

    def sec_pair(self, items):
        (t1, h1), (t2, h2) = items
        return [columns(self.d, self.item(t1, h1, pad=(16, 16, 16, 16)), self.item(t2, h2, pad=(16, 16, 16, 16)),
                        gap=12, margin_h=4, pad=(8, 28, 8, 28))]

    def sec_list(self, items):
        return [self.item(t, h, pad=(14, 20, 14, 20)) for t, h in items]


LAYOUTS = {"masthead": Masthead, "letter": Letter, "hero": Hero, "cards": Cards, "editorial": Editorial,
           "split": Split, "warm": Warm}


def document(prefix, style, content):
    s = STYLES[style]
    layout = LAYOUTS[s["layout"]](s, Doc(prefix))
    return {"v": 2, "pageProps": page_props(s), "blocks": layout.build(content)}


# ---------------------------------------------------------------------------------------------
# Content
# ---------------------------------------------------------------------------------------------

SITE = "https://www.esempio.it"

CATEGORIES = {
    "newsletter": dict(
        brand="Il Taccuino", address="Via dei Mille 14, 40121 Bologna",
        subject="Le novità del mese, {{NOME}}", kicker="Newsletter · Ottobre",
        title="Ciao {{NOME}}, ecco cosa c'è di nuovo",
        lead="Un mese ricco di idee: abbiamo raccolto per te le notizie, i consigli e gli appuntamenti da non perdere.",
        sections=[
            ("pair", [("Dal blog", "Cinque abitudini semplici per organizzare meglio la settimana di lavoro, "
                                   "provate dal nostro team."),
                      ("In agenda", "Giovedì 24 alle 18:30 ci vediamo online per una chiacchierata aperta "
                                    "con i lettori.")]),
            ("para", "Hai un argomento che vorresti vedere trattato? Rispondi a questa e-mail: leggiamo "
                     "ogni messaggio."),
            ("cta", "Leggi tutti gli articoli", SITE + "/blog"),
            ("sign", "A presto,<br><strong>La redazione del Taccuino</strong>"),
        ]),
    "promo": dict(
        brand="Bottega Aurora", address="Corso Vittorio Emanuele 88, 10121 Torino",
        subject="Solo per 48 ore: -30% su tutto", kicker="Offerta lampo",
        title="-30% su tutta la collezione",
        lead="{{NOME}}, per due giorni soltanto tutti i nostri prodotti sono scontati del 30%. "
             "Quando finiscono, finiscono.",
        sections=[
            ("highlight", "Usa il codice <strong>AURORA30</strong> al momento dell'acquisto"),
            ("pair", [("Spedizione gratuita", "Su tutti gli ordini sopra i 39 €, consegna in 24-48 ore."),
                      ("Reso semplice", "Hai 30 giorni per cambiare idea: il reso è sempre gratuito.")]),
            ("cta", "Approfitta dello sconto", SITE + "/saldi"),
            ("para", "<small>Offerta valida fino a domenica alle 23:59, non cumulabile con altre promozioni.</small>"),
        ]),
    "events": dict(
        brand="Accademia Nova", address="Piazza Castello 3, 20121 Milano",
        subject="Sei invitato: Giornata dell'innovazione", kicker="Evento · 18 ottobre",
        title="Giornata dell'innovazione 2025",
        lead="Caro {{NOME}}, ti aspettiamo per un giorno di interventi, laboratori e incontri con chi sta "
             "cambiando il modo di fare impresa.",
        sections=[
            ("pair", [("Quando", "Sabato 18 ottobre<br>dalle 9:30 alle 17:30"),
                      ("Dove", "Palazzo delle Stelline<br>Corso Magenta 61, Milano")]),
            ("list", [("Mattina", "Interventi di apertura e tavola rotonda sull'intelligenza artificiale "
                                  "nelle piccole imprese."),
                      ("Pomeriggio", "Laboratori pratici a numero chiuso e aperitivo di networking.")]),
            ("cta", "Riserva il tuo posto", SITE + "/evento"),
            ("para", "La partecipazione è gratuita, i posti sono limitati."),
        ]),
    "customers": dict(
        brand="Casa Verde", address="Via Roma 21, 50123 Firenze",
        subject="Grazie per essere con noi, {{NOME}}", kicker="Area clienti",
        title="Benvenuto nella famiglia Casa Verde",
        lead="Ciao {{NOME}}, il tuo account è attivo. Ecco come ottenere il meglio dai nostri servizi "
             "fin dal primo giorno.",
        sections=[
            ("pair", [("Il tuo account", "Controlla ordini, fatture e indirizzi in un unico posto."),
                      ("Assistenza dedicata", "Ti rispondiamo dal lunedì al sabato, via chat o telefono.")]),
            ("highlight", "Per te uno sconto di benvenuto del 10%: codice <strong>CIAO10</strong>"),
            ("cta", "Vai alla tua area riservata", SITE + "/account"),
            ("sign", "Buona giornata,<br><strong>Il team di Casa Verde</strong>"),
        ]),
    "occasions": dict(
        brand="Pasticceria Dolce Vita", address="Via Toledo 120, 80134 Napoli",
        subject="Buone feste da tutti noi", kicker="Auguri",
        title="Tanti auguri di buone feste!",
        lead="Caro {{NOME}}, grazie per averci scelto anche quest'anno. Ti auguriamo giorni sereni, "
             "in compagnia delle persone che ami.",
        sections=[
            ("pair", [("Orari delle feste", "Aperti tutti i giorni, anche il 25 dicembre mattina fino alle 13."),
                      ("Un pensiero per te", "Fino al 6 gennaio, una sfogliatella in omaggio con ogni vassoio.")]),
            ("cta", "Scopri le idee regalo", SITE + "/regali"),
            ("sign", "Con affetto,<br><strong>Maria e tutta la squadra</strong>"),
        ]),
    "restaurant": dict(
        brand="Trattoria Il Girasole", address="Via del Corso 45, 00186 Roma",
        subject="Il nuovo menù d'autunno è servito", kicker="Menù di stagione",
        title="Il sapore dell'autunno",
        lead="{{NOME}}, funghi, zucca e castagne sono arrivati in cucina: lo chef ha preparato un menù "
             "che profuma di bosco.",
        sections=[
            ("pair", [("Da assaggiare", "Tagliatelle ai porcini, risotto alla zucca e rosmarino, "
                                        "guancia brasata al Cesanese."),
                      ("Il dolce", "Tortino caldo di castagne con crema alla vaniglia.")]),
            ("highlight", "Menù degustazione di 4 portate: <strong>38 €</strong> a persona, vini esclusi"),
            ("cta", "Prenota un tavolo", SITE + "/prenota"),
            ("para", "Siamo aperti a pranzo e a cena, chiusi il lunedì. Telefono 06 1234567."),
        ]),
    "realestate": dict(
        brand="Immobiliare Porta Nuova", address="Via Indipendenza 7, 40121 Bologna",
        subject="Nuove case in zona per te", kicker="Selezione della settimana",
        title="Le nuove proposte selezionate per te",
        lead="Ciao {{NOME}}, abbiamo trovato alcune soluzioni in linea con la tua ricerca. "
             "Ecco le più interessanti della settimana.",
        sections=[
            ("pair", [("Trilocale con terrazzo", "Bologna, zona Santo Stefano · 95 m² · 2 bagni · "
                                                 "classe B<br><strong>€ 289.000</strong>"),
                      ("Villetta a schiera", "Casalecchio di Reno · 140 m² · giardino privato · "
                                             "box doppio<br><strong>€ 365.000</strong>")]),
            ("para", "Vuoi vederle dal vivo? Organizziamo visite anche il sabato mattina, senza impegno."),
            ("cta", "Fissa una visita", SITE + "/visite"),
            ("sign", "Il tuo consulente,<br><strong>Luca Bernardi</strong> · 051 765432"),
        ]),
    "travel": dict(
        brand="Rotte Lontane Viaggi", address="Lungomare Colombo 9, 70122 Bari",
        subject="Puglia a settembre: 7 notti da 590 €", kicker="Proposta di viaggio",
        title="Puglia, il mare di settembre",
        lead="{{NOME}}, le spiagge tornano tranquille e l'acqua è ancora calda: è il momento perfetto "
             "per una settimana nel Salento.",
        sections=[
            ("pair", [("Masserie e trulli", "Sette notti in masseria con colazione, piscina e ulivi "
                                            "secolari."),
                      ("Incluso", "Auto a noleggio, degustazione in cantina e gita in barca a Santa Maria "
                                  "di Leuca.")]),
            ("highlight", "Da <strong>590 €</strong> a persona · partenze ogni sabato fino al 27 settembre"),
            ("cta", "Scopri l'itinerario", SITE + "/puglia"),
        ]),
    "fashion": dict(
        brand="Atelier Sette", address="Via della Spiga 7, 20121 Milano",
        subject="La nuova collezione autunno-inverno", kicker="Nuova collezione",
        title="Autunno, con stile",
        lead="{{NOME}}, tessuti caldi, tagli puliti e colori della terra: la collezione autunno-inverno "
             "è arrivata in boutique e online.",
        sections=[
            ("pair", [("Cappotti sartoriali", "Lana e cashmere, linee morbide, dal cammello al "
                                              "grigio antracite."),
                      ("Maglieria", "Filati di merino extrafine, lavorati a mano da un laboratorio "
                                    "di Biella.")]),
            ("highlight", "Per i primi 100 ordini, una sciarpa in omaggio"),
            ("cta", "Scopri la collezione", SITE + "/collezione"),
        ]),
}

# The named templates: (code, style, content). Content follows the same description as above.
NAMED = [
    ("classic_newsletter", "classic", dict(
        brand="Notizie dallo Studio", address="Via Garibaldi 12, 16124 Genova",
        subject="Le novità dello studio · Ottobre", kicker="Newsletter mensile",
        title="Un autunno di novità",
        lead="Ciao {{NOME}}, ecco in breve cosa è successo in studio e cosa ti aspetta nelle prossime settimane.",
        sections=[
            ("pair", [("Nuovo sito", "Abbiamo rinnovato il sito: più semplice da consultare, con l'area "
                                     "documenti sempre a portata di mano."),
                      ("Scadenze", "Il 16 novembre scade il secondo acconto: ti ricordiamo di inviarci "
                                   "i documenti entro il 5.")]),
            ("para", "Come sempre, per qualsiasi dubbio puoi scriverci o chiamarci allo 010 555 1234."),
            ("cta", "Visita il nuovo sito", SITE),
            ("sign", "Un caro saluto,<br><strong>Lo Studio Ferraris</strong>"),
        ])),
    ("flash_sale", "vivid", dict(
        brand="Bottega Aurora", address="Corso Vittorio Emanuele 88, 10121 Torino",
        subject="⚡ Solo oggi: -40% su una selezione", kicker="Solo oggi",
        title="Promozione lampo: -40%",
        lead="{{NOME}}, per 24 ore una selezione dei nostri prodotti più amati è scontata del 40%. "
             "Il conto alla rovescia è già partito!",
        sections=[
            ("highlight", "Codice <strong>LAMPO40</strong> · valido fino a mezzanotte"),
            ("pair", [("Borse in pelle", "Fatte a mano in Toscana.<br><s>129 €</s> <strong>77 €</strong>"),
                      ("Sciarpe in seta", "Stampe esclusive, 90×90 cm.<br><s>59 €</s> <strong>35 €</strong>")]),
            ("cta", "Compra ora", SITE + "/lampo"),
            ("para", "<small>Sconto valido sui prodotti indicati fino a esaurimento scorte.</small>"),
        ])),
    ("product_launch", "modern", dict(
        brand="Lumina", address="Via Tortona 31, 20144 Milano",
        subject="È arrivata Lumina Pro", kicker="Novità",
        title="Ti presentiamo Lumina Pro",
        lead="{{NOME}}, dopo due anni di lavoro è pronta la nostra lampada più evoluta: luce naturale, "
             "controllo dal telefono e un'autonomia di 40 ore.",
        sections=[
            ("pair", [("Luce che si adatta", "La temperatura del colore segue la giornata, dal bianco "
                                             "freddo del mattino al caldo della sera."),
                      ("Senza fili", "Batteria da 40 ore e ricarica USB-C: portala dove ti serve.")]),
            ("quote", "La lampada da scrivania che aspettavo da anni", "Design Oggi"),
            ("cta", "Preordina con il 15% di sconto", SITE + "/lumina-pro"),
        ])),
    ("event_invite", "elegant", dict(
        brand="Galleria Arte Viva", address="Via Maggio 18, 50125 Firenze",
        subject="Invito all'inaugurazione della mostra", kicker="Sei invitato",
        title="Luce del Mediterraneo",
        lead="Gentile {{NOME}}, abbiamo il piacere di invitarti all'inaugurazione della mostra dedicata "
             "ai paesaggisti italiani del Novecento.",
        sections=[
            ("pair", [("Quando", "Venerdì 14 novembre<br>ore 18:30"),
                      ("Dove", "Galleria Arte Viva<br>Via Maggio 18, Firenze")]),
            ("para", "Seguirà un brindisi con i curatori. Ti preghiamo di confermare la presenza entro "
                     "il 10 novembre."),
            ("cta", "Conferma la presenza", SITE + "/rsvp"),
        ])),
    ("webinar", "professional", dict(
        brand="Formazione Digitale", address="Via Nazionale 66, 00184 Roma",
        subject="Webinar gratuito: fatturazione elettronica senza errori", kicker="Webinar gratuito",
        title="Fatturazione elettronica senza errori",
        lead="{{NOME}}, in un'ora ti mostriamo gli errori più frequenti e come evitarli, con esempi "
             "pratici e spazio per le tue domande.",
        sections=[
            ("pair", [("Data e ora", "Martedì 21 ottobre<br>dalle 11:00 alle 12:00"),
                      ("Relatore", "Dott.ssa Chiara Valli, commercialista")]),
            ("list", [("Programma", "1. Le novità dell'anno · 2. I dieci errori più comuni · "
                                    "3. Domande e risposte")]),
            ("cta", "Iscriviti gratis", SITE + "/webinar"),
            ("para", "Riceverai il link per partecipare il giorno prima. La registrazione sarà disponibile "
                     "per tutti gli iscritti."),
        ])),
    ("welcome", "fresh", dict(
        brand="Orto in Città", address="Via Po 10, 10124 Torino",
        subject="Benvenuto, {{NOME}}!", kicker="Benvenuto",
        title="Che bello averti qui, {{NOME}}!",
        lead="Grazie per esserti iscritto. Ogni settimana riceverai consigli di stagione, ricette e le "
             "offerte riservate alla nostra comunità.",
        sections=[
            ("list", [("1. Completa il profilo", "Dicci quanto spazio hai: balcone, terrazzo o giardino."),
                      ("2. Scegli le tue piante", "Ti suggeriamo cosa seminare mese per mese."),
                      ("3. Goditi il raccolto", "E condividi le tue foto con la comunità!")]),
            ("highlight", "Un regalo per iniziare: spedizione gratuita sul primo ordine"),
            ("cta", "Completa il profilo", SITE + "/profilo"),
        ])),
    ("greetings", "warm", dict(
        brand="Pasticceria Dolce Vita", address="Via Toledo 120, 80134 Napoli",
        subject="Buon Natale e felice anno nuovo", kicker="Auguri di stagione",
        title="Buone feste, {{NOME}}",
        lead="Grazie per essere stato con noi anche quest'anno. Ti auguriamo un Natale pieno di dolcezza "
             "e un anno nuovo ricco di soddisfazioni.",
        sections=[
            ("quote", "Il segreto di un buon panettone? Pazienza, burro buono e tanto affetto", "Maria, maestra pasticcera"),
            ("pair", [("Orari delle feste", "24 e 31 dicembre aperti fino alle 19, il 25 fino alle 13."),
                      ("Ordina in anticipo", "Prenota panettoni e struffoli entro il 20 dicembre.")]),
            ("sign", "Con affetto,<br><strong>Maria e tutta la squadra</strong>"),
        ])),
    ("order_confirmation", "essential", dict(
        brand="Casa Verde", address="Via Roma 21, 50123 Firenze",
        subject="Conferma ordine n. 10482", kicker="Ordine n. 10482",
        title="Grazie per il tuo ordine, {{NOME}}",
        lead="Abbiamo ricevuto il tuo ordine e lo stiamo preparando. Ti scriveremo appena sarà affidato "
             "al corriere.",
        sections=[
            ("rows", [("Set di 3 vasi in ceramica × 1", "42,00 €"), ("Terriccio universale 20 l × 2", "15,80 €"),
                      ("Spedizione", "Gratuita")], ("Totale", "57,80 €")),
            ("highlight", "Consegna prevista: <strong>mercoledì 22 ottobre</strong>"),
            ("cta", "Segui il tuo ordine", SITE + "/ordini/10482"),
            ("para", "Per qualsiasi domanda rispondi a questa e-mail indicando il numero d'ordine."),
        ])),
    ("survey", "pastel", dict(
        brand="Casa Verde", address="Via Roma 21, 50123 Firenze",
        subject="Due minuti per dirci come siamo andati?", kicker="La tua opinione",
        title="Com'è andata, {{NOME}}?",
        lead="Il tuo parere ci aiuta a migliorare. Quanto sei soddisfatto del tuo ultimo acquisto? "
             "Basta un clic.",
        sections=[
            ("choices", ["Molto soddisfatto", "Abbastanza soddisfatto", "Poco soddisfatto"], SITE + "/sondaggio"),
            ("para", "Tra chi risponde entro venerdì estrarremo tre buoni da 50 €. Grazie per il tuo tempo!"),
        ])),
    ("simple_letter", "minimal", dict(
        brand="Studio Rinaldi", address="Via Cavour 5, 37121 Verona",
        subject="Un aggiornamento da parte nostra", kicker="Comunicazione",
        title="Gentile {{NOME}},",
        lead="ti scriviamo per informarti che dal 3 novembre lo studio si trasferisce nella nuova sede "
             "di Via Cavour 5, a pochi passi dalla precedente.",
        sections=[
            ("para", "Gli orari restano invariati: dal lunedì al venerdì, dalle 9 alle 13 e dalle 14:30 "
                     "alle 18. Anche numero di telefono e indirizzo e-mail non cambiano."),
            ("para", "Saremo felici di accoglierti nei nuovi spazi, più luminosi e accessibili."),
            ("sign", "Cordiali saluti,<br><strong>Avv. Paolo Rinaldi</strong>"),
        ])),
    ("product_catalog", "bright", dict(
        brand="Ferramenta Bianchi", address="Via Emilia 201, 41121 Modena",
        subject="Il catalogo d'autunno è online", kicker="Catalogo d'autunno",
        title="Tutto per la casa e il giardino",
        lead="{{NOME}}, ecco una selezione dal nuovo catalogo: attrezzi scelti dai nostri esperti, "
             "a prezzi pensati per te.",
        sections=[
            ("pair", [("Trapano avvitatore 18 V", "Due batterie, valigetta inclusa.<br><strong>89,90 €</strong>"),
                      ("Set di 40 inserti", "Acciaio temprato, custodia compatta.<br><strong>19,90 €</strong>")]),
            ("pair", [("Soffiatore per foglie", "Elettrico, 2500 W, con sacco di raccolta.<br><strong>64,50 €</strong>"),
                      ("Guanti da lavoro", "Antitaglio, taglie dalla S alla XL.<br><strong>7,90 €</strong>")]),
            ("cta", "Sfoglia il catalogo completo", SITE + "/catalogo"),
        ])),
    ("article_digest", "refined", dict(
        brand="Il Punto", address="Via XX Settembre 40, 00187 Roma",
        subject="Le letture della settimana", kicker="Raccolta settimanale",
        title="Le letture della settimana",
        lead="Tre articoli scelti dalla redazione per il tuo fine settimana, {{NOME}}.",
        sections=[
            ("list", [("Perché le piccole librerie resistono",
                       "Un viaggio tra i librai indipendenti che hanno trasformato i negozi in luoghi d'incontro. "
                       + link(SITE + "/articoli/librerie", "Leggi l'articolo", "#B0904F")),
                      ("L'Italia delle ferrovie minori",
                       "Linee storiche riaperte ai turisti: itinerari lenti a due passi da casa. "
                       + link(SITE + "/articoli/ferrovie", "Leggi l'articolo", "#B0904F")),
                      ("Il ritorno del pane di casa",
                       "Lievito madre, farine antiche e qualche consiglio per iniziare. "
                       + link(SITE + "/articoli/pane", "Leggi l'articolo", "#B0904F"))]),
            ("cta", "Tutti gli articoli", SITE + "/articoli"),
        ])),
    ("restaurant", "natural", dict(
        brand="Osteria del Borgo", address="Piazza Grande 2, 52100 Arezzo",
        subject="Questo weekend: cena toscana a lume di candela", kicker="Questo weekend",
        title="Cena toscana a lume di candela",
        lead="{{NOME}}, venerdì e sabato sera lo chef propone un menù di terra con i prodotti del "
             "nostro orto e delle aziende agricole della valle.",
        sections=[
            ("list", [("Antipasto", "Crostini toscani, pecorino di fossa e miele di castagno"),
                      ("Primo", "Pici all'aglione fatti a mano"),
                      ("Secondo", "Peposo dell'Impruneta con fagioli all'uccelletto"),
                      ("Dolce", "Cantucci e vin santo")]),
            ("highlight", "Menù completo <strong>42 €</strong> · vino della casa incluso"),
            ("cta", "Prenota il tuo tavolo", SITE + "/prenota"),
        ])),
    ("real_estate", "professional", dict(
        brand="Immobiliare Porta Nuova", address="Via Indipendenza 7, 40121 Bologna",
        subject="Nuovo in vendita: attico con vista sui colli", kicker="In esclusiva",
        title="Attico con terrazza panoramica",
        lead="Ciao {{NOME}}, è appena entrato nel nostro portafoglio un immobile che corrisponde alla "
             "tua ricerca.",
        sections=[
            ("pair", [("Caratteristiche", "120 m² · 4 locali · 2 bagni · terrazza di 60 m² · classe A"),
                      ("Zona e prezzo", "Bologna, via Saragozza, vicino ai colli<br><strong>€ 540.000</strong>")]),
            ("para", "Le visite sono su appuntamento, anche in videochiamata."),
            ("cta", "Prenota una visita", SITE + "/attico-saragozza"),
            ("sign", "Il tuo consulente,<br><strong>Luca Bernardi</strong> · 051 765432"),
        ])),
    ("travel", "night", dict(
        brand="Rotte Lontane Viaggi", address="Lungomare Colombo 9, 70122 Bari",
        subject="Aurora boreale in Lapponia: ultimi posti", kicker="Inverno 2026",
        title="Sotto l'aurora boreale",
        lead="{{NOME}}, cinque notti a Rovaniemi tra slitte, saune e cieli che si accendono di verde. "
             "Restano pochi posti per le partenze di febbraio.",
        sections=[
            ("pair", [("Il viaggio", "Volo da Milano o Roma, 5 notti in lodge di vetro, mezza pensione."),
                      ("Le esperienze", "Safari con gli husky, caccia all'aurora con guida, sauna finlandese.")]),
            ("highlight", "Da <strong>1.390 €</strong> a persona · partenze il 7 e il 21 febbraio"),
            ("cta", "Scopri il viaggio", SITE + "/lapponia"),
        ])),
    ("fashion", "luxury", dict(
        brand="Atelier Sette", address="Via della Spiga 7, 20121 Milano",
        subject="Anteprima riservata: collezione Notte", kicker="Anteprima riservata",
        title="Collezione Notte",
        lead="{{NOME}}, prima di tutti: velluti, sete e tagli sartoriali per le sere d'inverno. "
             "La collezione è disponibile in anteprima per i clienti iscritti.",
        sections=[
            ("pair", [("Abiti da sera", "Velluto di seta, colori profondi dal blu notte al bordeaux."),
                      ("Accessori", "Pochette ricamate a mano e gioielli in ottone dorato.")]),
            ("cta", "Scopri l'anteprima", SITE + "/notte"),
            ("para", "Su appuntamento, il nostro stilista ti accoglie in atelier per una prova privata."),
        ])),
    ("training_course", "geometric", dict(
        brand="Accademia Nova", address="Piazza Castello 3, 20121 Milano",
        subject="Iscrizioni aperte: corso di Excel avanzato", kicker="Corso · 8 lezioni",
        title="Excel avanzato per il lavoro",
        lead="{{NOME}}, impara a costruire report, tabelle pivot e automatismi che ti fanno risparmiare "
             "ore ogni settimana.",
        sections=[
            ("pair", [("Formato", "8 lezioni serali in aula o online, il martedì e il giovedì dalle 19 alle 21."),
                      ("Attestato", "Al termine ricevi l'attestato di frequenza e il materiale delle lezioni.")]),
            ("highlight", "Quota di iscrizione: <strong>290 €</strong> · 10% di sconto fino al 31 ottobre"),
            ("cta", "Iscriviti al corso", SITE + "/corsi/excel"),
        ])),
    ("fundraising", "playful", dict(
        brand="Associazione Zampe Felici", address="Via dei Platani 4, 35121 Padova",
        subject="Aiutaci a costruire il nuovo rifugio", kicker="Raccolta fondi",
        title="Un nuovo rifugio per 60 amici a quattro zampe",
        lead="Ciao {{NOME}}, il nostro rifugio è pieno. Con il tuo aiuto possiamo costruire nuovi box "
             "riscaldati e un'area verde prima dell'inverno.",
        sections=[
            ("highlight", "Abbiamo raccolto <strong>18.400 €</strong> su 30.000 €: manca poco!"),
            ("pair", [("Con 20 €", "Un mese di cibo per un cane ospite."),
                      ("Con 50 €", "Una cuccia riscaldata per l'inverno.")]),
            ("cta", "Dona ora", SITE + "/dona"),
            ("sign", "Grazie di cuore,<br><strong>I volontari di Zampe Felici</strong>"),
        ])),
    ("product_updates", "dark", dict(
        brand="Gestionale Nuvola", address="Via Rizzoli 1, 40125 Bologna",
        subject="Novità di ottobre: report più veloci e app rinnovata", kicker="Novità del prodotto",
        title="Cosa c'è di nuovo a ottobre",
        lead="{{NOME}}, questo mese abbiamo lavorato su velocità e semplicità. Ecco le novità già "
             "disponibili nel tuo account.",
        sections=[
            ("list", [("Report tre volte più veloci", "I report mensili si aprono in meno di un secondo, "
                                                      "anche con migliaia di movimenti."),
                      ("App rinnovata", "Nuova schermata iniziale e scansione delle ricevute con la fotocamera."),
                      ("Esportazione in Excel", "Ogni tabella si esporta con un clic, con i filtri applicati.")]),
            ("cta", "Prova le novità", SITE + "/novita"),
        ])),
    ("thank_you", "retro", dict(
        brand="Libreria Il Segnalibro", address="Via San Felice 33, 40122 Bologna",
        subject="Grazie, {{NOME}}", kicker="Un grazie sincero",
        title="Grazie di cuore, {{NOME}}",
        lead="Quest'anno abbiamo festeggiato vent'anni di libreria, e se siamo ancora qui è grazie a "
             "lettori come te.",
        sections=[
            ("quote", "Una libreria è un posto dove le persone si incontrano per caso e restano per scelta",
             "Anna, libraia"),
            ("highlight", "Per ringraziarti, il 10% di sconto su tutti i libri fino a fine mese"),
            ("cta", "Vieni a trovarci", SITE + "/libreria"),
            ("sign", "A presto tra gli scaffali,<br><strong>Anna e Giorgio</strong>"),
        ])),
]


def build():
    templates = []
    for order, (code, style, content) in enumerate(NAMED, start=1):
        templates.append({"code": code, "since": 1, "subject": content["subject"], "order": order,
                          "json": document(code, style, content)})
    order = len(NAMED)
    for slug, content in CATEGORIES.items():
        for style in STYLES:
            order += 1
            code = f"v2_{slug}_{style}"
            templates.append({"code": code, "since": 1, "subject": content["subject"], "order": order,
                              "json": document(code, style, content)})
    return {"version": VERSION, "templates": templates}


def render():
    return json.dumps(build(), ensure_ascii=False, indent=1) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        if not ASSET.exists() or ASSET.read_text(encoding="utf-8") != text:
            print(f"{ASSET.relative_to(ROOT)} is out of date: run tools/templates.py", file=sys.stderr)
            return 1
        return 0
    ASSET.parent.mkdir(parents=True, exist_ok=True)
    ASSET.write_text(text, encoding="utf-8")
    print(f"wrote {ASSET.relative_to(ROOT)}: {len(build()['templates'])} templates")
    return 0


if __name__ == "__main__":
    sys.exit(main())
