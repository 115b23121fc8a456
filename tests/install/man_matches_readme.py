#!/usr/bin/env python3
"""The manual pages say what the README's tables say: every flag, scripted-input event, exit
status, environment variable, game file and launcher button of the README is in gsx(6) with
its meaning as the README words it, and every option a program's --help names is in its page.
    man_matches_readme.py README.md MAN_FOLDER BIN_FOLDER"""
import re
import subprocess
import sys

# The README's tables, by their header rows: for each, which section of gsx(6) holds its rows.
TABLES = {
    "| flag | meaning |": "OPTIONS",
    "| line | event |": "SCRIPTED INPUT",
    "| status | meaning |": "EXIT STATUS",
    "| variable | effect |": "ENVIRONMENT",
    "| in the game folder | holds |": "FILES",
    "| button | keys | does |": "KEYS",
}


def table(lines, header):
    at = lines.index(header)
    rows = []
    for line in lines[at + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        rows.append(cells)
    if not rows:
        sys.exit("no rows under " + header)
    return rows


def plain(text):
    """README cell or rendered page text, with the marks of either taken off."""
    text = text.replace("\\|", "|").replace("`", "")
    for a, b in (("\u2010", "-"), ("\u2212", "-"), ("\u2019", "'"), ("\u2018", "'"), ("\u201c", '"'),
                 ("\u201d", '"')):
        text = text.replace(a, b)
    return " ".join(text.split())


def render(page):
    """The page as text, section by section: a huge line length keeps a paragraph on one line."""
    out = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-rLL=2000n", "-P-cbou", page], check=True,
                         capture_output=True, text=True).stdout
    sections, name = {}, None
    for line in out.split("\n"):
        if line and not line[0].isspace() and line.strip() == line.strip().upper() and line[0].isalpha() and \
                not line.startswith("GSX"):
            name = line.strip()
            sections[name] = ""
        elif name:
            sections[name] += " " + line
    return {k: plain(v) for k, v in sections.items()}


def main():
    readme, man, bin_dir = sys.argv[1:4]
    lines = open(readme, encoding="utf-8").read().split("\n")
    page = render(man + "/gsx.6")
    missing = []
    for header, section in TABLES.items():
        text = page.get(section, "")
        if not text:
            missing.append("gsx(6) has no section " + section)
        for cells in table(lines, header):
            for part in cells:
                if plain(part) not in text:
                    missing.append("%s of gsx(6) lacks: %s" % (section, plain(part)))
    # Every option a program's usage names is in its page's synopsis or options.
    for prog, section in (("gsx", "6"), ("gsxc", "1"), ("gsxpack", "1")):
        usage = subprocess.run([bin_dir + "/" + prog, "--help"], capture_output=True, text=True).stdout
        options = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", usage))
        if len(options) < 2:
            missing.append("%s --help names no options" % prog)
        text = " ".join(render("%s/%s.%s" % (man, prog, section)).values())
        for o in sorted(options):
            if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(o), text):
                missing.append("%s(%s) lacks the option %s" % (prog, section, o))
    for m in missing:
        print(m)
    sys.exit(1 if missing else 0)


main()
