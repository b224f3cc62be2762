#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/<target>/ from the tests' tables.

Each seed is a value some test row feeds to the code under test (a text the number or date
reader reads, a number or a date the formatter writes, the bytes of a CSV file, a Jet file
written by the tests' writer from the tables the conversion tests read), so fuzzing starts from
the cases the tests already know. A seed is named by the SHA-1 of its bytes, as
libFuzzer names the inputs it keeps. Run it again when those tables change:

    python3 fuzz/make_corpus.py
"""

import datetime
import hashlib
import pathlib
import re
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEXT_HELPER_TESTS = ROOT / "tests/platform/tst_text_helpers.cpp"
CSV_TESTS = ROOT / "tests/csv/tst_csv.cpp"
JET_FILES = ROOT / "tests/jet/jet_files.h"
JET_TESTS = ROOT / "tests/jet/tst_jet_conversion.cpp"
CORPUS = ROOT / "fuzz/corpus"

LOCALE_NAME = re.compile(rb"^[a-z]{2}_[A-Z]{2}$")
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)", re.S)
SIMPLE_ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", '"': b'"', "'": b"'", "\\": b"\\", "0": b"\0"}
QDATE = re.compile(r"QDate\((\d+),\s*(\d+),\s*(\d+)\)")
JET_COLUMN = re.compile(r'\{"([^"]+)", "(\w+)"(?:, (\w+))?(?:, (true))?\}')

sys.path.insert(0, str(ROOT / "tests/jet"))
import jetwrite  # noqa: E402  the tests' Jet writer


def unescaped(body):
    """The bytes a C++ string literal's body stands for, in UTF-8."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos:m.start()].encode()
        e = m.group(1)
        if e[0] == "x":
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in "uU" and len(e) > 1:
            out += chr(int(e[1:], 16)).encode()
        elif e[0] in "01234567" and e != "0":
            out.append(int(e, 8) & 0xFF)
        else:
            out += SIMPLE_ESCAPES[e]
        pos = m.end()
    out += body[pos:].encode()
    return bytes(out)


def outside_strings(text, start=0):
    """The positions and characters of `text`, from `start`, that stand outside string literals."""
    in_string, i = False, start
    while i < len(text):
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        else:
            yield i, c
        i += 1


def braced(source, start):
    """The text between the first opening brace from `start` and the brace that closes it."""
    open_brace = source.index("{", start)
    depth = 0
    for i, c in outside_strings(source, open_brace):
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return source[open_brace + 1:i]


def function_body(source, name):
    """The text between the braces of the member function `name`."""
    return braced(source, source.index("void " + name + "()"))


def statements(body):
    """The statements of a function body, split at semicolons outside string literals."""
    parts, start = [], 0
    for i, c in outside_strings(body):
        if c == ";":
            parts.append(body[start:i + 1])
            start = i + 1
    return parts


def literals(statement):
    """The string literals of a statement, adjacent ones joined, as the compiler joins them."""
    found, pieces, i = [], [], 0
    while i < len(statement):
        if statement[i] != '"':
            if pieces and not statement[i].isspace():
                found.append(b"".join(pieces))
                pieces = []
            i += 1
            continue
        j = i + 1
        while statement[j] != '"':
            j += 2 if statement[j] == "\\" else 1
        pieces.append(unescaped(statement[i + 1:j]))
        i = j + 1
    if pieces:
        found.append(b"".join(pieces))
    return found


def row_inputs(source, function):
    """Each row's strings other than its name and its locale."""
    values = []
    for statement in statements(function_body(source, function)):
        if "newRow(" not in statement and not statement.strip().startswith("row("):
            continue
        values += [v for v in literals(statement)[1:] if not LOCALE_NAME.match(v)]
    return values


def formatted_numbers(source):
    """The values of the formatter's rows, written as C numbers."""
    values = []
    for statement in statements(function_body(source, "formatNumber_data")):
        if "newRow(" not in statement:
            continue
        value = statement.split("<<")[2].strip()
        values.append(repr(float(eval(value, {}))).encode())  # such as 10050 / 10000.0
    return values


def iso_dates(source, functions):
    dates = []
    for function in functions:
        for y, m, d in QDATE.findall(function_body(source, function)):
            dates.append(b"%04d-%02d-%02d" % (int(y), int(m), int(d)))
    return dates


def csv_texts(source):
    """The CSV texts of the reader's rows, the import's text with its header, and the files
    spreadsheets wrote (UTF-16 among them) that the import tests read."""
    texts = [literals(s)[1] for s in statements(function_body(source, "readerTakesAwkwardRecords_data"))
             if "newRow(" in s and "QByteArray()" not in s]
    header = literals(re.search(r"const QString header = [^;]*;", source, re.S).group(0))[0]
    import_rows = next(s for s in statements(function_body(source, "importChecksEveryRow_data"))
                       if "const QString commas" in s)
    texts.append(b"\xef\xbb\xbf" + header + b"".join(literals(import_rows)[1:]))
    return texts + [f.read_bytes() for f in sorted((CSV_TESTS.parent / "data").glob("*.csv"))]


# The C++ the tests' tables are written in, as Python: braces as lists, and the Qt values they use.
CPP_VALUES = {
    "true": True, "false": False,
    "QVariant": lambda: None,
    "QString": lambda count, character: character * count,
    "QDate": lambda year, month, day: datetime.datetime(year, month, day),
    "QDateTime": lambda date, time: datetime.datetime(*date, *time),
}


def cpp_value(expression):
    """The value of a C++ initialiser of the tests' tables, its line comments left out."""
    text = list(re.sub(r"^\s*//.*$", "", expression, flags=re.M))
    for i, c in outside_strings("".join(text)):
        text[i] = {"{": "[", "}": "]"}.get(c, c)
    return eval("".join(text), {"__builtins__": {}}, CPP_VALUES)


def jet_coupon_columns(header, brand_length):
    body = braced(header, header.index("jetCouponColumns("))
    columns = []
    for name, typ, length, autonum in JET_COLUMN.findall(body):
        size = brand_length if length == "brandLength" else int(length or 0)
        columns.append(jetwrite.Column(name, typ, size, autonum == "true"))
    return columns


def jet_list_table(name, number, field, length, values):
    """A table as the tests' jetListTable() makes it: an automatic number and a value each."""
    columns = [jetwrite.Column(number, "long", autonum=True), jetwrite.Column(field, "text", length)]
    return jetwrite.Table(name, columns, [[i + 1, v] for i, v in enumerate(values)])


def jet_files(header, tests):
    """The conversion tests' awkward coupons in a Jet 3 and a Jet 4 coupon file, and their
    shopping list in a Jet 3 file beside a memo column, a type the reader refuses."""
    brand_length = int(re.search(r'"Coupons", jetCouponColumns\((\d+)\)', tests).group(1))
    awkward = braced(tests, tests.index("awkwardCoupons()")).split("return", 1)[1].rsplit(";", 1)[0]
    coupon_rows = [row for row, refusal in cpp_value(awkward)]
    coupons = jetwrite.Table("Coupons", jet_coupon_columns(header, brand_length), coupon_rows)
    items = [item for item, refusal in cpp_value("{" + braced(tests, tests.index("shoppingItems{")) + "}")]
    name, number, field, length = re.search(r'jetListTable\("([^"]+)", "([^"]+)", "([^"]+)", (\d+), items\)',
                                            tests).groups()
    shopping = jet_list_table(name, number, field, int(length), items)
    shopping.columns.append(jetwrite.Column("Notes", "memo"))
    for row in shopping.rows:
        row.append(None)
    files = []
    with tempfile.TemporaryDirectory() as folder:
        for version, tables in ((3, [coupons]), (4, [coupons]), (3, [shopping])):
            path = pathlib.Path(folder) / "seed.mdb"
            jetwrite.write_mdb(str(path), version, tables)
            files.append(path.read_bytes())
    return files


def write_corpus(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in set(seeds):
        if seed:
            (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


def main():
    helpers = TEXT_HELPER_TESTS.read_text(encoding="utf-8")
    number_rows = ["numberFromText_data", "numberFromTextInTheLocale_data",
                   "separatorsReadAlikeInEveryLocale_data", "numberFromLocaleText_data", "formatNumber_data"]
    write_corpus("number_reader", [v for f in number_rows for v in row_inputs(helpers, f)
                                   if not v.startswith((b"#", b"$#", b"00"))])
    date_rows = ["dateFromText_data", "formatDate_data", "numericDate_data"]
    write_corpus("date_parser", [v for f in date_rows for v in row_inputs(helpers, f)
                                 if not v.startswith(b"mm/")])
    write_corpus("formatter", formatted_numbers(helpers) + [b"1.7976931348623157e308", b"inf", b"nan"] +
                 iso_dates(helpers, ["formatDate_data", "numericDate_data", "dateFromText_data"]))
    write_corpus("csv_reader", csv_texts(CSV_TESTS.read_text(encoding="utf-8")))
    write_corpus("jet_reader", jet_files(JET_FILES.read_text(encoding="utf-8"),
                                         JET_TESTS.read_text(encoding="utf-8")))


if __name__ == "__main__":
    main()
