#!/usr/bin/env python3
"""Turns every ```cpp block of a Markdown reference into C++ checks against the headers.

Each declaration in a block must name exactly what the headers declare: the generated file
fails to compile when a parameter type, a return type, const or noexcept differs, or the
name is missing. The forms that a block may hold, one declaration each, ending with ";":

    [virtual|static] RET Class::Name(TYPE name, ...) [const] [noexcept] [= 0|override];
    RET Namespace::Name(TYPE name, ...) [noexcept];      (a free function)
    extern "C" RET Name(...);                           (an export with a plain name)
    Class::Class(TYPE name, ...) [noexcept];             (a constructor)
    Class::~Class();                                     (documented; nothing to check)
    template <...> RET Class::operator[](Index index) const noexcept;
    static TYPE Class::mName;                            (a static data member)
    using Namespace::Name = TYPE;                        (a type alias)
    enum Namespace::Name { Value = 0x01, ... };

Lines starting with "//" are comments. Usage: reference_checks.py REFERENCE.md > checks.cpp
"""
import re
import sys

NAMESPACES = {"ZYL", "Objects", "Devices", "Text", "OS"}


def blocks(path):
    """(line number of the declaration's first line, declaration text) of every cpp block."""
    inside = False
    pending, start = [], 0
    with open(path, encoding="utf-8") as markdown:
        for number, line in enumerate(markdown, 1):
            stripped = line.strip()
            if stripped.startswith("```"):
                inside = stripped == "```cpp"
                pending = []
                continue
            if not inside or not stripped or stripped.startswith("//"):
                continue
            stripped = re.sub(r"\s*//.*$", "", stripped)
            if not pending:
                start = number
            pending.append(stripped)
            if stripped.endswith(";"):
                yield start, " ".join(pending)
                pending = []


def split_parameters(text):
    parts, depth, current = [], 0, ""
    for char in text:
        if char in "<([":
            depth += 1
        elif char in ">)]":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current)
    types = []
    for part in parts:
        part = re.sub(r"\s*=.*$", "", part.strip())
        named = re.match(r"^(.*?[\s*&])(\w+)$", part)
        if not named or not named.group(1).strip():
            raise ValueError("a parameter without a name: " + part)
        types.append(named.group(1).strip())
    return ", ".join(types)


def is_namespace(qualifier):
    return qualifier.split("::")[-1] in NAMESPACES


def check(declaration):
    """The C++ statements that check one declaration."""
    text = declaration.rstrip(";").strip()
    enum = re.match(r"^enum\s+([\w:]+)\s*\{(.*)\}$", text)
    if enum:
        name, values = enum.groups()
        scope = name.rsplit("::", 1)[0]
        out = []
        for value in filter(None, (v.strip() for v in values.split(","))):
            enumerator, number = (s.strip() for s in value.split("="))
            out.append(f"static_assert({scope}::{enumerator} == {number});")
            out.append(f"static_assert(std::is_same_v<decltype({scope}::{enumerator}), {name}>);")
        return out
    alias = re.match(r"^using\s+([\w:]+)\s*=\s*(.+)$", text)
    if alias:
        return [f"static_assert(std::is_same_v<{alias.group(1)}, {alias.group(2)}>);"]
    data = re.match(r"^static\s+([^()]+?)\s*([\w:]+)::(\w+)$", text)
    if data:
        kind, scope, name = data.groups()
        return [f"static_assert(std::is_same_v<decltype({scope}::{name}), {kind}>);"]
    subscript = re.match(r"^template\s*<.*>\s*(.+?)\s*([\w:]+)::operator\[\]\((\w+)\s+\w+\)\s*"
                         r"(const)?\s*(noexcept)?$", text)
    if subscript:
        result, scope, _, const, noexcept = subscript.groups()
        self_type = f"{'const ' if const else ''}{scope}&"
        out = [f"static_assert(std::is_same_v<decltype(std::declval<{self_type}>()[0]), {result}>);"]
        if noexcept:
            out.append(f"static_assert(noexcept(std::declval<{self_type}>()[0]));")
        return out

    export = text.startswith('extern "C"')
    text = re.sub(r'^extern "C"\s*', "", text)
    function = re.match(r"^(?P<head>.*?)\((?P<params>.*)\)\s*(?P<const>const)?\s*"
                        r"(?P<noexcept>noexcept)?\s*(?:= 0|override)?$", text)
    if not function:
        raise ValueError("not a declaration this check reads: " + declaration)
    head = function.group("head").strip()
    params = split_parameters(function.group("params"))
    const = " const" if function.group("const") else ""
    noexcept = " noexcept" if function.group("noexcept") else ""
    static = head.startswith("static ")
    head = re.sub(r"^(static|virtual)\s+", "", head)

    # A conversion operator: Class::operator TYPE, with no result type before it.
    conversion = re.match(r"^([\w:]+)::operator\s+(.+)$", head)
    if conversion and not re.search(r"\s", head.split("::operator")[0]):
        scope, result = conversion.groups()
        return [f"(void)static_cast<{result} ({scope}::*)({params}){const}{noexcept}>"
                f"(&{scope}::operator {result});"]
    named = re.match(r"^(?P<result>.*?)\s*(?P<scope>(?:\w+::)*)(?P<name>~?\w+|operator\s*\S+?)$",
                     head)
    result, scope, name = named.group("result"), named.group("scope").rstrip(":"), named.group("name")
    if not result:
        if scope.split("::")[-1] != name.lstrip("~"):
            raise ValueError("no result type: " + declaration)
        if name.startswith("~"):
            return []
        trait = "is_nothrow_constructible_v" if noexcept else "is_constructible_v"
        arguments = f", {params}" if params else ""
        return [f"static_assert(std::{trait}<{scope}{arguments}>);"]
    target = f"{scope}::{name}" if scope else f"::{name}"
    if export or static or not scope or is_namespace(scope):
        return [f"(void)static_cast<{result} (*)({params}){noexcept}>(&{target});"]
    return [f"(void)static_cast<{result} ({scope}::*)({params}){const}{noexcept}>(&{target});"]


def main():
    reference = sys.argv[1]
    print("// Generated from " + reference + ": every declaration there, checked.")
    for header in ("type_traits", "utility"):
        print(f"#include <{header}>")
    for header in ("ZYLObjects.h", "ZYLDevices.h", "ZYLFileHandler.h", "ZYLText.h"):
        print(f'#include "{header}"')
    print("using namespace ZYL::Objects;\nusing namespace ZYL::Devices;\nusing namespace ZYL::Text;")
    count = 0
    for line, declaration in blocks(reference):
        try:
            statements = check(declaration)
        except ValueError as error:
            sys.exit(f"{reference}:{line}: {error}")
        count += 1
        print(f"void Check{count}() {{")
        print(f'#line {line} "{reference}"')
        for statement in statements:
            print("    " + statement)
        print("}")
    if count == 0:
        sys.exit(f"{reference}: no declaration found")
    print(f"// {count} declarations")


if __name__ == "__main__":
    main()
