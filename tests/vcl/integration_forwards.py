#!/usr/bin/env python3
"""Fails when Qt's QPlatformIntegration, as the build's Qt declares it, has a public virtual that
the program's display integration does not override.

The display integration wraps Qt's X11 integration and must hand every question on to it: a
virtual left out answers with QPlatformIntegration's default instead (no key mapper, no
services...), silently, and each Qt release adds some. Protected virtuals cannot be forwarded to
another object; Qt reaches them through public ones.

    integration_forwards.py INCLUDE_DIRS WRAPPER_SOURCE
INCLUDE_DIRS: Qt's private include folders, separated by ";" (qpa/qplatformintegration.h is
looked for in them).
"""
import os
import re
import sys


def without_comments(text):
    return re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)


def class_body(text, name):
    match = re.search(r"\bclass\s+(?:\w+\s+)*" + name + r"\b[^;{]*\{", text)
    if not match:
        sys.exit(f"integration_forwards: no class {name} in the header")
    start = depth = match.end()
    depth = 1
    for i in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return text[start:i]
    sys.exit(f"integration_forwards: class {name} does not end")


def public_virtuals(body):
    """Names of the virtual functions declared public in the class body (its own level only)."""
    names, access, depth, statement = set(), "private", 0, ""
    for char in body:
        if depth == 0:
            statement += char
            label = re.fullmatch(r"\s*(public|protected|private)\s*:", statement)
            if label:
                access, statement = label.group(1), ""
                continue
            if char in ";{":
                declared = re.match(r"\s*(?:#[^\n]*\n\s*)*virtual\b[^(]*?(~?\w+)\s*\(", statement)
                if declared and access == "public" and not declared.group(1).startswith("~"):
                    names.add(declared.group(1))
                statement = ""
        if char == "{":
            depth += 1
        elif char == "}":
            depth -= 1
            statement = "" if depth == 0 else statement
        elif char == "\n" and depth == 0 and statement.lstrip().startswith("#"):
            statement = ""  # a preprocessor line of its own
    return names


def overrides(source):
    return set(re.findall(r"(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?override\b", source))


def main():
    include_dirs, wrapper = sys.argv[1].split(";"), sys.argv[2]
    headers = [os.path.join(d, "qpa", "qplatformintegration.h") for d in include_dirs]
    header = next((h for h in headers if os.path.isfile(h)), None)
    if header is None:
        sys.exit("integration_forwards: qpa/qplatformintegration.h is in none of " + ", ".join(include_dirs))
    with open(header, encoding="utf-8") as f:
        declared = public_virtuals(class_body(without_comments(f.read()), "QPlatformIntegration"))
    with open(wrapper, encoding="utf-8") as f:
        forwarded = overrides(without_comments(f.read()))
    if not declared:
        sys.exit(f"integration_forwards: found no public virtual in {header}")
    missing = sorted(declared - forwarded)
    if missing:
        print(f"integration_forwards: {os.path.basename(wrapper)} overrides none of {', '.join(missing)}, "
              f"which {header} declares: forward each to the X11 integration (behind a Qt version check)")
        return 1
    print(f"integration_forwards: all {len(declared)} public virtuals of QPlatformIntegration are overridden")
    return 0


if __name__ == "__main__":
    sys.exit(main())
