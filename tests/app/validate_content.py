#!/usr/bin/env python3
"""Checks content files against the schemas `epoch-miner --schema` writes.

    validate_content.py SCHEMA_DIR MANIFEST

MANIFEST is a JSON list of {"file": path, "schema": "data" | "template" | "scene" | "project",
"valid": true | false}. Content files may hold // and /* */ comments, which are taken out
first. Prints one line per file whose verdict differs from "valid" and exits 1 if there was
one, else prints how many files were checked and exits 0.
"""
import json
import multiprocessing
import os
import sys

import jsonschema


def strip_comments(text):
    out = []
    i, n = 0, len(text)
    in_string = False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


_validators = {}


def load_validators(schema_dir):
    for kind in ("data", "template", "scene", "project"):
        with open(f"{schema_dir}/{kind}.schema.json", encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(schema)
        _validators[kind] = jsonschema.Draft7Validator(schema)


def check(entry):
    """The line to print when the file's verdict is not the expected one, else None."""
    with open(entry["file"], encoding="utf-8") as f:
        document = json.loads(strip_comments(f.read()))
    errors = list(_validators[entry["schema"]].iter_errors(document))
    if bool(errors) != entry["valid"]:
        return None
    if not errors:
        return f"{entry['file']}: accepted by the {entry['schema']} schema, but it is broken"
    best = jsonschema.exceptions.best_match(errors)
    where = "/" + "/".join(str(p) for p in best.absolute_path)
    return f"{entry['file']}: {where}: {best.message[:300]}"


def main():
    schema_dir, manifest_path = sys.argv[1], sys.argv[2]
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    # The files are checked side by side: a component is matched against every type's schema.
    workers = max(1, min(4, os.cpu_count() or 1))
    with multiprocessing.Pool(workers, initializer=load_validators, initargs=(schema_dir,)) as pool:
        wrong = [line for line in pool.map(check, manifest, chunksize=4) if line]
    for line in wrong:
        print(line)
    if wrong:
        return 1
    print(f"validate_content: {len(manifest)} files as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
