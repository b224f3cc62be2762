#!/usr/bin/env python3
"""Writes Jet 3 (Access 97) and Jet 4 (Access 2000) database files for the tests: tables, columns
and rows, no indexes, no memo or OLE data. The format follows mdbtools' HACKING.md.

    python3 jetwrite.py OUT.mdb 3|4 TABLES.json

TABLES.json: {"tables": [{"name": ..., "columns": [{"name": ..., "type": ..., "length": n,
"autonum": true}, ...], "rows": [[value, ...], ...]}, ...]}. Types: 'bool', 'byte', 'int', 'long',
'money', 'double', 'datetime', 'text' (text needs its length in characters). Null is null, money
a decimal text ("0.35"), a date/time an ISO text ("2027-06-30T14:30:00", or to the millisecond
"2027-06-30T14:30:00.250").
"""
import datetime
import json
import struct
from decimal import Decimal

T = {'bool': 0x01, 'byte': 0x02, 'int': 0x03, 'long': 0x04, 'money': 0x05,
     'double': 0x07, 'datetime': 0x08, 'text': 0x0A, 'ole': 0x0B, 'memo': 0x0C}
FIXED_SIZE = {'bool': 0, 'byte': 1, 'int': 2, 'long': 4, 'money': 8, 'double': 8, 'datetime': 8}


class Fmt:
    def __init__(self, jet):
        self.jet = jet
        j3 = jet == 3
        self.pg = 2048 if j3 else 4096
        self.row_count_off = 8 if j3 else 12       # data page: num_rows
        self.row_start = 10 if j3 else 14          # data page: first row offset slot
        self.tdef_hdr = 43 if j3 else 63
        self.col_entry = 18 if j3 else 25
        self.umap_len = 128 if j3 else 64          # inline usage-map bitmap bytes
        self.cnt = 1 if j3 else 2                  # size of row column counts / offsets


def rc4(key, data):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF; s[i], s[j] = s[j], s[i]
    out = bytearray(); i = j = 0
    for b in data:
        i = (i + 1) & 0xFF; j = (j + s[i]) & 0xFF; s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


class Column:
    def __init__(self, name, typ, length=0, autonum=False):
        self.name, self.typ, self.autonum = name, typ, autonum
        self.fixed = typ in FIXED_SIZE
        self.length = length


class Table:
    def __init__(self, name, columns, rows=(), system=False, flags=0):
        self.name, self.columns, self.rows = name, list(columns), [list(r) for r in rows]
        self.system, self.flags = system, flags


def encode_text(fmt, s):
    if fmt.jet == 3:
        return s.encode('cp1252')                  # raises if not representable
    if s and all(0 < ord(c) < 256 for c in s):      # Jet4 "compressed unicode"
        return b'\xff\xfe' + s.encode('latin-1')
    return s.encode('utf-16-le')


def encode_name(fmt, s):
    if fmt.jet == 3:
        b = s.encode('cp1252'); return bytes([len(b)]) + b
    b = s.encode('utf-16-le'); return struct.pack('<H', len(b)) + b


def encode_datetime(v):
    if isinstance(v, datetime.date) and not isinstance(v, datetime.datetime):
        v = datetime.datetime(v.year, v.month, v.day)
    delta = v - datetime.datetime(1899, 12, 30)
    days = delta.days
    frac = (delta.seconds + delta.microseconds / 1e6) / 86400.0
    return struct.pack('<d', days - frac if days < 0 else days + frac)


def encode_fixed(col, v):
    t = col.typ
    if t == 'byte': return struct.pack('<B', v)
    if t == 'int': return struct.pack('<h', v)
    if t == 'long': return struct.pack('<i', v)
    if t == 'double': return struct.pack('<d', v)
    if t == 'money': return struct.pack('<q', int(Decimal(str(v)).scaleb(4).to_integral_exact()))
    if t == 'datetime': return encode_datetime(v)
    raise ValueError(t)


