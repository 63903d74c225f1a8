#!/usr/bin/env python3
"""Golden end-to-end cases of the Плома toolchain.

A case is a `.код` file, or a folder whose `главный.код` is the main file. The main file ends with
an expectation block, written as comments so the case reads as one file:

    // ==== ожидается ====
    // аргументы: --только-собрать {файл}    (optional; default: {файл})
    // окружение: ИМЯ=значение               (optional, repeatable; -ИМЯ unsets)
    // код: 1
    // вывод:
    // | a line of standard output
    // ошибки:
    // | a line of the error stream
    // \\ без перевода строки в конце        (after a stream whose last line has no newline)

The case is copied into a fresh folder with the block stripped (line numbers stay as written) and
run there with no standard input; that folder's path reads as $ПАПКА in the outputs.
`--update` rewrites the blocks from what the programs print now.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

MARK = "// ==== ожидается ===="
NO_EOL = "// \\ без перевода строки в конце"


def split_case(text):
    at = text.find("\n" + MARK)
    if text.startswith(MARK):
        at = -1
    elif at < 0:
        return text, []
    body = text[: at + 1]
    return body, text[at + 1 :].splitlines()


def parse_block(lines):
    exp = {"args": "{файл}", "env": [], "code": 0, "out": "", "err": ""}
    stream = None
    for line in lines[1:]:
        if line == NO_EOL and stream:
            exp[stream] = exp[stream][:-1]
        elif line.startswith("// |"):
            exp[stream] += line[5:] + "\n" if line.startswith("// | ") else "\n"
        elif line.startswith("// аргументы:"):
            exp["args"] = line.split(":", 1)[1].strip()
        elif line.startswith("// окружение:"):
            exp["env"].append(line.split(":", 1)[1].strip())
        elif line.startswith("// код:"):
            exp["code"] = int(line.split(":", 1)[1])
        elif line.strip() == "// вывод:":
            stream = "out"
        elif line.strip() == "// ошибки:":
            stream = "err"
    return exp


def render_block(exp, got):
    lines = [MARK]
    if exp["args"] != "{файл}":
        lines.append("// аргументы: " + exp["args"])
    for e in exp["env"]:
        lines.append("// окружение: " + e)
    lines.append("// код: %d" % got["code"])
    for key, title in (("out", "вывод"), ("err", "ошибки")):
        text = got[key]
        if not text:
            continue
        lines.append("// %s:" % title)
        for line in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
            lines.append("// | " + line if line else "// |")
        if not text.endswith("\n"):
            lines.append(NO_EOL)
    return "\n".join(lines) + "\n"


def run_case(case, bindir, update):
    folder_case = os.path.isdir(case)
    main = os.path.join(case, "главный.код") if folder_case else case
    with open(main, encoding="utf-8", newline="") as f:
        body, block = split_case(f.read())
    exp = parse_block(block) if block else parse_block([MARK])
    with tempfile.TemporaryDirectory(prefix="плома-golden-") as tmp:
        tmp = os.path.realpath(tmp)
        if folder_case:
            work = os.path.join(tmp, "случай")
            shutil.copytree(case, work, symlinks=True)
        else:
            work = tmp
        name = os.path.basename(main)
        with open(os.path.join(work, name), "w", encoding="utf-8", newline="") as f:
            f.write(body)
        env = dict(os.environ)
        env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
        for e in exp["env"]:
            if e.startswith("-"):
                env.pop(e[1:], None)
            else:
                key, _, value = e.partition("=")
                env[key] = value
        args = [a.replace("{файл}", name).replace("{папка}", work) for a in exp["args"].split()]
        prog = os.path.join(bindir, "запустить")
        try:
            # Run as a shell would find it on PATH, so the program name it shows is "запустить".
            p = subprocess.run(["запустить"] + args, executable=prog, cwd=work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            code = p.returncode if p.returncode >= 0 else 128 - p.returncode
            out, err = p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            code, out, err = -1, b"", "время вышло".encode()
        got = {
            "code": code,
            "out": out.decode("utf-8", "replace").replace(tmp, "$ПАПКА"),
            "err": err.decode("utf-8", "replace").replace(tmp, "$ПАПКА"),
        }
    if update:
        with open(main, "w", encoding="utf-8", newline="") as f:
            f.write(body + render_block(exp, got))
        return True
    ok = got["code"] == exp["code"] and got["out"] == exp["out"] and got["err"] == exp["err"]
    if not ok:
        print("FAILED %s" % case)
        for key in ("code", "out", "err"):
            if got[key] != exp[key]:
                print("  %s: expected %r\n  %s:      got %r" % (key, exp[key], key, got[key]))
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder holding запустить")
    ap.add_argument("--update", action="store_true", help="rewrite the expectation blocks")
    ap.add_argument("cases", nargs="+")
    a = ap.parse_args()
    bindir = os.path.realpath(a.bin)
    failed = 0
    for case in a.cases:
        for c in collect(case):
            if not run_case(c, bindir, a.update):
                failed += 1
    sys.exit(1 if failed else 0)


def collect(path):
    """A case, or every case below a folder that is not itself a case."""
    if os.path.isfile(path) or os.path.exists(os.path.join(path, "главный.код")):
        return [path]
    found = []
    for entry in sorted(os.listdir(path)):
        full = os.path.join(path, entry)
        if os.path.isdir(full):
            found += collect(full)
        elif entry.endswith(".код") and not os.path.exists(os.path.join(path, "главный.код")):
            found.append(full)
    return found


if __name__ == "__main__":
    main()
