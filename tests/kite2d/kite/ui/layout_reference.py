#!/usr/bin/env python3
"""Reference placement of linear and relative layouts, written from the
placement tables independently of the C++ code.

Input (stdin), one case after another:
    case V|H|R W H
    child NAME AX AY W H ML MT MR MB PX PY KIND RELNAME RELTO
    end
KIND is a gravity (0..6) for V/H, an align (0..21) for R, or "-" for a
child whose current parameter is of the other kind (it is skipped).
RELNAME/RELTO are "." when empty. Output: "NAME X Y" per child, "end"
after each case. Doubles: compare with a small tolerance.
"""
import sys

f = float


def linear_vertical(W, H, children):
    top = H
    for c in children:
        if c["kind"] == "-":
            continue
        g = int(c["kind"])
        ax, ay, w, h = c["ax"], c["ay"], c["w"], c["h"]
        if g == 3:
            x = W - (f(1) - ax) * w
        elif g == 6:
            x = W / f(2) - w * (f(0.5) - ax)
        else:
            x = ax * w
        y = top - (f(1) - ay) * h
        c["x"], c["y"] = f(x + c["ml"]), f(y - c["mt"])
        top = c["y"] - ay * h - c["mb"]


def linear_horizontal(W, H, children):
    left = f(0)
    for c in children:
        if c["kind"] == "-":
            continue
        g = int(c["kind"])
        ax, ay, w, h = c["ax"], c["ay"], c["w"], c["h"]
        x = left + ax * w
        if g == 4:
            y = ay * h
        elif g == 5:
            y = H / f(2) - h * (f(0.5) - ay)
        else:
            y = H - (f(1) - ay) * h
        c["x"], c["y"] = f(x + c["ml"]), f(y - c["mt"])
        left = (c["x"] - ax * w) + w + c["mr"]


def edges(c):
    L = c["x"] - c["ax"] * c["w"]
    B = c["y"] - c["ay"] * c["h"]
    return L, L + c["w"], B + c["h"], B


def relative(W, H, children):
    widgets = [c for c in children]
    for c in widgets:
        c["put"] = False
    for _ in range(len(widgets)):
        for c in widgets:
            if c["kind"] == "-" or c["put"]:
                continue
            a = int(c["kind"])
            ax, ay, w, h = c["ax"], c["ay"], c["w"], c["h"]
            sib = None
            if c["relto"] != ".":
                for s in widgets:
                    if s["kind"] != "-" and s["relname"] == c["relto"]:
                        sib = s
                        break
            X = Y = f(0)
            if 10 <= a <= 21:
                if sib is not None and not sib["put"]:
                    continue
                if sib is not None:
                    L, R, T, B = edges(sib)
                    rw, rh = sib["w"], sib["h"]
                    X, Y = {
                        10: (L + ax * w, T + ay * h),
                        11: (L + rw / f(2) + ax * w - w / f(2), T + ay * h),
                        12: (R - (f(1) - ax) * w, T + ay * h),
                        13: (L - (f(1) - ax) * w, T - (f(1) - ay) * h),
                        14: (L - (f(1) - ax) * w, B + rh / f(2) + ay * h - h / f(2)),
                        15: (L - (f(1) - ax) * w, B + ay * h),
                        16: (R + ax * w, T - (f(1) - ay) * h),
                        17: (R + ax * w, B + rh / f(2) + ay * h - h / f(2)),
                        18: (R + ax * w, B + ay * h),
                        19: (L + ax * w, B - (f(1) - ay) * h),
                        20: (L + rw / f(2) + ax * w - w / f(2), B - (f(1) - ay) * h),
                        21: (R - (f(1) - ax) * w, B - (f(1) - ay) * h),
                    }[a]
            else:
                xs = {"l": ax * w, "c": W / f(2) - (f(0.5) - ax) * w, "r": W - (f(1) - ax) * w}
                ys = {"t": H - (f(1) - ay) * h, "c": H / f(2) - (f(0.5) - ay) * h, "b": ay * h}
                hx, vy = {0: "lt", 1: "lt", 2: "ct", 3: "rt", 4: "lc", 5: "cc", 6: "rc",
                          7: "lb", 8: "cb", 9: "rb"}[a]
                X, Y = xs[hx], ys[vy]
            m = {0: "+l-t", 1: "+l-t", 2: "-t", 3: "-r-t", 4: "+l", 5: "", 6: "-r", 7: "+l+b",
                 8: "+b", 9: "-r+b", 10: "+l+b", 11: "+b", 12: "-r+b", 13: "-r-t", 14: "-r",
                 15: "-r+b", 16: "+l-t", 17: "+l", 18: "+l+b", 19: "+l-t", 20: "-t", 21: "-r-t"}[a]
            for i in range(0, len(m), 2):
                sign, side = m[i], m[i + 1]
                v = {"l": c["ml"], "r": c["mr"], "t": c["mt"], "b": c["mb"]}[side]
                if side in "lr":
                    X = X + v if sign == "+" else X - v
                else:
                    Y = Y + v if sign == "+" else Y - v
            c["x"], c["y"], c["put"] = f(X), f(Y), True


def main():
    kind = None
    children = []
    for line in sys.stdin:
        p = line.split()
        if not p:
            continue
        if p[0] == "case":
            kind, W, H = p[1], f(p[2]), f(p[3])
            children = []
        elif p[0] == "child":
            c = dict(name=p[1], ax=f(p[2]), ay=f(p[3]), w=f(p[4]), h=f(p[5]), ml=f(p[6]), mt=f(p[7]),
                     mr=f(p[8]), mb=f(p[9]), x=f(p[10]), y=f(p[11]), kind=p[12], relname=p[13], relto=p[14])
            children.append(c)
        elif p[0] == "end":
            {"V": linear_vertical, "H": linear_horizontal, "R": relative}[kind](W, H, children)
            for c in children:
                print(c["name"], repr(float(c["x"])), repr(float(c["y"])))
            print("end")


main()
