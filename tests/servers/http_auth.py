"""The authentication checks of the scripted HTTP test server (http_test_server.py).

A scenario's query option auth= puts one of them in front of its answer; a request that does
not pass is answered 401 with the scheme's challenge instead, and the scenario never sees it:
  auth=bearer   tokens=A,B,...  accepts "Authorization: Bearer A" for uses=N requests (default
                1), then answers A with 401 and error="invalid_token", as an expired token is,
                and accepts B for the next N, and so on; the last token never expires
  auth=ntlm     user=U password=P domain=D  the NTLM handshake (NTLMv2 responses only),
                connection-bound: once a connection has authenticated, its later requests pass
                without credentials, and a new connection starts again; U@D with an empty
                domain is accepted for the same user
  auth=basic    user=U password=P
  offer=Negotiate,NTLM,Basic,Bearer  the schemes the 401 offers (default: the one checked), in
                that order, so that a client's choice among challenges can be tested
  secrets=FILE  more of these options, one name=value a line, read from FILE: passwords and
                tokens stay out of the request line, which clients log
Python standard library only; MD4, which NTLM needs and OpenSSL 3 no longer offers by default,
is written out here.
"""

import base64
import hmac
import os
import struct
import threading

_LOCK = threading.Lock()
# Bearer scenarios: how many requests each token of a token list has served.
_BEARER_USES = {}

NTLMSSP = b"NTLMSSP\0"
NEGOTIATE_UNICODE = 0x00000001
NEGOTIATE_NTLM = 0x00000200
NEGOTIATE_EXTENDED_SESSION_SECURITY = 0x00080000
NEGOTIATE_TARGET_INFO = 0x00800000
REQUEST_TARGET = 0x00000004


def _md4(data):
    """MD4 (RFC 1320)."""
    def f(x, y, z): return (x & y) | (~x & z)
    def g(x, y, z): return (x & y) | (x & z) | (y & z)
    def h(x, y, z): return x ^ y ^ z
    def rotl(v, s): return ((v << s) | (v >> (32 - s))) & 0xFFFFFFFF
    length = len(data) * 8
    data += b"\x80" + b"\0" * ((55 - len(data)) % 64) + struct.pack("<Q", length)
    a, b, c, d = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    for offset in range(0, len(data), 64):
        x = struct.unpack("<16I", data[offset:offset + 64])
        aa, bb, cc, dd = a, b, c, d
        for i in range(16):
            k, s = i, (3, 7, 11, 19)[i % 4]
            if i % 4 == 0: a = rotl((a + f(b, c, d) + x[k]) & 0xFFFFFFFF, s)
            elif i % 4 == 1: d = rotl((d + f(a, b, c) + x[k]) & 0xFFFFFFFF, s)
            elif i % 4 == 2: c = rotl((c + f(d, a, b) + x[k]) & 0xFFFFFFFF, s)
            else: b = rotl((b + f(c, d, a) + x[k]) & 0xFFFFFFFF, s)
        for i in range(16):
            k, s = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            if i % 4 == 0: a = rotl((a + g(b, c, d) + x[k] + 0x5A827999) & 0xFFFFFFFF, s)
            elif i % 4 == 1: d = rotl((d + g(a, b, c) + x[k] + 0x5A827999) & 0xFFFFFFFF, s)
            elif i % 4 == 2: c = rotl((c + g(d, a, b) + x[k] + 0x5A827999) & 0xFFFFFFFF, s)
            else: b = rotl((b + g(c, d, a) + x[k] + 0x5A827999) & 0xFFFFFFFF, s)
        for i in range(16):
            k, s = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i], (3, 9, 11, 15)[i % 4]
            if i % 4 == 0: a = rotl((a + h(b, c, d) + x[k] + 0x6ED9EBA1) & 0xFFFFFFFF, s)
            elif i % 4 == 1: d = rotl((d + h(a, b, c) + x[k] + 0x6ED9EBA1) & 0xFFFFFFFF, s)
            elif i % 4 == 2: c = rotl((c + h(d, a, b) + x[k] + 0x6ED9EBA1) & 0xFFFFFFFF, s)
            else: b = rotl((b + h(c, d, a) + x[k] + 0x6ED9EBA1) & 0xFFFFFFFF, s)
        a, b, c, d = (a + aa) & 0xFFFFFFFF, (b + bb) & 0xFFFFFFFF, (c + cc) & 0xFFFFFFFF, (d + dd) & 0xFFFFFFFF
    return struct.pack("<4I", a, b, c, d)


def _field(message, offset):
    length, _, start = struct.unpack_from("<HHI", message, offset)
    if start + length > len(message):
        raise ValueError("an NTLM field lies outside its message")
    return message[start:start + length]


