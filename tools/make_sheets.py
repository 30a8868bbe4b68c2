#!/usr/bin/python3
"""Makes the printable worksheets from the presets' Markdown sources.

    make_sheets.py SOURCE_DIR OUT_DIR

For every SOURCE_DIR/presets/NAME.md it writes OUT_DIR/student/NAME.html, the sheet a
student fills in, and OUT_DIR/key/NAME.html, the teacher's key; OUT_DIR/index.html lists
them with the descriptions of presets/index.tsv. Each is one A4 page when printed.

The source is Markdown (Python-Markdown with tables) with three additions:
  {{TEXT}}   an answer: the key shows TEXT, the student's sheet a blank line as wide;
  [[F3]]     a classroom control: "F3" and the button the browser page has for it
             (its label in src/controls/controls.cpp), e.g. F3 (page: "pause / resume");
  a paragraph "**Worked answers.**" and everything after it are the key's alone.
Run it with Debian's python3 (python3-markdown).
"""

import csv
import html
import pathlib
import re
import sys

import markdown

KEY_START = "**Worked answers.**"

# Controls the program's table does not name yet, as the classroom issue defines them.
EXTRA_CONTROLS = {10: "body numbers", 12: "projector palette"}

STYLE = """
@page { size: A4; margin: 12mm 15mm; }
html { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10pt; line-height: 1.32; }
body { margin: 0 auto; max-width: 180mm; color: #000; background: #fff; }
@media screen { body { margin: 2em auto; padding: 0 1em; } }
h1 { font-size: 15pt; margin: 0 0 3pt; }
.heading { display: flex; justify-content: space-between; border-bottom: 1.5pt solid #000; margin-bottom: 6pt;
  padding-bottom: 2pt; font-size: 9pt; }
p { margin: 4pt 0; }
ul, ol { margin: 2pt 0 4pt; padding-left: 16pt; }
li { margin: 1.5pt 0; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 9pt; }
table { border-collapse: collapse; margin: 4pt 0; }
th, td { border: 0.75pt solid #444; padding: 1.5pt 6pt; text-align: left; }
.blank { display: inline-block; border-bottom: 0.75pt solid #000; height: 1.5em; vertical-align: bottom; }
.student ol li { margin: 5pt 0; line-height: 1.7; }
.student td { height: 1.6em; }
.answer { font-weight: bold; color: #003f8f; }
.key-only { border-top: 1.5pt solid #003f8f; margin-top: 6pt; padding-top: 2pt; }
"""


def control_labels(source):
    """The page's button label of every function key, from the program's action table."""
    table = (source / "src" / "controls" / "controls.cpp").read_text(encoding="utf-8")
    labels = dict(EXTRA_CONTROLS)
    for name, key, label in re.findall(r'\{Action::\w+, "([^"]+)", (\d+), "([^"]+)"\}', table):
        labels[int(key)] = label
    if len(labels) < 10:
        sys.exit("make_sheets: the action table of src/controls/controls.cpp was not found")
    return labels


def expand_controls(text, labels, where):
    def control(match):
        key = int(match.group(1))
        if key not in labels:
            sys.exit(f"make_sheets: {where}: F{key} is no classroom control")
        return f"**F{key}** (page: “{labels[key]}”)"
    return re.sub(r"\[\[F(\d+)\]\]", control, text)


def answers(text, student):
    def answer(match):
        shown = match.group(1)
        if student:
            width = max(5, round(len(shown) * 0.62 + 2))
            return f'<span class="blank" style="width: {width}em"></span>'
        return f'<span class="answer">{html.escape(shown, quote=False)}</span>'
    return re.sub(r"\{\{(.+?)\}\}", answer, text)


def page(title, heading, body, kind):
    return (f'<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>{html.escape(title)}</title>\n'
            f'<style>{STYLE}</style>\n</head>\n<body class="{kind}">\n{heading}\n{body}\n</body>\n</html>\n')


LIST_ITEM = re.compile(r"^(- |\d+\. )")


def render(text):
    # A list may follow its paragraph's label line directly ("**Questions.**" then "1. ..."),
    # which Python-Markdown takes for one paragraph unless a blank line parts them.
    lines, parted = text.split("\n"), []
    for line in lines:
        if LIST_ITEM.match(line) and parted and parted[-1].strip() and not LIST_ITEM.match(parted[-1]) \
                and not parted[-1].startswith(" "):
            parted.append("")
        parted.append(line)
    return markdown.markdown("\n".join(parted), extensions=["tables"], output_format="html")


def make(source_file, labels):
    text = source_file.read_text(encoding="utf-8")
    name = source_file.stem
    if text.count("{{") != text.count("}}"):
        sys.exit(f"make_sheets: {source_file}: unbalanced {{{{ }}}}")
    text = expand_controls(text, labels, source_file.name)
    first, _, rest = text.partition("\n")
    if not first.startswith("# "):
        sys.exit(f"make_sheets: {source_file}: the first line must be the title, '# ...'")
    title = first[2:].strip()
    sheet, marker, worked = rest.partition(KEY_START)
    if not marker:
        sys.exit(f"make_sheets: {source_file}: no '{KEY_START}' paragraph")
    student_heading = (f'<h1>{html.escape(title)}</h1>\n<div class="heading"><span>Vantorel preset '
                       f'<code>{name}</code></span><span>Name: {"_" * 24}  Date: {"_" * 10}</span></div>')
    key_heading = (f'<h1>{html.escape(title)}</h1>\n<div class="heading"><span>Vantorel preset '
                   f'<code>{name}</code></span><span>Teacher key: the figures are the program\'s own</span></div>')
    student = page(title, student_heading, render(answers(sheet, student=True)), "student")
    key = page(f"{title}: teacher key", key_heading,
               render(answers(sheet, student=False)) + '\n<div class="key-only">\n' +
               render(answers(marker + worked, student=False)) + "\n</div>", "key")
    return name, title, student, key


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_sheets.py SOURCE_DIR OUT_DIR")
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    labels = control_labels(source)
    with open(source / "presets" / "index.tsv", encoding="utf-8", newline="") as index:
        described = {row["name"]: row["description"] for row in csv.DictReader(index, delimiter="\t")}
    (out / "student").mkdir(parents=True, exist_ok=True)
    (out / "key").mkdir(parents=True, exist_ok=True)
    rows = []
    for source_file in sorted((source / "presets").glob("*.md")):
        name, title, student, key = make(source_file, labels)
        (out / "student" / f"{name}.html").write_text(student, encoding="utf-8")
        (out / "key" / f"{name}.html").write_text(key, encoding="utf-8")
        rows.append(f'<tr><td>{html.escape(title)}</td><td>{html.escape(described.get(name, ""))}</td>'
                    f'<td><a href="student/{name}.html">student</a></td><td><a href="key/{name}.html">key</a></td></tr>')
    listing = ("<h1>Vantorel worksheets</h1>\n<p>One page each: the student's sheet and the teacher's key. Start a "
               "preset with <code>vantorel --preset NAME</code> or open <code>presets/NAME.sys</code>.</p>\n"
               "<table>\n<tr><th>Worksheet</th><th>What it shows</th><th></th><th></th></tr>\n" +
               "\n".join(rows) + "\n</table>")
    (out / "index.html").write_text(page("Vantorel worksheets", "", listing, "index"), encoding="utf-8")


if __name__ == "__main__":
    main()
