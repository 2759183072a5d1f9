#!/usr/bin/env python3
"""Writes the drawn parts of the shipped skins (buttons, digits, badges, icons) as SVG files
and their sections at the end of each skin.ini, for the built-in DorvanStyle and the light skin.

    resources/skins/tools/make_skin_parts.py

The output is committed; run this again after changing a part here. The hand-made pictures
(MAIN, the track bars, the preview) stay as they are.
"""
import os

MARKER = "; The drawn parts below are written by tools/make_skin_parts.py."
HERE = os.path.dirname(os.path.abspath(__file__))
SKINS = os.path.dirname(HERE)

THEMES = {
    "DorvanStyle": dict(
        face="#2b3038", face_hot="#363c46", face_down="#1d2026", face_off="#25292f",
        edge="#4a525e", glyph="#d8dde6", glyph_hot="#ffffff", glyph_down="#1397f4",
        glyph_off="#5c6470", lit="#1397f4", unlit="#1b2a38", small="#9fb4c8",
        badge="#1397f4", tray="#262a31", form="#23272e", field="#171a1f", title="#2f353e",
        title_text="#1397f4", hint="#343a44",
    ),
    "Light": dict(
        face="#eef1f5", face_hot="#ffffff", face_down="#d5dce5", face_off="#e6e9ee",
        edge="#b3bdc9", glyph="#3a424d", glyph_hot="#0f7fd6", glyph_down="#0a5ea0",
        glyph_off="#a9b2bd", lit="#0f7fd6", unlit="#d9e2ec", small="#4e5a68",
        badge="#0f7fd6", tray="#f4f6f9", form="#f1f3f6", field="#ffffff", title="#e3e8ee",
        title_text="#0f7fd6", hint="#fffbe6",
    ),
}