def _challenge_message(challenge):
    """An NTLM CHALLENGE (type 2) with target information, so that clients answer with NTLMv2."""
    domain = "QUILLET".encode("utf-16-le")
    info = (struct.pack("<HH", 2, len(domain)) + domain + struct.pack("<HH", 1, len(domain)) + domain +
            struct.pack("<HH", 0, 0))
    # Extended session security is what makes clients answer with NTLMv2.
    flags = (NEGOTIATE_UNICODE | NEGOTIATE_NTLM | NEGOTIATE_TARGET_INFO | REQUEST_TARGET |
             NEGOTIATE_EXTENDED_SESSION_SECURITY)
    payload = 48
    return (NTLMSSP + struct.pack("<I", 2) + struct.pack("<HHI", len(domain), len(domain), payload) +
            struct.pack("<I", flags) + challenge + b"\0" * 8 +
            struct.pack("<HHI", len(info), len(info), payload + len(domain)) + domain + info)


def _verify_authenticate(message, challenge, user, password, domain):
    """True when an NTLM AUTHENTICATE (type 3) message proves the password with NTLMv2."""
    if not message.startswith(NTLMSSP) or struct.unpack_from("<I", message, 8)[0] != 3:
        return False
    response = _field(message, 20)
    flags = struct.unpack_from("<I", message, 60)[0]
    encoding = "utf-16-le" if flags & NEGOTIATE_UNICODE else "latin-1"
    sent_domain = _field(message, 28).decode(encoding)
    sent_user = _field(message, 36).decode(encoding)
    if len(response) <= 24:
        return False  # NTLMv1, which no server should accept any longer
    if sent_user.lower() == ("%s@%s" % (user, domain)).lower() and not sent_domain:
        sent_domain = ""
    elif sent_user.lower() != user.lower() or sent_domain.lower() != domain.lower():
        return False
    key = hmac.new(_md4(password.encode("utf-16-le")), (sent_user.upper() + sent_domain).encode("utf-16-le"),
                   "md5").digest()
    proof, blob = response[:16], response[16:]
    return hmac.compare_digest(hmac.new(key, challenge + blob, "md5").digest(), proof)


def _credentials(handler, scheme):
    """The credentials of the request's Authorization header for that scheme, or None."""
    value = handler.headers.get("Authorization", "")
    name, _, credentials = value.partition(" ")
    return credentials.strip() if name.lower() == scheme.lower() else None


def check(handler, query):
    """None when the request may pass; else the 401's WWW-Authenticate values, in order."""
    if "secrets" in query:
        query = dict(query)
        with open(query["secrets"], encoding="utf-8") as secrets:
            query.update(line.rstrip("\n").split("=", 1) for line in secrets if "=" in line)
    scheme = query["auth"]
    offered = query.get("offer", {"bearer": "Bearer", "ntlm": "NTLM", "basic": "Basic"}[scheme]).split(",")

    def refuse(*own):
        values = []
        for name in offered:
            value = next((v for v in own if v.split(" ")[0] == name), None)
            values.append(value or (name + (' realm="Quillet test"' if name == "Basic" else "")))
        return values

    if scheme == "basic":
        sent = _credentials(handler, "Basic")
        expected = base64.b64encode(("%s:%s" % (query["user"], query["password"])).encode("utf-8")).decode()
        return None if sent is not None and hmac.compare_digest(sent, expected) else refuse()
    if scheme == "bearer":
        tokens = query["tokens"].split(",")
        uses = int(query.get("uses", "1"))
        sent = _credentials(handler, "Bearer")
        with _LOCK:
            key = (handler.path, query["tokens"])
            served = _BEARER_USES.setdefault(key, [0] * len(tokens))
            current = next((i for i, n in enumerate(served) if n < uses or i == len(tokens) - 1), None)
            if sent is not None and current is not None and sent == tokens[current]:
                served[current] += 1
                return None
        if sent is None:
            return refuse()
        return refuse('Bearer error="invalid_token", error_description="The access token expired"')
    if scheme == "ntlm":
        if getattr(handler, "ntlm_authenticated", False):
            return None
        sent = _credentials(handler, "NTLM")
        if sent is None:
            return refuse()
        try:
            message = base64.b64decode(sent)
        except ValueError:
            return refuse()
        if message.startswith(NTLMSSP) and struct.unpack_from("<I", message, 8)[0] == 1:
            handler.ntlm_challenge = os.urandom(8)
            return refuse("NTLM " + base64.b64encode(_challenge_message(handler.ntlm_challenge)).decode())
        challenge = getattr(handler, "ntlm_challenge", None)
        handler.ntlm_challenge = None
        try:
            passed = challenge is not None and _verify_authenticate(message, challenge, query["user"],
                                                                     query["password"], query.get("domain", ""))
        except (ValueError, struct.error, UnicodeDecodeError):
            passed = False
        handler.ntlm_authenticated = passed
        return None if passed else refuse()
    raise KeyError("auth=" + scheme)
