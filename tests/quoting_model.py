"""An independent model of how every program shows text from outside, on Python's own strict
UTF-8 decoder: well-formed UTF-8 as it is; each byte of a control (C0, DEL and the C1
controls U+0080 to U+009F) and each byte of no well-formed character (Python refuses
overlong forms, surrogates and code points beyond U+10FFFF) as \\xHH."""


def character(data, at):
    """The well-formed UTF-8 character that begins at data[at], or None."""
    for length in (1, 2, 3, 4):
        try:
            text = data[at:at + length].decode("utf-8")
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            return text
    return None


def quote(data):
    """data, bytes, as a message shows it, in bytes."""
    out = bytearray()
    at = 0
    while at < len(data):
        c = character(data, at)
        length = len(c.encode()) if c else 1
        if c is None or ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f:
            for byte in data[at:at + length]:
                out += b"\\x%02x" % byte
        else:
            out += data[at:at + length]
        at += length
    return bytes(out)
