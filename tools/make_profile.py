#!/usr/bin/env python3
"""Writes the built-in model profile emulator/models/tarvel-f.json.

The profile is data; this script only saves typing its long tables out by hand. Run it again
after changing the tables below, and commit both."""
import json, os

def ints(n, name='Поле %d', default=0, size=1, lo=0, hi=None):
    return [{'name': name % (i + 1), 'type': 'int', 'size': size, 'min': lo,
             **({'max': hi} if hi is not None else {}), 'default': default} for i in range(n)]

def i(name, default=0, size=1, lo=0, hi=None, rows=None):
    f = {'name': name, 'type': 'int', 'size': size, 'min': lo, 'default': default}
    if hi is not None: f['max'] = hi
    if rows is not None: f['rowDefaults'] = rows
    return f

def s(name, size=64, default='', rows=None, form=None):
    f = {'name': name, 'type': 'string', 'size': size, 'default': default}
    if rows is not None: f['rowDefaults'] = rows
    if form is not None: f['format'] = form
    return f

def ipv4(name):
    """A dotted IPv4 address as text; the register refuses anything else but an empty text."""
    return s(name, 15, form='ipv4')

def fill(fields, upto):
    """Completes a field list up to `upto` fields with generic byte fields."""
    out = list(fields)
    while len(out) < upto:
        out.append(i('Резерв %d' % (len(out) + 1)))
    return out

def numbered(n, named):
    """n fields where `named` maps a 1-based field number to its definition."""
    return [named.get(k, i('Резерв %d' % k)) for k in range(1, n + 1)]

operator_names = ['Кассир %d' % r for r in range(1, 29)] + ['Администратор', 'Системный администратор']

