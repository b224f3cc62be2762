#!/usr/bin/env python3
"""Writes the spreadsheet files of this folder with the real programs: a spreadsheet of five
coupons (an .fods file) saved as CSV and as "Unicode Text" by LibreOffice Calc (soffice) and
Gnumeric (ssconvert), each running in C/en_US, en_GB and de_DE, with its dates shown month first
and day first. Run it from anywhere; it needs soffice, ssconvert and the locales de_DE.UTF-8 and
en_GB.UTF-8 (scripts/install-deps.sh generates them). The files are kept as the programs wrote
them, so the tests need neither program."""

import os
import pathlib
import shutil
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
HEADER = ["Brand", "Product", "Category", "Sub-Category", "Value", "Expiration", "Quantity",
          "Location", "Comments", "In Use"]
# Two dates that read one way only (31 January, 24 December) beside two that read both ways
# (4 March, 3 April): the order a file shows must decide the latter.
COUPONS = [
    ("Acme", "Soap", "Soap", "Bar", 0.25, "2027-01-31", 1, "Drawer", "", 0),
    ("Über", "Milch", "Dairy", "", 1234.5, "2026-12-24", 2, "Kühlschrank", 'two, parts; "quoted"', 1),
    ("Acme", "Soap 2", "Soap", "", 0.5, "2027-03-04", 3, "", "", 1),
    ("日本ブランド", "お茶 🍵", "Tea", "", 0.125, "2027-06-30", 12, "", "", 0),
    ("Acme", "Soap 3", "Soap", "", 2, "2027-04-03", 32767, "", "", 0),
]

MONTH = '<number:month number:style="long"/>'
DAY = '<number:day number:style="long"/>'
YEAR = '<number:year number:style="long"/>'
# The date style of each sheet: the locale's own short date, or one given month or day first.
DATE_STYLES = {
    "locale": '<number:date-style style:name="N1" number:automatic-order="true" '
              'number:format-source="language"><number:month/><number:text>/</number:text>'
              '<number:day/><number:text>/</number:text><number:year/></number:date-style>',
    "month-first": f'<number:date-style style:name="N1">{MONTH}<number:text>/</number:text>{DAY}'
                   f'<number:text>/</number:text>{YEAR}</number:date-style>',
    "day-first": f'<number:date-style style:name="N1">{DAY}<number:text>/</number:text>{MONTH}'
                 f'<number:text>/</number:text>{YEAR}</number:date-style>',
    "day-first-dots": f'<number:date-style style:name="N1">{DAY}<number:text>.</number:text>{MONTH}'
                      f'<number:text>.</number:text>{YEAR}</number:date-style>',
}


