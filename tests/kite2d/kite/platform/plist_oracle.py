# The property-list oracle for the FileUtils tests: python3's plistlib writes
# the fixtures our reader must understand and reads back what our writer
# produced.
#
#   plist_oracle.py write <fixture> <path>   write a fixture with plistlib
#   plist_oracle.py write-binary <fixture> <path>   the same as a binary plist
#   plist_oracle.py check <fixture> <path>   load <path> with plistlib and
#                                            compare it with the fixture's
#                                            expected value; prints "ok" or
#                                            the first difference
import datetime
import plistlib
import sys

FIXTURES = {
    # What the reader tests expect from plistlib's own output.
    "rich": {
        "text": "h\u00e9llo <&> \u65e5\u672c",
        "spaces": "   ",
        "newline": "a\nb",
        "empty": "",
        "int": 42,
        "negative": -7,
        "big": 2**40 + 5,
        "huge": 2**64 - 1,
        "lowest": -(2**63),
        "half": 0.5,
        "tiny": 5e-324,
        "yes": True,
        "no": False,
        "list": [1, "two", {"k": [3.25]}],
        "date": datetime.datetime(2020, 1, 2, 3, 4, 5),
        "blob": b"\x00\x01",
        "nested": {"inner": {}},
        "emptylist": [],
    },
    "array": [1, "two", [3.5]],
    # What the writer tests produce (see PropertyListTest.cpp).
    "written": {
        "string": "a <b> & c",
        "cr": "a\rb\r\n",
        "spaces": "  ",
        "unicode": "\u65e5\u672c\U0001f600",
        "int": -5,
        "byte": 7,
        "unsigned": 4000000000,
        "float": 0.10000000149011612,
        "double": 0.1,
        "inf": float("inf"),
        "yes": True,
        "no": False,
        "vector": [1, {"deep": [True, "x"]}, []],
        "map": {"": "empty key", "k": {}},
    },
    "written_vector": ["first", 2, 2.5, {"m": False}],
}


def same(a, b, where="top"):
    if type(a) is not type(b):
        return "%s: %r (%s) is not %r (%s)" % (where, a, type(a).__name__, b, type(b).__name__)
    if isinstance(a, dict):
        if sorted(a) != sorted(b):
            return "%s: keys %r are not %r" % (where, sorted(a), sorted(b))
        for k in a:
            d = same(a[k], b[k], where + "[%r]" % k)
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return "%s: %d elements, not %d" % (where, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            d = same(x, y, where + "[%d]" % i)
            if d:
                return d
        return None
    if a != b:
        return "%s: %r is not %r" % (where, a, b)
    return None


def main():
    mode, fixture, path = sys.argv[1:4]
    if mode in ("write", "write-binary"):
        fmt = plistlib.FMT_BINARY if mode == "write-binary" else plistlib.FMT_XML
        with open(path, "wb") as f:
            plistlib.dump(FIXTURES[fixture], f, fmt=fmt, sort_keys=False)
        return 0
    with open(path, "rb") as f:
        loaded = plistlib.load(f)
    difference = same(loaded, FIXTURES[fixture])
    print(difference or "ok")
    return 0


sys.exit(main())