tables = [
    ('Тип и режим кассы', 1, numbered(30, {
        1: i('Номер в зале', 1, 1, 1, 99), 2: i('Автоматическое обнуление денежной наличности', 0, 1, 0, 1),
        3: i('Работа с денежным ящиком', 1, 1, 0, 1), 4: i('Отрезка чека', 1, 1, 0, 2),
        5: i('Печать рекламного текста', 0, 1, 0, 1), 6: i('Ширина ленты', 0, 1, 0, 1),
        16: i('Формат печати чека', 1, 1, 0, 3), 29: i('Шаблон печати', 4, 1, 0, 9)})),
    ('Пароли кассиров и администраторов', 30, [
        i('Пароль', 0, 4, 0, 99999999, rows=list(range(1, 31))),
        s('Имя', 64, rows=operator_names),
        s('ИНН кассира', 12)]),
    ('Таблица перевода времени', 1, numbered(3, {1: i('Летнее время', 0, 1, 0, 1)})),
    ('Текст в чеке', 14, [s('Строка', 48, rows=['', '', '', '', 'СПАСИБО ЗА ПОКУПКУ!', '', '', '', '', '', 'ООО "ТАРВЕЛ"', 'г. Москва', '', ''])]),
    ('Наименования типов оплаты', 16, [s('Наименование', 40, rows=['НАЛИЧНЫМИ', 'ЭЛЕКТРОННЫМИ', 'ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА', 'ПОСЛЕДУЮЩАЯ ОПЛАТА', 'ИНАЯ ФОРМА ОПЛАТЫ'] + ['ТИП %d' % r for r in range(6, 17)])]),
    ('Налоговые ставки и наименования', 6, [
        i('Ставка', 0, 2, 0, 9999, rows=[2200, 1000, 0, 0, 500, 700]),
        s('Наименование', 64, rows=['НДС 22%', 'НДС 10%', 'НДС 0%', 'БЕЗ НДС', 'НДС 5%', 'НДС 7%'])]),
    ('Наименования отделов', 16, [s('Наименование', 64, rows=['ОТДЕЛ %d' % r for r in range(1, 17)])]),
    ('Настройка шрифтов', 1, [i('Элемент %d' % k, 2 if k == 18 else 5 if k == 24 else 1, 1, 0, 9) for k in range(1, 25)]),
    ('Таблица настройки периферийных устройств', 1, numbered(8, {1: i('Скорость порта 1', 6, 1, 0, 9), 2: i('Таймаут порта 1', 100, 2)})),
    ('Сервисные настройки', 1, numbered(32, {
        4: i('Версия ФФД (для моделей с общей таблицей)', 2, 1, 0, 4), 7: i('Узкая лента', 0, 1, 0, 1),
        10: i('Таймаут ФН, с', 30, 1, 1, 120), 11: i('Чувствительность датчика ленты', 130, 1, 0, 255),
        14: i('Обход ошибки ФН', 0, 1, 0, 1), 15: i('Журналирование', 0, 1, 0, 3),
        29: i('Версия ФФД', 0, 1, 0, 4), 32: i('Регистрация разрешена', 0, 1, 0, 1)})),
    ('Параметры обмена', 1, numbered(8, {1: i('Скорость обмена', 6, 1, 0, 9), 2: i('Таймаут', 150, 2, 0, 65535)})),
    ('Параметры электронного журнала', 1, numbered(4, {})),
    ('Параметры регистрации', 1, numbered(22, {21: i('Дополнительные режимы работы', 0, 1), 22: i('Коды причин изменения', 0, 4, -2147483648, 2147483647)})),
    ('Карта памяти', 1, numbered(4, {1: i('Наличие карты', 0, 1, 0, 1)})),
    ('Параметры Bluetooth', 1, numbered(4, {})),
    ('Сетевые адреса', 1, numbered(24, {
        1: i('Статический IP', 0, 1, 0, 1), 2: i('Состояние DHCP', 10, 1),
        3: i('IP 1', 192), 4: i('IP 2', 168), 5: i('IP 3', 137), 6: i('IP 4', 111),
        7: i('Шлюз 1', 192), 8: i('Шлюз 2', 168), 9: i('Шлюз 3', 137), 10: i('Шлюз 4', 1),
        11: i('Маска 1', 255), 12: i('Маска 2', 255), 13: i('Маска 3', 255), 14: i('Маска 4', 0),
        15: i('DNS 1', 8), 16: i('DNS 2', 8), 17: i('DNS 3', 8), 18: i('DNS 4', 8),
        19: i('Клиент SOCKS5', 0, 1, 0, 1), 20: i('SOCKS5 IP 1'), 21: i('SOCKS5 IP 2'),
        22: i('SOCKS5 IP 3'), 23: i('SOCKS5 IP 4'), 24: i('SOCKS5 порт', 1080, 2, 0, 65535)})),
    ('Региональные настройки', 1, numbered(70, {
        3: i('Признак ФФД', 0, 1, 0, 2), 12: i('Маска печати реквизитов', 0, 4, 0, 524287),
        17: i('Версия ФФД', 2, 1, 0, 4), 18: i('Форма печати', 0, 1, 0, 6),
        28: i('Минимизация электронной формы', 0, 2, 0, 8191), 56: i('Форма печати ФФД 1.2', 0, 1, 0, 6),
        66: i('Часовая зона', 2, 1, 1, 11)})),
    ('Фискальный накопитель', 1, numbered(22, {
        1: s('Заводской номер ККТ', 20), 2: s('ИНН', 12), 3: s('РНМ', 20), 4: s('Номер ФН', 16),
        5: i('Система налогообложения', 0, 1), 6: i('Режим работы', 0, 1),
        7: s('Пользователь', 256), 8: s('Кассир', 64), 9: s('Адрес расчетов', 256),
        10: s('Наименование ОФД', 256), 11: s('Адрес сайта ОФД', 64), 12: s('ИНН ОФД', 12),
        13: s('Адрес сайта ФНС', 64, 'www.nalog.gov.ru'), 14: s('Место расчетов', 256),
        15: s('Адрес электронной почты отправителя', 64), 16: i('Признак агента', 0, 1),
        21: i('Дополнительные режимы работы', 0, 1), 22: i('Коды причин изменения', 0, 4, -2147483648, 2147483647)})),
    ('Параметры ОФД', 1, numbered(8, {
        1: s('Сервер ОФД', 64), 2: i('Порт ОФД', 0, 2, 0, 65535), 3: i('Таймаут чтения ответа, с', 30, 2),
        5: s('Сервер ОИСМ', 64), 6: i('Порт ОИСМ', 0, 2, 0, 65535)})),
    ('Статус обмена с ОФД', 1, numbered(17, dict(
        [(6, i('Ошибка есть', 0, 1)), (7, i('Код ошибки ОФД', 0, 1))] +
        [(k, s('Строка журнала %d' % (k - 7), 48)) for k in range(8, 18)]))),
    ('Сетевые интерфейсы', 1, numbered(9, {
        3: i('Обмен через сеть', 0, 1, 0, 1), 4: i('TCP порт ККТ', 7778, 2, 1, 65535),
        6: i('WiFi', 0, 1, 0, 1), 7: s('SSID', 32), 8: s('Пароль WiFi', 64), 9: i('RNDIS', 0, 1, 0, 1)})),
    ('Параметры WiFi', 1, [i('Статический IP', 0, 1, 0, 1), ipv4('IP адрес'), ipv4('Маска'), ipv4('Шлюз'), ipv4('DNS')]),
    ('Параметры подключения', 1, numbered(4, {})),
    ('Автомат', 1, [s('Номер автомата', 20)]),
]