def escaped(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def text_cell(s):
    return f'<table:table-cell office:value-type="string"><text:p>{escaped(s)}</text:p></table:table-cell>' \
        if s else "<table:table-cell/>"


def number_cell(v):
    return f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'


def date_cell(iso):
    return f'<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="{iso}">' \
           f'<text:p>{iso}</text:p></table:table-cell>'


def spreadsheet(style):
    rows = ["<table:table-row>" + "".join(text_cell(h) for h in HEADER) + "</table:table-row>"]
    for c in COUPONS:
        cells = [text_cell(c[0]), text_cell(c[1]), text_cell(c[2]), text_cell(c[3]), number_cell(c[4]),
                 date_cell(c[5]), number_cell(c[6]), text_cell(c[7]), text_cell(c[8]), number_cell(c[9])]
        rows.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>{DATE_STYLES[style]}<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N1"/></office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Coupons">
{chr(10).join(rows)}
</table:table></office:spreadsheet></office:body></office:document>
'''


def soffice(work, sheet, locale, options, target):
    """LibreOffice Calc with its locale set in a profile of its own, as a user's settings set it."""
    profile = work / f"profile-{locale}"
    (profile / "user").mkdir(parents=True, exist_ok=True)
    (profile / "user/registrymodifications.xcu").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
        'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
        '<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse">'
        f'<value>{locale.replace("_", "-")}</value></prop></item>\n</oor:items>\n')
    out = work / "out"
    subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{profile}", "--convert-to",
                    f"csv:Text - txt - csv (StarCalc):{options}", "--outdir", str(out), str(sheet)],
                   check=True, stdout=subprocess.DEVNULL)
    shutil.move(out / (sheet.stem + ".csv"), HERE / target)


def ssconvert(sheet, locale, options, target):
    env = dict(os.environ, LC_ALL=locale, LANG=locale)
    subprocess.run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", options, str(sheet), str(HERE / target)],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        sheets = {}
        for style in DATE_STYLES:
            sheets[style] = work / f"{style}.fods"
            sheets[style].write_text(spreadsheet(style), encoding="utf-8")
            # Gnumeric reads the same sheet as LibreOffice saved it in its own format.
            soffice_ods = ["soffice", "--headless", f"-env:UserInstallation=file://{work}/profile-ods",
                           "--convert-to", "ods", "--outdir", str(work), str(sheets[style])]
            subprocess.run(soffice_ods, check=True, stdout=subprocess.DEVNULL)
        ods = {style: work / f"{style}.ods" for style in DATE_STYLES}

        # LibreOffice: separator, quote, character set (76 UTF-8, 65535 UTF-16), first line.
        soffice(work, sheets["locale"], "en_US", "44,34,76,1", "lo-en_US-month-first.csv")
        soffice(work, sheets["day-first"], "en_US", "44,34,76,1", "lo-en_US-day-first.csv")
        soffice(work, sheets["locale"], "en_GB", "44,34,76,1", "lo-en_GB-day-first.csv")
        soffice(work, sheets["month-first"], "en_GB", "44,34,76,1", "lo-en_GB-month-first.csv")
        soffice(work, sheets["locale"], "de_DE", "59,34,76,1", "lo-de_DE-day-first.csv")
        soffice(work, sheets["month-first"], "de_DE", "59,34,76,1", "lo-de_DE-month-first.csv")
        # A German sheet saved with commas: its amounts keep their decimal commas, in quotes.
        soffice(work, sheets["locale"], "de_DE", "44,34,76,1", "lo-de_DE-day-first-commas.csv")
        soffice(work, sheets["month-first"], "en_GB", "9,34,65535,1", "lo-en_GB-month-first-unicode.csv")
        soffice(work, sheets["locale"], "de_DE", "9,34,65535,1", "lo-de_DE-day-first-unicode.csv")

        # Gnumeric: the cells as shown, in the locale the program runs in.
        comma = "separator=, format=preserve"
        semicolon = "separator=; format=preserve"
        unicode = "separator='\t' charset=UTF-16 format=preserve"
        ssconvert(ods["month-first"], "C", comma, "gn-C-month-first.csv")
        ssconvert(ods["day-first"], "C", comma, "gn-C-day-first.csv")
        ssconvert(ods["day-first"], "en_GB.UTF-8", comma, "gn-en_GB-day-first.csv")
        ssconvert(ods["month-first"], "en_GB.UTF-8", comma, "gn-en_GB-month-first.csv")
        ssconvert(ods["day-first-dots"], "de_DE.UTF-8", semicolon, "gn-de_DE-day-first.csv")
        ssconvert(ods["month-first"], "de_DE.UTF-8", semicolon, "gn-de_DE-month-first.csv")
        ssconvert(ods["month-first"], "de_DE.UTF-8", comma, "gn-de_DE-month-first-commas.csv")
        ssconvert(ods["day-first-dots"], "de_DE.UTF-8", unicode, "gn-de_DE-day-first-unicode.csv")
        ssconvert(ods["locale"], "en_GB.UTF-8", unicode, "gn-en_GB-month-first-unicode.csv")


if __name__ == "__main__":
    main()
