#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses (corpus/<harness>/seed-*) from the driver's
property and method tables: well-formed request and answer frames of a spread of methods, and a
few broken ones; plus texts for the text parsers. Inputs kept under other names (the ones that
once broke a parser) are left alone. Run again when the wire format or the tables change."""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))


def read_tables():
    props = {}
    for m in re.finditer(r'^ZPROP\((\w+), (\w+),', open(os.path.join(ROOT, 'driver/catalogue/properties.inc')).read(), re.M):
        props[m.group(1)] = m.group(2)
    methods = []
    text = open(os.path.join(ROOT, 'driver/catalogue/methods.inc')).read()
    for m in re.finditer(r'^ZMETHOD\((\w+), (\w+), (\w+), "([^"]*)", "([^"]*)"\)', text, re.M):
        methods.append((m.group(1), m.group(2), int(m.group(3), 0), m.group(4).split(), m.group(5).split()))
    return props, methods


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def frame(body):
    head = struct.pack('<H', len(body)) + body
    return b'\x02' + head + struct.pack('<H', crc16(head))


def text(s):
    b = s.encode('cp1251')
    return struct.pack('<H', len(b)) + b


SAMPLES = {
    'Int': struct.pack('<i', 1),
    'Str': text('Тест 1'),
    'Bool': b'\x01',
    'Double': struct.pack('<d', 1.5),
    'DateTime': struct.pack('<d', 46000.5),
    'Currency': struct.pack('<q', 12340000),
    'Variant': b'\x00' + struct.pack('<i', 7),
}


def values(props, names):
    return b''.join(SAMPLES[props[n]] for n in names)


def write(harness, name, data):
    folder = os.path.join(HERE, 'corpus', harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)


def main():
    props, methods = read_tables()
    device = [(i, m) for i, m in enumerate(methods) if m[1] == 'Device']
    # A spread of methods that together carry every value type, in and out.
    chosen, seen = [], set()
    for k, (i, m) in enumerate(device):
        types = {props[n] for n in m[3] + m[4]}
        if not types <= seen or k % 12 == 0:
            chosen.append((i, m))
            seen |= types
    for i, (name, _, code, ins, outs) in chosen:
        request = struct.pack('<H', code) + values(props, ins)
        answer = struct.pack('<HB', code, 0) + values(props, outs)
        write('frame_register', name, frame(request))
        write('frame_driver', name, bytes([i % 256]) + frame(answer))
        write('frame_driver', name + '-error', bytes([i % 256]) + frame(struct.pack('<HB', code, 0x73)))
    first = chosen[0]
    good = frame(struct.pack('<H', first[1][2]) + values(props, first[1][3]))
    broken = bytearray(good)
    broken[-1] ^= 0xFF
    for harness, prefix in (('frame_register', b''), ('frame_driver', bytes([first[0]]))):
        write(harness, 'empty', prefix)
        write(harness, 'stx-only', prefix + b'\x02')
        write(harness, 'bad-crc-then-good', prefix + bytes(broken) + good)
        write(harness, 'noise-then-good', prefix + b'\x00\xff\x10' + good + good)
        write(harness, 'long-length-no-body', prefix + b'\x02\xff\xff')
    write('frame_driver', 'unknown-command', bytes([first[0]]) + frame(struct.pack('<HB', 0xFFFF, 1)))
    write('frame_register', 'unknown-command', frame(struct.pack('<H', 0xFFFE)))
    write('frame_register', 'short-text', frame(struct.pack('<H', first[1][2]) + b'\x10\x00ab'))

    texts = {
        'hex_to_str': ['01 A2 FF', '01A2FF', '1 A2 F', '0G 01', '01 0G', '', '   ', 'ff\tfe 7', 'ABCDEF0123456789'],
        'get_summ': ['1 234,567', '10995116277', '10995116278', '-10995116277', '0.125', '-0.125', '1e3',
                     'inf', 'nan', '0x10', '1,2,3', ' ', '.5', '5.', '1e-400', '1e309', '12,3456789'],
        'strict_numbers': ['007', '-0', '$FFFFFFFF', '0x7fffffffffffffff', '-9223372036854775808', ' 12', '12 ',
                           '+5', 'x1F', '65535', '65536', '1.5e308', '1e309', '1e-400', '3,14', '-.5e-3', ''],
        'announcement': ['SN=0012345678;IP=192.168.1.5; port=7778', 'SN=1;IP=10.0.0.1;Xport=1',
                         'SN:AB;IP:127.0.0.1;;port:65535', 'SN=1;IP=1; port=0', 'SN=1;IP=1; port=65536',
                         'IP=1; port=5', 'SN' + '9' * 100 + ';IP=1; port=5', 'SN=\x01\x02;IP=\x7f; port=80'],
    }
    for harness, items in texts.items():
        for n, t in enumerate(items):
            write(harness, '%02d' % n, t.encode('utf-8'))
    write('announcement', 'cp1251', 'SN=Касса 1;IP=192.168.0.2; port=7778'.encode('cp1251'))
    write('announcement', 'oversized', b'SN=1;IP=1; port=5' + b' ' * 1100)

    # Product codes: every kind the parser tells apart, and the broken forms.
    gs = '\x1d'
    gs1 = {
        'marking-91-92': '0104600000000001215abcde' + gs + '91EE10' + gs + '92' + 'S' * 44,
        'marking-92-88': '0104600000000001215abcde' + gs + '91EE10' + gs + '92' + 'S' * 88,
        'check-code-93': '0104600000000001215abcde' + gs + '93abcd',
        'expiry-price': '010460000000000117250101' + '8005123' + gs + '2112345' + gs + '93abcd',
        'sscc': '00123456789012345678' + '2112',
        'three-four-digit-ais': '2401234' + gs + '7003123' + gs + '0104600000000001',
        'ean8': '46000001',
        'ean13': '4600000000001',
        'itf14': '04600000000001',
        'short-29': '04600000000001ABCDEFGHIJKLMNO',
        'fur': 'AB-123456-CDEFGHIJKL',
        'fur-bad': 'AB1123456-CDEFGHIJKL',
        'empty-serial': '0104600000000001' + '10ABC' + gs + '21' + gs,
        'gs-after-fixed': '0104600000000001' + gs + '21ABC',
        'ai-12': '12345678901234567890123',
        'gtin-cut-short': '010460000000',
        'serial-at-max': '21' + 'S' * 20 + gs + '0104600000000001',
    }
    for name, code in gs1.items():
        write('gs1', name, code.encode('latin-1'))


if __name__ == '__main__':
    sys.exit(main())
