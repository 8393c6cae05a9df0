#!/usr/bin/env python3
"""Generates a project traced across ten levels, for the hierarchy's benchmark: REQUIREMENTS
requirements of types L1 (the top) to L10, each level twice the size of the one above, every
requirement below the top refining one of the level above (one in MULTI_EVERY a second one),
and ten tags per requirement, a hundred to a file (1,000,000 tags for 100,000 requirements).

    make_hierarchy.py DIRECTORY REQUIREMENTS [--flat]

--flat writes the same requirements and tags without `refines` and the types' rules, the
comparison without the hierarchy. Next to quillmark.toml, links.tsv lists each requirement's
parents ("child<TAB>parent" a line), for a reader of the flat manifest that sets them itself.
"""
import os
import sys

LEVELS = 10
TAGS_PER_REQUIREMENT = 10
TAGS_PER_FILE = 100
FILES_PER_DIRECTORY = 100
MULTI_EVERY = 10


def level_sizes(count):
    # Sizes 1, 2, 4, ... 512 parts of the whole; the top level takes what rounding leaves.
    parts = [2 ** level for level in range(LEVELS)]
    sizes = [count * part // sum(parts) for part in parts]
    sizes[0] += count - sum(sizes)
    return sizes


def requirement_id(level, index):
    return f"L{level + 1}-{index:06}"


def main():
    arguments = [a for a in sys.argv[1:] if a != "--flat"]
    if len(arguments) != 2:
        sys.exit(__doc__)
    root, count = arguments[0], int(arguments[1])
    flat = "--flat" in sys.argv[1:]
    sizes = level_sizes(count)
    os.makedirs(root, exist_ok=True)
    ids = []
    with open(os.path.join(root, "quillmark.toml"), "w") as manifest, \
            open(os.path.join(root, "links.tsv"), "w") as links:
        manifest.write('[scan]\nroots = ["src"]\n\n[types]\n')
        for level in range(LEVELS):
            rule = "" if flat or level == 0 else f', refines = ["L{level}"]'
            manifest.write(f'L{level + 1} = {{ description = "Level {level + 1}"{rule} }}\n')
        for level, size in enumerate(sizes):
            for index in range(size):
                child = requirement_id(level, index)
                ids.append(child)
                parents = []
                if level > 0:
                    above = sizes[level - 1]
                    parents.append(requirement_id(level - 1, index * above // size))
                    if index % MULTI_EVERY == 0 and above > 1:
                        second = requirement_id(level - 1, (index * above // size + 1) % above)
                        if second not in parents:
                            parents.append(second)
                manifest.write(f'\n[[requirements]]\nid = "{child}"\ntype = "L{level + 1}"\n'
                               'required_stages = ["impl"]\n')
                if parents and not flat:
                    manifest.write("refines = [{}]\n".format(
                        ", ".join(f'"{parent}"' for parent in parents)))
                for parent in parents:
                    links.write(f"{child}\t{parent}\n")
    tags = len(ids) * TAGS_PER_REQUIREMENT
    for first in range(0, tags, TAGS_PER_FILE):
        number = first // TAGS_PER_FILE
        folder = os.path.join(root, "src", f"d{number // FILES_PER_DIRECTORY:04}")
        os.makedirs(folder, exist_ok=True)
        # Each file names requirements far apart, as code and tests of many parts would.
        lines = [f"// [impl->{ids[tag % len(ids)]}]\nfn f{tag}() {{}}\n"
                 for tag in range(first, min(first + TAGS_PER_FILE, tags))]
        with open(os.path.join(folder, f"f{number:06}.rs"), "w") as out:
            out.write("".join(lines))
    print(f"{root}: {len(ids)} requirements in {LEVELS} levels, {tags} tags", file=sys.stderr)


if __name__ == "__main__":
    main()