def pack_row(fmt, table, values):
    cols = table.columns
    n = len(cols)
    nullmask = bytearray((n + 7) // 8)
    for i, (c, v) in enumerate(zip(cols, values)):
        if (c.typ == 'bool' and v) or (c.typ != 'bool' and v is not None):
            nullmask[i // 8] |= 1 << (i % 8)
    body = bytearray(struct.pack('<B' if fmt.jet == 3 else '<H', n))
    for c, v in zip(cols, values):
        if c.fixed and c.typ != 'bool':
            body += encode_fixed(c, v) if v is not None else bytes(FIXED_SIZE[c.typ])
    var = [(c, v) for c, v in zip(cols, values) if not c.fixed]
    if not var:
        return bytes(body + nullmask)
    offsets = []
    for c, v in var:
        offsets.append(len(body))
        if v is not None:
            b = encode_text(fmt, v)
            if len(b) > (c.length if fmt.jet == 3 else 2 * c.length):
                raise ValueError(f'{table.name}.{c.name}: value too long: {v!r}')
            body += b
    eod = len(body)
    nv = len(var)
    if fmt.jet == 4:
        tail = struct.pack('<H', eod) + b''.join(struct.pack('<H', o) for o in reversed(offsets))
        return bytes(body + tail + struct.pack('<H', nv) + nullmask)
    # Jet3: 1-byte offsets (low byte) + jump table of var-col indexes where offsets cross 256s
    allofs = offsets + [eod]                     # index nv == eod
    row_len_wo_jumps = eod + 1 + nv + 1 + len(nullmask)
    num_jumps = (row_len_wo_jumps - 1) // 256
    while True:                                  # jump bytes lengthen the row: iterate to fixpoint
        row_len = row_len_wo_jumps + num_jumps
        nj = (row_len - 1) // 256
        if nj == num_jumps: break
        num_jumps = nj
    jumps = []                                   # jumps[k] = first index i with allofs[i] >= 256*(k+1)
    for k in range(num_jumps):
        idx = next((i for i, o in enumerate(allofs) if o >= 256 * (k + 1)), None)
        jumps.append(0xFF if idx is None else idx)  # 0xFF = dummy entry
    tail = bytes([eod & 0xFF]) + bytes(o & 0xFF for o in reversed(offsets))
    jt = bytes(reversed(jumps))                  # stored nearest var_len first, i.e. reversed
    return bytes(body + tail + jt + bytes([nv]) + nullmask)


def data_pages(fmt, tdef_pg, rows):
    """Pack row blobs into data pages; returns list of page bytearrays."""
    pages, cur = [], []
    hdr = fmt.row_start

    def flush():
        pg = bytearray(fmt.pg)
        pg[0], pg[1] = 0x01, 0x01
        struct.pack_into('<I', pg, 4, tdef_pg)
        end = fmt.pg
        for i, r in enumerate(cur):
            end -= len(r)
            pg[end:end + len(r)] = r
            struct.pack_into('<H', pg, hdr + 2 * i, end)
        struct.pack_into('<H', pg, fmt.row_count_off, len(cur))
        free = end - (hdr + 2 * len(cur))
        struct.pack_into('<H', pg, 2, free)
        pages.append(pg)

    used = hdr
    for r in rows:
        if cur and (used + len(r) + 2 > fmt.pg or len(cur) == 255):
            flush(); cur, used = [], hdr
        cur.append(r); used += len(r) + 2
    if cur or not pages:
        flush()
    return pages


def tdef_page(fmt, table, nrows, umap_ptr, free_ptr, next_auto):
    cols = table.columns
    b = bytearray(fmt.tdef_hdr)
    b[0], b[1] = 0x02, 0x01
    if fmt.jet == 3:
        b[2:4] = b'VC'
        struct.pack_into('<I', b, 12, nrows)
        struct.pack_into('<I', b, 16, next_auto)
        b[20] = 0x53 if table.system else 0x4E
        off = 21
    else:
        struct.pack_into('<I', b, 12, 1625)      # constant seen in Jackcess output
        struct.pack_into('<I', b, 16, nrows)
        struct.pack_into('<I', b, 20, next_auto)
        b[24] = 1
        b[40] = 0x53 if table.system else 0x4E
        off = 41
    nvar = sum(1 for c in cols if not c.fixed)
    struct.pack_into('<HHHII', b, off, len(cols), nvar, len(cols), 0, 0)
    struct.pack_into('<II', b, off + 14, umap_ptr, free_ptr)
    fixed_off = 0; var_idx = 0
    for i, c in enumerate(cols):
        e = bytearray(fmt.col_entry)
        e[0] = T[c.typ]
        flags = (0x01 if c.fixed else 0) | 0x02 | (0x04 if c.autonum else 0)
        if c.typ == 'text':
            size = c.length if fmt.jet == 3 else 2 * c.length
        elif c.typ == 'bool':
            size = 1
        else:
            size = FIXED_SIZE.get(c.typ, 0)
        fo = fixed_off if c.fixed else 0
        vo = 0 if c.fixed else var_idx
        if fmt.jet == 3:
            struct.pack_into('<HHH', e, 1, i, vo, i)
            if c.typ == 'text':
                struct.pack_into('<HH', e, 9, 0x409, 1252)   # sort order, code page
            e[13] = flags
            struct.pack_into('<HH', e, 14, fo, size)
        else:
            struct.pack_into('<I', e, 1, 1625)
            struct.pack_into('<HHH', e, 5, i, vo, i)
            if c.typ == 'text':
                struct.pack_into('<HB', e, 11, 0x409, 0)     # sort order General, version
                e[16] = 0x01                                   # compressed unicode allowed
            e[15] = flags
            struct.pack_into('<HH', e, 21, fo, size)
        b += e
        if c.fixed and c.typ != 'bool':
            fixed_off += FIXED_SIZE[c.typ]
        if not c.fixed:
            var_idx += 1
    for c in cols:
        b += encode_name(fmt, c.name)
    b += b'\xff\xff'                              # end of column usage-map list
    struct.pack_into('<I', b, 8, len(b))
    if len(b) > fmt.pg:
        raise ValueError(f'tdef of {table.name} exceeds one page')
    pg = bytearray(fmt.pg); pg[:len(b)] = b
    if fmt.jet == 4:
        struct.pack_into('<H', pg, 2, fmt.pg - len(b) - 8)
    return pg


def inline_map(fmt, pages):
    bm = bytearray(fmt.umap_len)
    for p in pages:
        if p >= fmt.umap_len * 8: raise ValueError('file too big for inline usage map')
        bm[p // 8] |= 1 << (p % 8)
    return bytes([0]) + struct.pack('<I', 0) + bytes(bm)


def bitmap_bits(fmt):
    return (fmt.pg - 4) * 8


def usage_map(fmt, pages, alloc):
    """An inline map when the pages fit one, else a reference map: a list of bitmap pages (type 5),
    each covering (page size - 4) * 8 pages; alloc(page) places a bitmap page, returns its number."""
    pages = list(pages)
    if not pages or max(pages) < fmt.umap_len * 8:
        return inline_map(fmt, pages)
    bits = bitmap_bits(fmt)
    entries = [0] * (max(pages) // bits + 1)
    bitmaps = {}
    for p in pages:
        bitmaps.setdefault(p // bits, bytearray(fmt.pg))[4 + (p % bits) // 8] |= 1 << (p % 8)
    for k, bm in sorted(bitmaps.items()):
        bm[0], bm[1] = 0x05, 0x01
        entries[k] = alloc(bm)
    return bytes([1]) + b''.join(struct.pack('<I', e) for e in entries)


def header_page(fmt):
    pg = bytearray(fmt.pg)
    pg[0:4] = b'\x00\x01\x00\x00'
    pg[4:20] = b'Standard Jet DB\x00'
    struct.pack_into('<I', pg, 0x14, 0 if fmt.jet == 3 else 1)
    if fmt.jet == 3:
        struct.pack_into('<H', pg, 0x3A, 0x409)  # sort order
    else:
        struct.pack_into('<HH', pg, 0x6E, 0x409, 1)
        pg[0x72:0x7A] = encode_datetime(datetime.datetime(2000, 1, 1))
    struct.pack_into('<H', pg, 0x3C, 1252)       # code page
    struct.pack_into('<I', pg, 0x3E, 0)          # database key 0 = pages not encrypted
    n = 126 if fmt.jet == 3 else 128
    pg[0x18:0x18 + n] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(pg[0x18:0x18 + n]))
    return pg


def write_mdb(path, jet, user_tables):
    fmt = Fmt(jet)
    TABLES_ID = 0x0F000001
    msys = Table('MSysObjects', [
        Column('Id', 'long'), Column('ParentId', 'long'), Column('Name', 'text', 128 if jet == 4 else 64),
        Column('Type', 'int'), Column('DateCreate', 'datetime'), Column('DateUpdate', 'datetime'),
        Column('Flags', 'long'), Column('LvProp', 'ole')], system=True)
    tables = [msys] + list(user_tables)
    # page plan: 0 header, 1 usage maps (global + per table), 2 MSysObjects tdef, then tdefs, then data
    tdef_pgs = [2] + list(range(3, 3 + len(user_tables)))
    now = datetime.datetime(2000, 1, 1)
    msys.rows = [[0x0F000000 + k, 0x0F000000, n, 3, now, now, 0, None]
                 for k, n in ((1, 'Tables'), (2, 'Databases'), (3, 'Relationships'))]
    msys.rows.append([2, TABLES_ID, 'MSysObjects', 1, now, now, 0x80000002 - (1 << 32), None])
    for t, p in zip(user_tables, tdef_pgs[1:]):
        msys.rows.append([p, TABLES_ID, t.name, 1, now, now, t.flags, None])
    umap_row = 5 + fmt.umap_len
    maps_per_pg = (fmt.pg - fmt.row_start) // (umap_row + 2)
    n_maps = 1 + 2 * len(tables)
    n_umap_pgs = -(-n_maps // maps_per_pg)
    umap_pgs = [1] + [3 + len(user_tables) + k for k in range(n_umap_pgs - 1)]
    next_pg = 3 + len(user_tables) + (n_umap_pgs - 1)
    pages = {0: header_page(fmt)}
    maps = [None]                                  # slot 0 = global map, filled in last
    table_pages = []
    for t, tp in zip(tables, tdef_pgs):
        rows = [pack_row(fmt, t, r) for r in t.rows]
        dps = data_pages(fmt, tp, rows)
        nums = list(range(next_pg, next_pg + len(dps))); next_pg += len(dps)
        for n, d in zip(nums, dps): pages[n] = d
        table_pages.append(nums)
        mi = len(maps); maps += [None, inline_map(fmt, [])]
        ptr = lambda k: (umap_pgs[k // maps_per_pg] << 8) | (k % maps_per_pg)
        auto = max([r[i] for i, c in enumerate(t.columns) if c.autonum for r in t.rows] or [0])
        pages[tp] = tdef_page(fmt, t, len(t.rows), ptr(mi), ptr(mi + 1), auto)

    def place(page):
        nonlocal next_pg
        pages[next_pg] = page
        next_pg += 1
        return next_pg - 1
    for k, nums in enumerate(table_pages):
        maps[1 + 2 * k] = usage_map(fmt, nums, place)
    # global map: every page in use, the bitmap pages of its own included
    own = 0
    if next_pg > fmt.umap_len * 8:
        while own != -(-(next_pg + own) // bitmap_bits(fmt)):
            own = -(-(next_pg + own) // bitmap_bits(fmt))
    maps[0] = usage_map(fmt, range(next_pg + own), place)
    for k, up in enumerate(umap_pgs):
        chunk = maps[k * maps_per_pg:(k + 1) * maps_per_pg]
        pages[up] = data_pages(fmt, 0, chunk)[0]
    with open(path, 'wb') as f:
        for n in range(next_pg):
            f.write(pages[n])


# ---------------------------------------------------------------- tables from JSON
def read_value(column, v):
    if v is None:
        return None
    if column.typ == 'datetime':
        return datetime.datetime.fromisoformat(v)
    return v


def tables_from_json(document):
    tables = []
    for t in document['tables']:
        cols = [Column(c['name'], c['type'], c.get('length', 0), c.get('autonum', False))
                for c in t['columns']]
        rows = [[read_value(c, v) for c, v in zip(cols, r)] for r in t['rows']]
        tables.append(Table(t['name'], cols, rows))
    return tables


if __name__ == '__main__':
    import sys
    with open(sys.argv[3], encoding='utf-8') as f:
        write_mdb(sys.argv[1], int(sys.argv[2]), tables_from_json(json.load(f)))
