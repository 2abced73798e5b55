#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/.

The targets read their input through libFuzzer's FuzzedDataProvider: texts from the front
(a backslash followed by anything but a backslash ends one), numbers from the back. Seed lays
the values out the same way, in the order the target asks for them, so every seed starts the
fuzzer from a meaningful case: `python3 fuzz/seeds.py` after changing what a target reads."""
import math
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.front = b""
        self.back = []  # integer chunks, in the order the target consumes them

    def text(self, s):
        b = s.encode("latin-1") if isinstance(s, str) else s
        self.front += b.replace(b"\\", b"\\\\") + b"\\;"
        return self

    def last_text(self, s):  # the last text read runs to the end of the front part
        b = s.encode("latin-1") if isinstance(s, str) else s
        self.front += b.replace(b"\\", b"\\\\")
        return self

    def raw(self, b):
        self.front += b
        return self

    def number(self, v):  # 8 raw bytes of a double (Fuzz::numero)
        return self.raw(struct.pack("<d", v))

    def ranged(self, value, lo, hi):
        span = hi - lo
        n = 0
        while n < 8 and (span >> (8 * n)) > 0:
            n += 1
        self.back.append((value - lo).to_bytes(max(n, 0), "big") if n else b"")
        return self

    def boolean(self, b):
        return self.ranged(1 if b else 0, 0, 255)

    def integer(self, v, nbytes):
        self.back.append((v % (1 << (8 * nbytes))).to_bytes(nbytes, "big"))
        return self

    def bytes(self):
        tail = b"".join(chunk[::-1] for chunk in reversed(self.back))
        return self.front + tail


def write(target, name, seed):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(seed.bytes())


def codigo_lido(name, codigo, atalho=113, seq=7.0, siglas=None, q14=None, qsisbov=None, respostas=0):
    s = Seed()
    s.boolean(siglas is not None)
    if siglas:
        for t in siglas:
            s.text(t)
    s.boolean(atalho == 113)
    if atalho != 113:
        s.ranged(atalho, -1, 124)
    s.ranged(q14 if q14 is not None else 0, -1, 3)
    s.ranged(qsisbov if qsisbov is not None else 0, -1, 3)
    s.text("123456789012345").text("998877665544332").text("112233445566778")
    s.ranged(respostas, 0, 255)
    s.number(seq)
    s.text(codigo)
    s.last_text("B-55")
    write("fuzz_codigo_lido", name, s)


codigo_lido("marker_sb", "SB 123456")
codigo_lido("marker_lot_defined", "NAO-RASTR", siglas=("NAO", "SEMB", "SEMB-EX"))
codigo_lido("short_number_ambiguous", "123456", q14=2, respostas=1)
codigo_lido("short_number_by_lot", "654321", qsisbov=2, respostas=2 | 4 | 8)
codigo_lido("sixteen_with_zero", "0105500012345678")
codigo_lido("sex_command_other_number", "S3", atalho=116)
codigo_lido("manual_motive", "DM  ABC ", atalho=119)
codigo_lido("tag_by_command", "BC105500012345678")
codigo_lido("confirm", "900000", seq=12345.0)
codigo_lido("keyboard_reader", "X105500012345678\r")
codigo_lido("rfid_packet", "0000000E20000123456789012345678901234567")
codigo_lido("sequence_not_a_number", "F12", seq=math.nan)
codigo_lido("sequence_beyond_64_bits", "F5", seq=1e19)


def pacote(name, inicio, fim, maximo, passos):
    s = Seed().text(inicio).text(fim).ranged(maximo, 1, 64)
    for kind, data in passos:
        s.ranged({"pause": 0, "handler": 1, "read": 2}[kind], 0, 3)
        if kind != "pause":
            s.text(data)
    write("fuzz_pacote_serial", name, s)


pacote("stx_etx_split", "\x02", "\x03", 32, [("read", "\x0212"), ("read", "3\x03\x0245"), ("read", "6\x03")])
pacote("oversized_with_stop_in_one_read", "\x02", "\x03", 8, [("read", "\x02123456789\x03\x0212\x03")])
pacote("cr_stop_without_start", "", "\r", 8, [("read", "0123456789\r99\r")])
pacote("quiet_line_ends_code", "", "", 16, [("read", "1234"), ("pause", ""), ("read", "56"), ("pause", "")])
pacote("start_only", "#", "", 8, [("read", "junk#12#3"), ("pause", "")])
pacote("bytes_during_handler", "<<", ">>", 16, [("handler", "<<CD>>"), ("read", "x<<AB>><<E")])


def retorno(name, status, corpo, tipo=None, linha="HTTP/1.1 200 OK", segredo="s3nh4-Ecotrace"):
    s = Seed().ranged(status, 100, 599).boolean(tipo is None)
    if tipo is not None:
        s.text(tipo)
    s.text(linha).text(segredo).text(corpo.encode("utf-8")).ranged(120, 0, 300)
    write("fuzz_retorno_servico", name, s)


retorno("login_token", 200, '{"token":"eyJhbGciOi.abc","success":true}', segredo="eyJhbGciOi.abc")
retorno("refused_error_member", 401, '{"error":"Usuário ou senha inválidos"}', linha="HTTP/1.1 401 Unauthorized")
retorno("refused_message_member", 500, '{"message":"falhou","code":17}', linha="HTTP/1.1 500 Error")
retorno("success_false", 200, '{"msg":"Lote não encontrado","success":false}')
retorno("proxy_page", 200, "<html><body>Gateway</body></html>", tipo="text/html; charset=iso-8859-1")
retorno("empty_error_body", 502, "", linha="HTTP/1.1 502 Bad Gateway")
retorno("escaped_text", 200, '{"msg":"S\\u00e3o Paulo \\ud83d\\ude00 s3nh4\\u002dEcotrace","success":"true"}')


def zpl(name, sql, colunas, modelo, campo_tipo="V"):
    s = Seed().text(sql).ranged(len(colunas), 0, 4)
    for nome, (kind, valor), tipo in colunas:
        s.text(nome)
        s.ranged(kind, 0, 6)
        if kind == 1:
            s.number(valor)
        elif kind in (2, 3):
            s.integer(valor, 8)
        elif kind == 4:
            s.integer(valor, 4)
        elif kind == 5:
            s.boolean(valor)
        elif kind == 6:
            s.text(valor.encode("utf-8"))
        s.ranged(tipo, 0, 7)
    s.text(modelo.encode("utf-8")).number(13.5)
    s.boolean(campo_tipo == "V")
    if campo_tipo != "V":
        s.text(campo_tipo)
    s.text("0000").ranged(2, 0, 6).integer(8, 8).text("SEQUENCIA".encode()).text("CAMPO_1")
    s.ranged(0, 0, 3).ranged(3, 0, 50)
    write("fuzz_etiqueta_zpl", name, s)


zpl("station_label",
    "SELECT * FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE /* :x */ -- :y",
    [("SEQUENCIA", (1, 7.0), 4), ("DATA", (3, 1714867200000), 5), ("NOME", (6, "São Paulo"), 1)],
    "^XA^FO20,20^FD<<SEQUENCIA>>^FS^FO20,60^FD<<UNICODE NOME>>^FS^FD<<data>>^FS^XZ")
zpl("literals_and_quoted_names", "SELECT ':A', \"B:C\", :D, :d, ::E FROM DUAL WHERE X = :F_1$#",
    [("A", (0, None), 2), ("B", (5, True), 7)], "<<A>><<B>><<UNICODE A>>", campo_tipo="C")
zpl("unicode_hex_value", "SELECT :P FROM DUAL", [("H", (6, "4100E3000000"), 1)], "^FD<<UNICODE H>>^FS")


def hexgrf(name, hexa, latin, texto, pacotes, ligados):
    s = Seed().text(hexa).text(latin).text(texto.encode("utf-8")).ranged(len(pacotes), 0, 6)
    for p in pacotes:
        s.ranged(p, 0, 5)
    s.ranged(len(ligados), 0, 6)
    for l in ligados:
        s.boolean(isinstance(l, int))
        if isinstance(l, int):
            s.ranged(l, 0, 5)
        else:
            s.text(l)
    write("fuzz_hex_grf", name, s)


hexgrf("unicode_and_escapes", "4100E30020003100", "Açaí", "S\\u00e3o Paulo \\u0041", [1, 2, 3], [1, 3])
hexgrf("odd_and_bad_hex", "4100E", "\xff\x00", "\\u12\\uZZ99 \x01 ção \x7f", [5, 5], ["5", 2])
hexgrf("printer_text", "", "", "\t ^XA^FDPreço € 10^FS^XZ \r\n", [], [0])
