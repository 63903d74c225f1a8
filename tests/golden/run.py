#!/usr/bin/env python3
"""Golden end-to-end cases of the Плома toolchain.

A case is a `.код` file, or a folder whose `главный.код` is the main file. The main file ends with
an expectation block, written as comments so the case reads as one file:

    // ==== ожидается ====
    // аргументы: --только-собрать {файл}    (optional; default: {файл})
    // окружение: ИМЯ=значение               (optional, repeatable; -ИМЯ unsets)
    // ввод:                                  (optional: standard input, lines as below)
    // | a line of standard input
    // код: 1
    // вывод:
    // | a line of standard output
    // ошибки:
    // | a line of the error stream
    // \\ без перевода строки в конце        (after a stream whose last line has no newline)

The case is copied into a fresh folder with the block stripped (line numbers stay as written) and
run there with the given standard input (none without a `ввод` block); that folder's path reads as
$ПАПКА in the outputs.
`--update` rewrites the blocks from what the programs print now.

When the run builds a program (the main file's stem, next to it) and valgrind is on PATH, that
program is run once more under memcheck; any error or definite leak fails the case. Set
PLOMA_GOLDEN_VALGRIND=0 to skip this, e.g. where a sanitizer build already checks memory.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, VALGRIND_SECONDS, limit  # noqa: E402

MARK = "// ==== ожидается ===="
NO_EOL = "// \\ без перевода строки в конце"
VALGRIND = ["--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "-q"]


def split_case(text):
    at = text.find("\n" + MARK)
    if text.startswith(MARK):
        at = -1
    elif at < 0:
        return text, []
    body = text[: at + 1]
    return body, text[at + 1 :].splitlines()


def parse_block(lines):
    exp = {"args": "{файл}", "env": [], "in": None, "code": 0, "out": "", "err": ""}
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
        elif line.strip() == "// ввод:":
            stream = "in"
            exp["in"] = ""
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
    if exp["in"] is not None:
        lines.append("// ввод:")
        render_stream(lines, exp["in"])
    lines.append("// код: %d" % got["code"])
    for key, title in (("out", "вывод"), ("err", "ошибки")):
        text = got[key]
        if not text:
            continue
        lines.append("// %s:" % title)
        render_stream(lines, text)
    return "\n".join(lines) + "\n"


def render_stream(lines, text):
    for line in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
        lines.append("// | " + line if line else "// |")
    if not text.endswith("\n"):
        lines.append(NO_EOL)


def file_id(path):
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return st.st_ino, st.st_mtime_ns, st.st_size


def stdin_of(exp):
    """What run() takes for the case's standard input."""
    if exp["in"] is None:
        return {"stdin": subprocess.DEVNULL}
    return {"input": exp["in"].encode()}


def memcheck(valgrind, exe, work, env, exp):
    """Valgrind's report on the built program, or None when it is clean."""
    try:
        p = subprocess.run([valgrind] + VALGRIND + [exe], cwd=work, env=env, capture_output=True,
                           timeout=limit(VALGRIND_SECONDS), **stdin_of(exp))
    except subprocess.TimeoutExpired:
        return "время вышло под valgrind"
    err = p.stderr.decode("utf-8", "replace")
    # A program killed by a signal never exits with 99, but valgrind still prints what it found.
    if p.returncode == 99 or re.search(r"^==\d+==", err, re.M):
        return err
    return None


def run_case(case, bindir, update, valgrind):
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
        # Only a program this run linked is checked, not a file of that name the case ships.
        exe = os.path.join(work, os.path.splitext(name)[0])
        exe_before = file_id(exe)
        try:
            # Run as a shell would find it on PATH, so the program name it shows is "запустить".
            p = subprocess.run(["запустить"] + args, executable=prog, cwd=work, env=env,
                               capture_output=True, timeout=limit(RUN_SECONDS), **stdin_of(exp))
            code = p.returncode if p.returncode >= 0 else 128 - p.returncode
            out, err = p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            code, out, err = -1, b"", "время вышло".encode()
        got = {
            "code": code,
            "out": out.decode("utf-8", "replace").replace(tmp, "$ПАПКА"),
            "err": err.decode("utf-8", "replace").replace(tmp, "$ПАПКА"),
        }
        report = None
        if (valgrind and not update and os.path.isfile(exe) and os.access(exe, os.X_OK)
                and file_id(exe) != exe_before):
            report = memcheck(valgrind, exe, work, env, exp)
    if update:
        with open(main, "w", encoding="utf-8", newline="") as f:
            f.write(body + render_block(exp, got))
        return True
    ok = got["code"] == exp["code"] and got["out"] == exp["out"] and got["err"] == exp["err"]
    if not ok or report is not None:
        print("FAILED %s" % case)
        for key in ("code", "out", "err"):
            if got[key] != exp[key]:
                print("  %s: expected %r\n  %s:      got %r" % (key, exp[key], key, got[key]))
        if report is not None:
            print("  valgrind:")
            for line in report.replace(tmp, "$ПАПКА").splitlines():
                print("    " + line)
    return ok and report is None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder holding запустить")
    ap.add_argument("--update", action="store_true", help="rewrite the expectation blocks")
    ap.add_argument("cases", nargs="+")
    a = ap.parse_args()
    bindir = os.path.realpath(a.bin)
    valgrind = None if os.environ.get("PLOMA_GOLDEN_VALGRIND") == "0" else shutil.which("valgrind")
    failed = 0
    for case in a.cases:
        for c in collect(case):
            if not run_case(c, bindir, a.update, valgrind):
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
