"""fonttab-edit's changes from the page, against the real fonttab: on the sample font and the
largest font, a random sequence of changes (glyphs set, added, removed, rows given as text,
a height, texts) sent to /api/change, the table kept from the entries that each answer
names as the page keeps it; after each change the table and the diagnostics are what
fonttab writes of the description saved at that point, and a change of one glyph's rows is
answered with that glyph's entry alone. A change that rests on another version is refused
as stale, and so is a save; a body beyond the cap is 413.
Usage: protocol_check.py FONTTAB FONTTAB_EDIT SAMPLE_FONT"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

from editor import Editor, check, report


def fonttab(program, path):
    run = subprocess.run([program, path], capture_output=True)
    return run.stdout.decode(), run.stderr.decode()


class Table:
    """The table as the page keeps it: its first lines, an entry for each code from 1, and its
    close."""

    def __init__(self, answer):
        self.whole(answer)

    def whole(self, answer):
        text, cuts = answer["table"], answer["tableCuts"]
        self.head = text[:cuts[0]]
        self.entries = [text[a:b] for a, b in zip(cuts, cuts[1:])]
        self.close = text[cuts[-1]:]

    def take(self, answer):
        if "table" in answer:
            return self.whole(answer)
        self.entries = (self.entries + [None] * answer["last"])[:answer["last"]]
        for code, text in answer["entries"]:
            self.entries[code - 1] = text

    def text(self):
        return self.head + "".join(self.entries) + self.close


def random_rows(rng, height, text=0.1):
    rows = [rng.randrange(128) for _ in range(height)]
    if rng.random() < text:
        rows[rng.randrange(height)] = rng.choice(["#.#", "#..x..#", "o##.##."])
    return rows


def run(tools, path, seed, steps):
    rng = random.Random(seed)
    compared = [0]
    describable = [c for c in range(1, 128) if c not in (10, 13)]
    with Editor(tools["edit"], path) as editor:
        status, loaded = editor.load()
        check(status == 200, f"{path}: load {status}")
        table, edits = Table(loaded), loaded["edits"]
        font = loaded["font"]
        height = font["height"]
        present = {g["code"] for g in font["glyphs"]}
        texts = False
        faulty = set()
        accepted = loaded["accepted"]
        for step in range(steps):
            change = {"edits": edits, "glyphs": []}
            kind = rng.random()
            if kind < 0.05:
                height = rng.choice([1, 8, 12, 255])
                change.update(height=height, heightLine=str(height))
                change["glyphs"] = [{"code": c, "rows": random_rows(rng, height, 0)} for c in present]
            elif kind < 0.08:
                texts = not texts
                change["texts"] = [{"after": rng.choice(describable), "text": "a line\n"}] * texts
            else:
                # Rows given as text now and then, each mended in the change after.
                mending = bool(faulty)
                codes = sorted(faulty) or rng.sample(describable, rng.choice([1, 1, 1, 2, 5]))
                for code in codes:
                    faulty.discard(code)
                    if code in present and rng.random() < 0.15:
                        change["glyphs"].append({"code": code, "rows": None})
                        present.discard(code)
                    else:
                        rows = random_rows(rng, height, 0 if mending else 0.3)
                        change["glyphs"].append({"code": code, "rows": rows})
                        present.add(code)
                        if "#.#" in rows:
                            faulty.add(code)
            # Where the table was whole, a glyph's rows changed change its entry alone.
            one = (accepted and len(change["glyphs"]) == 1 and change["glyphs"][0]["rows"] is not None and
                   len(change) == 2 and change["glyphs"][0]["code"] in present)
            status, answer = editor.json("POST", "/api/change", change)
            if status != 200:
                check(False, f"{path} step {step}: {status} {answer}")
                return
            table.take(answer)
            edits, accepted = answer["edits"], answer["accepted"]
            if one and "entries" in answer:
                codes = [c for c, _ in answer["entries"]]
                check(set(codes) <= {change["glyphs"][0]["code"]},
                      f"{path} step {step}: a change of one glyph answered the entries {codes}")
            # A font that fonttab accepts is saved, and what fonttab makes of the file is the
            # table and the diagnostics shown; one that it refuses cannot be saved whole.
            if answer["accepted"] and (step % 5 == 0 or step == steps - 1):
                status, saved = editor.json("POST", "/api/save", {"edits": edits,
                                                                  "overwrite": True})
                check(status == 200, f"{path} step {step}: save {status} {saved}")
                edits = saved.get("edits", edits)
                want_table, want_diagnostics = fonttab(tools["fonttab"], path)
                check(table.text() == want_table,
                      f"{path} step {step}: the table kept from the entries is not fonttab's")
                check(answer["diagnostics"] == want_diagnostics,
                      f"{path} step {step}: diagnostics {answer['diagnostics']!r}, "
                      f"fonttab: {want_diagnostics!r}")
                compared[0] += 1
        # A change or a save on another version is stale; a body beyond the cap is 413.
        status, answer = editor.json("POST", "/api/change", {"edits": edits - 1, "glyphs": []})
        check(status == 409 and answer.get("stale"), f"a stale change: {status} {answer}")
        status, answer = editor.json("POST", "/api/save", {"edits": edits - 1, "overwrite": True})
        check(status == 409 and answer.get("stale"), f"a stale save: {status} {answer}")
        status, _, _ = editor.request("POST", "/api/change", b"[" * (64 << 20))
        check(status == 413, f"a change beyond the cap: {status}")
    check(compared[0] >= steps // 10, f"{path}: only {compared[0]} states compared with fonttab")


def main():
    tools = dict(zip(("fonttab", "edit"), map(os.path.abspath, sys.argv[1:3])))
    sample = sys.argv[3]
    with tempfile.TemporaryDirectory() as scratch:
        small = os.path.join(scratch, "sample.txt")
        shutil.copy(sample, small)
        run(tools, small, 1, 60)
        large = os.path.join(scratch, "large.txt")
        with open(large, "w") as f:
            f.write("255\n")
            for code in range(1, 128):
                if code not in (10, 13):
                    f.write(chr(code) + "\n" + "".join(
                        "".join("#" if (code * 7 + r + c) % 3 == 0 else "." for c in range(7)) + "\n"
                        for r in range(255)))
        run(tools, large, 2, 25)
    report()


if __name__ == "__main__":
    main()
