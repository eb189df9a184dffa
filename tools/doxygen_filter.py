#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Doxygen's input filter for kestrel's public headers (docs/api/Doxyfile.in).

The headers are documented in plain comments, as their readers see them.
This filter hands them to Doxygen as documentation, so that the reference
says what the headers say and a public name without a comment is a warning:

  - the comment before a header's include guard describes the file;
  - a comment directly above a declaration or a #define (no blank line
    between) documents it; when several declarations follow it without a
    blank line, the comment documents each of them (a member group, and a
    trailing /**< */ copy on each one's last line);
  - comments inside function bodies, trailing comments and comments followed
    by a blank line or by preprocessor conditions stay plain;
  - namespace detail is left out (between @cond and @endcond), but for the
    classes that public classes derive from: their public members are part
    of the derived classes' interface, so they are documented as theirs.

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


def escaped(line):
    """<word> outside `code` is text here, not an HTML tag for Doxygen."""
    parts = line.split("`")
    for k in range(0, len(parts), 2):
        parts[k] = re.sub(r"<(?=[A-Za-z/])", r"\\<", parts[k])
    return "`".join(parts)


def documented(lines, i, end, file_comment):
    """The comment lines i .. end-1 as documentation."""
    out = [escaped(line) for line in lines[i:end]]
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


def ends_statement(line):
    return re.sub(r"//.*|/\*.*?\*/", "", line).rstrip().endswith((";", "}"))


def statements(lines):
    return sum(1 for line in lines if ends_statement(line))


def comment_text(lines):
    """The words of a plain comment, on one line."""
    words = []
    for line in lines:
        line = re.sub(r"^\s*(/\*+|\*+/|\*|//)", "", line.strip())
        words.append(re.sub(r"\*/\s*$", "", line).strip())
    return " ".join(w for w in words if w)


def with_trailing_doc(line, text):
    """line with text as the documentation of what it ends."""
    code = re.sub(r"\s*//.*$", "", line)
    return code + " /**< " + text.replace("*/", "* /") + " */"


def hide_details(lines):
    """Marks namespace detail as left out, but for the public bases."""
    text = "\n".join(lines)
    bases = set(re.findall(r":\s*(?:public\s+)?detail::(\w+)<", text))
    lines = list(lines)
    inside = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if re.match(r"^namespace detail \{", line):
            lines[i] = line + " /** @cond */"
            inside = True
        elif inside and re.match(r"^\}\s*// namespace detail", line):
            lines[i] = "/** @endcond */ " + line
            inside = False
        elif inside and re.match(r"^(class|struct) (\w+)", line) and \
                re.match(r"^(class|struct) (\w+)", line).group(2) in bases and \
                not line.rstrip().endswith(";"):
            # The base's head: open its comment (or template line) to the
            # reference, and close it again after the class's end.
            start = i
            while start > 0 and lines[start - 1].startswith("template"):
                start -= 1
            while start > 0 and lines[start - 1].lstrip().startswith("//"):
                start -= 1
            lines[start - 1] = lines[start - 1] + " /** @endcond */"
            depth, j = 0, i
            while True:
                depth += brace_change(lines[j])
                if depth == 0 and "{" in "".join(lines[i:j + 1]) and lines[j].rstrip().endswith(";"):
                    break
                j += 1
            lines[j] = lines[j] + " /** @cond */"
            i = j
        i += 1
    return lines


def main(path):
    lines = hide_details(open(path, encoding="utf-8").read().split("\n"))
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
                block = documented(lines, i, end, False)
                run = lines[end:run_end]
                if statements(run) > 1:
                    # A member group gives the comment to every name of the
                    # run, and the trailing copies reach the members that
                    # Doxygen lists again for each use of a class template.
                    block[0] = re.sub(r"^(\s*)", r"\1/**@{*/ ", block[0], count=1)
                    text = escaped(comment_text(lines[i:end]))
                    ends = [k for k, line in enumerate(run) if ends_statement(line)]
                    for k in ends[1:]:
                        run[k] = with_trailing_doc(run[k], text)
                    run[-1] += " /**@}*/"
                out.extend(block)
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