params = [
    (1, 'CapJrnSensor', False), (2, 'CapJrnOpticalSensor', False), (3, 'CapJrnLeverSensor', False),
    (4, 'CapRecSensor', True), (5, 'CapRecOpticalSensor', True), (6, 'CapRecLeverSensor', True),
    (7, 'CapSlpDocumentHiSensor', False), (8, 'CapSlpDocumentLoSensor', False), (9, 'CapCoverSensor', True),
    (10, 'CapEKLZOverflowSensor', False), (11, 'CapTaxCalc', True), (12, 'TaxCalcField', 1),
    (13, 'CapCashDrawerAsPresenter', False), (14, 'CapCashDrawerSensor', True), (15, 'CapPrsPaperInSensor', False),
    (16, 'CapPrsPaperOutSensor', False), (17, 'CapPresenter', False), (18, 'CapPresenterCommands', False),
    (19, 'CapBillAcceptor', False), (20, 'CapSlip', False), (21, 'CapNonfiscalDocument', True),
    (22, 'CapJournal', False), (23, 'CapTaxKeyboard', False), (24, 'Font1Width', 48), (25, 'Font2Width', 24),
    (26, 'SwapLineBytes', False), (27, 'FirstDrawLine', 1), (28, 'CapCashCore', False), (29, 'InnDigitCount', 12),
    (30, 'RnmDigitCount', 16), (31, 'StornoMode', 0), (32, 'ModelID', 14), (33, 'CapDisablePrint', True),
    (34, 'CapEJournal', False), (35, 'CapCutterPresent', True), (36, 'DefaultTaxPassword', 0),
    (37, 'DefaultSysPassword', 30), (38, 'LongRnmDigitCount', 20), (39, 'LongSerialDigitCount', 20),
    (40, 'CapTaxPasswordLock', False), (41, 'CapInnLeadingZeros', True), (42, 'CapRnmLeadingZeros', True),
    (43, 'CapFiscalPrinter', True), (44, 'CapAltProtocol', False), (45, 'CapWrapNonFiscalString', True),
    (46, 'CapWrapWithFontNonFiscapString', True), (47, 'CapWrapFiscalString', True),
    (48, 'CapWrapWithFontFiscalString', True),
    (49, 'CapChiefCashier', False), (50, 'CapLastPrintResult', True), (51, 'CapLoadBlockGraphics', True),
    (52, 'CapErrorDescription', True), (53, 'MaxCmdLength', 250), (54, 'CapPrintFlagsGraphics', True),
    (55, 'MaxLineWidth', 0), (56, 'CapWideLoadLineData', True), (57, 'CapSKNO', False), (58, 'CapFontMetrics', True),
    (71, 'CapFN', True), (72, 'FSTableNumber', 18), (73, 'OFDTableNumber', 19), (75, 'AutomatTableNumber', 24),
]

# The printer's fonts on 576-dot paper: characters per line = printWidth div charWidth.
# Fonts 1 and 2 agree with model parameters 24 and 25 (Font1Width, Font2Width).
fonts = [
    (1, 12, 24), (2, 24, 45), (3, 9, 17), (4, 16, 24), (5, 12, 20), (6, 18, 24), (7, 8, 16),
]
print_width = 576

# How long the printer takes: per printed line (status reports printing meanwhile) and for one
# pass of the test run, in milliseconds.
printer = {'lineTimeMs': 2, 'testPassMs': 3000}

# The network link: how long a restart takes until the register answers on its new address.
network = {'restartMs': 2000}
# Service: how long a restart keeps the register silent, in milliseconds.
service = {'restartMs': 1500}

profile = {
    'name': 'tarvel-f',
    'identity': {
        'model': 14, 'description': 'ТАРВЕЛ-Ф', 'serialNumber': '0000000000014027',
        'firmwareVersion': 'C.4', 'firmwareBuild': 25812, 'firmwareDate': '2024-03-18',
        'fmVersion': 'C.4', 'fmBuild': 25812, 'fmDate': '2024-03-18',
        'protocolMajor': 1, 'protocolMinor': 13, 'typeMajor': 0, 'typeMinor': 0,
        'codePage': 2, 'codePageText': 'Русский', 'loaderVersion': 'L.1.07 (сборка 118)',
    },
    'modelParams': [{'number': n, 'name': nm, 'value': v} for n, nm, v in params],
    'fonts': [{'number': n, 'charWidth': w, 'charHeight': h, 'printWidth': print_width} for n, w, h in fonts],
    'printer': printer,
    'network': network,
    'service': service,
    'tables': [{'number': k + 1, 'name': nm, 'rows': rows, 'fields': fields}
               for k, (nm, rows, fields) in enumerate(tables)],
}
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, '..', 'emulator', 'models', 'tarvel-f.json'), 'w', encoding='utf-8') as f:
    json.dump(profile, f, ensure_ascii=False, indent=1)
print('tables', len(tables), 'params', len(params))