# A 3 x 5 pixel font: each row is three bits, left to right.
FONT3 = {
    "0": ["111", "101", "101", "101", "111"], "1": ["01", "11", "01", "01", "01"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "%": ["101", "001", "010", "100", "101"], ":": ["0", "1", "0", "1", "0"],
    "P": ["111", "101", "111", "100", "100"], "A": ["010", "101", "111", "101", "101"],
    "V": ["101", "101", "101", "101", "010"], "O": ["111", "101", "101", "101", "111"],
    "G": ["111", "100", "101", "101", "111"], "I": ["111", "010", "010", "010", "111"],
    "D": ["110", "101", "101", "101", "110"],
    "M": ["10001", "11011", "10101", "10001", "10001"],
    "W": ["10001", "10001", "10101", "11011", "10001"],
}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">\n{body}</svg>\n')


def pixels(text, x0, y0, colour, scale=1):
    out, x = [], x0
    for ch in text:
        rows = FONT3[ch]
        for y, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    out.append(f'<rect x="{x + i * scale}" y="{y0 + y * scale}" width="{scale}" '
                               f'height="{scale}" fill="{colour}"/>')
        x += (len(rows[0]) + 1) * scale
    return "".join(out)


def text_width(text, scale=1):
    return sum((len(FONT3[c][0]) + 1) * scale for c in text) - scale


SEGMENTS = {  # x, y, width, height in a 13 x 20 digit
    "a": (3, 1, 7, 2), "b": (10, 3, 2, 6), "c": (10, 11, 2, 6), "d": (3, 17, 7, 2),
    "e": (1, 11, 2, 6), "f": (1, 3, 2, 6), "g": (3, 9, 7, 2),
}
DIGIT_SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg",
    "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def lcd_digit(d, t):
    body = []
    for name, (x, y, w, h) in SEGMENTS.items():
        colour = t["lit"] if name in DIGIT_SEGMENTS[d] else t["unlit"]
        body.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1" fill="{colour}"/>')
    return svg(13, 20, "".join(body))


GLYPHS = {  # drawn in a 23 x 23 button, centred
    "PLAY_BTN": '<path d="M9 6.5 L17 11.5 L9 16.5 Z" fill="{c}"/>',
    "PAUSE_BTN": '<rect x="8" y="7" width="2.5" height="9" fill="{c}"/><rect x="12.5" y="7" width="2.5" height="9" fill="{c}"/>',
    "STOP_BTN": '<rect x="7.5" y="7.5" width="8" height="8" rx="1" fill="{c}"/>',
    "PREV_BTN": '<rect x="6.5" y="7" width="2" height="9" fill="{c}"/><path d="M16.5 7 L9 11.5 L16.5 16 Z" fill="{c}"/>',
    "NEXT_BTN": '<rect x="14.5" y="7" width="2" height="9" fill="{c}"/><path d="M6.5 7 L14 11.5 L6.5 16 Z" fill="{c}"/>',
    "OPEN_BTN": '<path d="M6.5 13 L11.5 7 L16.5 13 Z" fill="{c}"/><rect x="6.5" y="14.5" width="10" height="2" fill="{c}"/>',
    "PLAYLIST_BTN": '<rect x="6.5" y="7" width="10" height="2" fill="{c}"/><rect x="6.5" y="10.5" width="10" height="2" fill="{c}"/><rect x="6.5" y="14" width="10" height="2" fill="{c}"/>',
    "OPTIONS_BTN": '<circle cx="11.5" cy="11.5" r="4.5" fill="none" stroke="{c}" stroke-width="2"/><circle cx="11.5" cy="11.5" r="1.2" fill="{c}"/>',
}
SMALL_GLYPHS = {  # drawn in a 17 x 17 button
    "STAY_ON_TOP": '<path d="M8.5 4 L12 8 L10 8 L10 12 L7 12 L7 8 L5 8 Z" fill="{c}"/><rect x="5" y="12.5" width="7" height="1.5" fill="{c}"/>',
    "HTRAY_BTN": '<path d="M5 6 L12 6 L8.5 10.5 Z" fill="{c}"/><rect x="5" y="11.5" width="7" height="1.5" fill="{c}"/>',
    "MIN_BTN": '<rect x="5" y="11" width="7" height="2" fill="{c}"/>',
    "CLOSE_BTN": '<path d="M5.5 5.5 L11.5 11.5 M11.5 5.5 L5.5 11.5" stroke="{c}" stroke-width="2"/>',
}
TRAY_GLYPHS = {
    "TRAY_PLAY": GLYPHS["PLAY_BTN"], "TRAY_PAUSE": GLYPHS["PAUSE_BTN"],
    "TRAY_STOP": GLYPHS["STOP_BTN"], "TRAY_BACK": GLYPHS["PREV_BTN"],
    "TRAY_NEXT": GLYPHS["NEXT_BTN"], "TRAY_OPEN": GLYPHS["OPEN_BTN"],
    "TRAY_RESTORE": '<rect x="6.5" y="7.5" width="10" height="8" fill="none" stroke="{c}" stroke-width="1.5"/><rect x="6.5" y="7.5" width="10" height="2.5" fill="{c}"/>',
    "TRAY_FIXPANEL": SMALL_GLYPHS["STAY_ON_TOP"].replace("8.5 4", "11.5 7").replace("12 8", "15 11").replace("10 8", "13 11").replace("10 12", "13 15").replace("7 12", "10 15").replace("7 8", "10 11").replace("5 8", "8 11").replace('x="5" y="12.5"', 'x="8" y="15.5"'),
}

# The play-mode indicators (14 x 9, no face): off, off under the mouse, on, unavailable.
MODE_GLYPHS = {
    "MODE_ONE": '<path d="M1 4.5 H8" stroke="{c}" stroke-width="1.5"/><path d="M7 1.5 L10.5 4.5 L7 7.5 Z" fill="{c}"/>'
                '<rect x="11.5" y="1" width="1.5" height="7" fill="{c}"/>',
    "MODE_REPEAT_TRACK": '<rect x="1.5" y="1.5" width="7" height="6" rx="2.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
                         '<path d="M4 0 L7 1.5 L4 3 Z" fill="{c}"/><rect x="11" y="1" width="1.5" height="7" fill="{c}"/>'
                         '<rect x="10" y="1.5" width="1" height="1.2" fill="{c}"/>',
    "MODE_REPEAT_PLAYLIST": '<rect x="1.5" y="1.5" width="11" height="6" rx="2.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
                            '<path d="M6 0 L9 1.5 L6 3 Z" fill="{c}"/>',
    "MODE_RANDOM": '<path d="M1 7.5 C5 7.5 7 1.5 11 1.5 M1 1.5 C5 1.5 7 7.5 11 7.5" fill="none" stroke="{c}" stroke-width="1.2"/>'
                   '<path d="M10.5 0 L13.5 1.5 L10.5 3 Z M10.5 6 L13.5 7.5 L10.5 9 Z" fill="{c}"/>',
}


def mode_indicator(glyph, t):
    colours = [t["glyph_off"], t["glyph"], t["lit"], t["unlit"]]
    body = "".join(f'<g transform="translate({i * 14} 0)">' + glyph.replace("{c}", c) + "</g>"
                   for i, c in enumerate(colours))
    return svg(14 * len(colours), 9, body.replace('shape-rendering="crispEdges"', ""))


def button(size, glyph, t, states=4):
    """The four state frames side by side: normal, hot, pressed, disabled."""
    frames = [("face", "glyph"), ("face_hot", "glyph_hot"), ("face_down", "glyph_down"),
              ("face_off", "glyph_off")][:states]
    body = []
    for i, (face, colour) in enumerate(frames):
        body.append(f'<g transform="translate({i * size} 0)">'
                    f'<rect x="0.5" y="0.5" width="{size - 1}" height="{size - 1}" rx="{size // 5}" '
                    f'fill="{t[face]}" stroke="{t["edge"]}"/>'
                    + glyph.replace("{c}", t[colour]) + "</g>")
    return svg(size * len(frames), size, "".join(body).replace('shape-rendering="crispEdges"', ""))


def write_theme(name, t):
    folder = os.path.join(SKINS, name)
    sections = []

    def part(section, filename, content, states=1, margins=None):
        with open(os.path.join(folder, filename), "w") as f:
            f.write(content)
        lines = [f"[{section}]", f"Image={filename}"]
        if states > 1:
            lines.append(f"States={states}")
        if margins:
            lines.append("Margins=" + ",".join(str(m) for m in margins))
        sections.append("\n".join(lines))

    for section, glyph in GLYPHS.items():
        part(section, section.lower() + ".svg", button(23, glyph, t), 4)
    for section, glyph in SMALL_GLYPHS.items():
        part(section, section.lower() + ".svg", button(17, glyph, t), 4)
    for section, glyph in TRAY_GLYPHS.items():
        part(section, section.lower() + ".svg", button(23, glyph, t), 4)
    speaker = ('<path d="M1.5 4.5 L3.5 4.5 L6 2 L6 10 L3.5 7.5 L1.5 7.5 Z" fill="{c}"/>'
               '<path d="M7.5 4 Q9 6 7.5 8" fill="none" stroke="{c}"/>')
    part("MUTE_BTN", "mute_btn.svg",
         svg(44, 12, "".join(f'<g transform="translate({i * 11} 0)">' + speaker.replace("{c}", c) + "</g>"
                             for i, c in enumerate([t["glyph"], t["glyph_hot"], t["glyph_down"], t["glyph_off"]]))), 4)
    for section, glyph in MODE_GLYPHS.items():
        part(section, section.lower() + ".svg", mode_indicator(glyph, t), 4)
    for d in "0123456789":
        part(d, f"digit_{d}.svg", lcd_digit(d, t))
    part(":", "digit_colon.svg", svg(6, 20, f'<rect x="2" y="5" width="2" height="2" fill="{t["lit"]}"/>'
                                            f'<rect x="2" y="13" width="2" height="2" fill="{t["lit"]}"/>'))
    for ch in "0123456789%":
        width = 2 if ch == "1" else 5
        x = 0 if ch == "1" else 1
        name = "percent" if ch == "%" else ch
        part("S" + ch, f"small_{name}.svg", svg(width, 5, pixels(ch, x, 0, t["small"])))
    part("S:", "small_colon.svg", svg(3, 5, pixels(":", 1, 0, t["small"])))
    for d in "0123456789":
        part("BS" + d, f"bitrate_{d}.svg", svg(4, 7, pixels(d, 0, 1, t["small"])))
    for badge in ["MP3", "WAV", "WMA", "OGG", "MID"]:
        w = text_width(badge)
        body = (f'<rect x="0.5" y="0.5" width="25" height="6" rx="1" fill="none" stroke="{t["badge"]}"/>'
                + pixels(badge, (26 - w) // 2, 1, t["badge"]))
        part(badge, f"badge_{badge.lower()}.svg", svg(26, 7, body))
    part("PLAY_ICON", "play_icon.svg", svg(4, 7, f'<path d="M0 0 L4 3.5 L0 7 Z" fill="{t["lit"]}"/>'.replace("crispEdges", "")))
    part("PAUSE_ICON", "pause_icon.svg", svg(6, 7, f'<rect x="0" y="0" width="2" height="7" fill="{t["lit"]}"/>'
                                                   f'<rect x="4" y="0" width="2" height="7" fill="{t["lit"]}"/>'))
    part("CHECKBOX", "blank.svg", svg(5, 5, ""))
    part("TRAY", "tray.svg", svg(32, 32, f'<rect x="0.5" y="0.5" width="31" height="31" rx="8" '
                                         f'fill="{t["tray"]}" stroke="{t["edge"]}"/>'), 1, (10, 10, 10, 10))

    # Window and dialog parts: framed faces that stretch nine-slice.
    def frame(fill, stroke, radius, states=1, accent=None):
        body = []
        shades = [fill, t["face_hot"], t["face_down"], t["face_off"]][:states]
        for i, shade in enumerate(shades):
            body.append(f'<g transform="translate({i * 24} 0)"><rect x="0.5" y="0.5" width="23" '
                        f'height="23" rx="{radius}" fill="{shade}" stroke="{stroke}"/>'
                        + (f'<rect x="3" y="21" width="18" height="1.5" fill="{accent}"/>' if accent else "")
                        + "</g>")
        return svg(24 * len(shades), 24, "".join(body).replace('shape-rendering="crispEdges"', ""))

    for section, (fill, stroke, radius, states, accent) in {
        "FORM": (t["form"], t["edge"], 6, 1, None),
        "PANEL": (t["face"], t["edge"], 4, 1, None),
        "GROUPBOX": (t["form"], t["edge"], 4, 1, None),
        "EDIT": (t["field"], t["edge"], 3, 4, None),
        "COMBOBOX": (t["field"], t["edge"], 3, 4, None),
        "BUTTON": (t["face"], t["edge"], 4, 4, None),
        "BUTTON_BIG": (t["face"], t["edge"], 5, 4, None),
        "WEBBUTTON": (t["face"], t["edge"], 4, 4, None),
        "BAR": (t["title"], t["edge"], 0, 1, None),
        "BARTITLE": (t["title"], t["edge"], 0, 1, t["title_text"]),
        "TRACKBAR": (t["field"], t["edge"], 3, 1, None),
        "GAUGE": (t["field"], t["edge"], 3, 1, None),
        "HINT": (t["hint"], t["edge"], 3, 1, None),
        "ICOLINE": (t["form"], t["edge"], 0, 1, None),
        "RADIOBUTTON": (t["field"], t["edge"], 11, 4, None),
        "OPTN_TITLE": (t["title"], t["edge"], 6, 1, t["title_text"]),
        "PLS_TITLE": (t["title"], t["edge"], 6, 1, t["title_text"]),
        "ABOUT_TITLE": (t["title"], t["edge"], 6, 1, t["title_text"]),
        "TAGS_TITLE": (t["title"], t["edge"], 6, 1, t["title_text"]),
        "TAGS_V_TITLE": (t["title"], t["edge"], 6, 1, t["title_text"]),
        "QUEUE_TITL": (t["title"], t["edge"], 6, 1, t["title_text"]),
    }.items():
        part(section, section.lower() + ".svg", frame(fill, stroke, radius, states, accent), states,
             (8, 8, 8, 8))

    ini_path = os.path.join(folder, "skin.ini")
    with open(ini_path) as f:
        head = f.read().split(MARKER)[0].rstrip("\n")
    with open(ini_path, "w", newline="\r\n") as f:
        f.write(head + "\n\n" + MARKER + "\n\n" + "\n\n".join(sections) + "\n")


for theme_name, theme in THEMES.items():
    write_theme(theme_name, theme)
