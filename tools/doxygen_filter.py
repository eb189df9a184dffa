#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Doxygen's input filter for kestrel's public headers (docs/api/Doxyfile.in).

The headers are documented in plain comments, as their readers see them.
This filter hands them to Doxygen as documentation, so that the reference
says what the headers say and a public name without a comment is a warning:

  - the comment before a header's include guard describes the file;
  - a comment directly above a declaration or a #define (no blank line
    between) documents it; when several declarations follow it without a
    blank line, the comment documents each of them (one member group);
  - comments inside function bodies, trailing comments and comments followed
    by a blank line or by preprocessor conditions stay plain.

Every line stays on its line, so Doxygen's messages name the header's lines.

  usage: tools/doxygen_filter.py HEADER   (prints the filtered text)
"""
import re
import sys

SCOPE_HEAD = re.compile(r'\b(namespace|class|struct|union|enum)\b|extern "C"')


def comment_end(lines, i):
    """The line after the plain comment starting at line i, or None."""
    stripped = lines[i].lstrip()
    if stripped.startswith("//") and not stripped.startswith(("///", "//!")):
        j = i
        while j < len(lines) and lines[j].lstrip().startswith("//"):
            j += 1
        return j
    if stripped.startswith("/*") and not stripped.startswith(("/**", "/*!")):
        j = i
        while "*/" not in lines[j]:
            j += 1
        if lines[j].rstrip().endswith("*/") and "SPDX-License-Identifier" not in lines[i]:
            return j + 1
    return None


def brace_change(line):
    code = re.sub(r"//.*|/\*.*?\*/|\"(\\.|[^\"])*\"|'(\\.|[^'])*'", "", line)
    return code.count("{") - code.count("}")


def documented(lines, i, end, file_comment):
    """The comment lines i .. end-1 as documentation."""
    out = lines[i:end]
    if out[0].lstrip().startswith("//"):
        out = [re.sub(r"^(\s*)//", r"\1///", line) for line in out]
        if file_comment:
            out[-1] += " @file"
    else:
        out[0] = re.sub(r"^(\s*)/\*", r"\1/**", out[0], count=1)
        if file_comment:
            out[-1] = re.sub(r"\*/\s*$", "@file */", out[-1])
    return out


def declaration_run(lines, j):
    """The lines a comment documents: up to a blank line, a comment, a
    preprocessor line or a line that opens or closes a scope."""
    if lines[j].lstrip().startswith("#"):
        k = j
        while k < len(lines) and lines[k].rstrip().endswith("\\"):
            k += 1
        return k + 1
    k = j
    while k < len(lines):
        s = lines[k].strip()
        if not s or s.startswith(("//", "/*", "#")) or brace_change(lines[k]) != 0:
            break
        k += 1
    return max(k, j + 1)


def statements(lines):
    return sum(1 for line in lines if re.sub(r"//.*|/\*.*?\*/", "", line).rstrip().endswith(
        (";", "}")))


def main(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    out = []
    depth = 0  # braces of function bodies; those of scopes of declarations do not count
    scopes = []
    pending_scope = False  # a class head whose brace is on a later line
    seen_file_comment = False
    i = 0
    while i < len(lines):
        end = comment_end(lines, i)
        if end is not None and depth == 0:
            following = lines[end].strip() if end < len(lines) else ""
            if not seen_file_comment and (following.startswith("#ifndef") or not following):
                seen_file_comment = True
                out.extend(documented(lines, i, end, True))
                i = end
                continue
            if following and (not following.startswith(("#", "//", "/*"))
                              or following.startswith("#define")):
                run_end = declaration_run(lines, end)
                grouped = statements(lines[end:run_end]) > 1
                block = documented(lines, i, end, False)
                if grouped:
                    block[0] = re.sub(r"^(\s*)", r"\1/**@{*/ ", block[0], count=1)
                out.extend(block)
                run = lines[end:run_end]
                if grouped:
                    run[-1] += " /**@}*/"
                for line in run:
                    out.append(line)
                    depth, pending_scope = track(line, depth, scopes, pending_scope)
                i = run_end
                continue
            out.extend(lines[i:end])
            i = end
            continue
        if end is not None:  # a comment inside a function body
            out.extend(lines[i:end])
            i = end
            continue
        out.append(lines[i])
        depth, pending_scope = track(lines[i], depth, scopes, pending_scope)
        i += 1
    sys.stdout.write("\n".join(out))


def track(line, depth, scopes, pending_scope):
    """Follows the braces: (depth, pending_scope) after line."""
    change = brace_change(line)
    head = SCOPE_HEAD.search(line) is not None and depth == 0
    if change > 0:
        for _ in range(change):
            declarations = (head or pending_scope) and depth == 0
            scopes.append(declarations)
            if not declarations:
                depth += 1
            head = pending_scope = False
    elif change < 0:
        for _ in range(-change):
            if scopes and not scopes.pop():
                depth -= 1
    if change == 0 and head and not line.rstrip().endswith(";"):
        pending_scope = True
    elif change != 0:
        pending_scope = False
    return depth, pending_scope


if __name__ == "__main__":
    main(sys.argv[1])
