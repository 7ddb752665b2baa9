#!/usr/bin/env python3
"""Makes a home folder of about ENTRIES files and folders for timing the cleanup scan.

    bench/make-home-tree.py ENTRIES DEST [--seed N]

The shape follows a lived-in home: source projects with nested modules and package folders of
many small files, documents and photos in dated folders, a cache folder with hashed names and
logs, old installers and downloads, screenshots, a few large files (sparse) and a little hidden
state (.config, .local, each project's .git). Files hold a few bytes; about a third are dated
months back so the age rules have something to find. The same ENTRIES and seed make the same
tree.
"""

import argparse
import os
import random
import time

DAY = 86400.0


class Tree:
    def __init__(self, root, budget, rng):
        self.root = root
        self.budget = budget
        self.made = 0
        self.rng = rng
        self.now = time.time()

    def left(self):
        return self.budget - self.made

    def folder(self, path):
        os.makedirs(path, exist_ok=True)
        self.made += 1
        return path

    def file(self, path, size=None, age_days=None):
        if size is None:
            size = self.rng.randint(1, 400)
        with open(path, "wb") as out:
            out.write(b"x" * min(size, 4096))
            if size > 4096:
                out.truncate(size)  # sparse: the size counts, not the blocks
        if age_days is None:
            age_days = self.rng.choice([0.5, 3, 20, 45, 120, 400]) * self.rng.uniform(0.5, 1.5)
        stamp = self.now - age_days * DAY
        os.utime(path, (stamp, stamp))
        self.made += 1

    def files(self, folder, count, names, **kwargs):
        for i in range(count):
            if self.left() <= 0:
                return
            self.file(os.path.join(folder, names(i)), **kwargs)


def source_project(tree, base, name, share):
    """A project of nested modules, a package folder and a small .git."""
    rng = tree.rng
    target = tree.made + share
    project = tree.folder(os.path.join(base, name))
    git = tree.folder(os.path.join(project, ".git"))
    tree.files(git, 6, lambda i: ["HEAD", "config", "index", "description", "ORIG_HEAD", "packed-refs"][i])
    objects = tree.folder(os.path.join(git, "objects"))
    for f in range(4):
        sub = tree.folder(os.path.join(objects, "%02x" % rng.randrange(256) + str(f)))
        tree.files(sub, 8, lambda i: "%038x" % rng.getrandbits(152))
    tree.files(project, 5, lambda i: ["README.md", "LICENSE", "Makefile", "package.json", ".gitignore"][i])
    module = 0
    while tree.made < target - share // 2 and tree.left() > 0:
        folder = tree.folder(os.path.join(project, "src", "module%d" % module) if module else os.path.join(project, "src"))
        for depth in range(rng.randint(0, 3)):
            folder = tree.folder(os.path.join(folder, rng.choice(["core", "util", "io", "ui", "net", "model"]) + str(depth)))
        ext = rng.choice([".c", ".h", ".py", ".ts", ".rs", ".go", ".cpp"])
        tree.files(folder, rng.randint(4, 30), lambda i: "file_%d%s" % (i, ext))
        module += 1
    modules = tree.folder(os.path.join(project, "node_modules"))
    package = 0
    while tree.made < target and tree.left() > 0:
        pkg = tree.folder(os.path.join(modules, "pkg-%d" % package))
        tree.files(pkg, 2, lambda i: ["package.json", "README.md"][i])
        lib = tree.folder(os.path.join(pkg, "lib"))
        tree.files(lib, rng.randint(5, 40), lambda i: "part%d.js" % i)
        if rng.random() < 0.3:
            dist = tree.folder(os.path.join(pkg, "dist", "esm"))
            tree.files(dist, rng.randint(3, 15), lambda i: "part%d.mjs" % i)
        package += 1


def documents(tree, home, share):
    rng = tree.rng
    target = tree.made + share
    base = tree.folder(os.path.join(home, "Documents"))
    year = 2015
    while tree.made < target and tree.left() > 0:
        folder = tree.folder(os.path.join(base, str(year), rng.choice(["Work", "Taxes", "Letters", "School", "Travel"]) + str(tree.made % 97)))
        tree.files(folder, rng.randint(5, 40),
                   lambda i: "%s %d.%s" % (rng.choice(["Report", "Notes", "Invoice", "Draft"]), i,
                                           rng.choice(["pdf", "docx", "odt", "txt", "xlsx"])))
        year = 2015 + (year - 2014) % 11


def photos(tree, home, share):
    rng = tree.rng
    target = tree.made + share
    base = tree.folder(os.path.join(home, "Pictures"))
    shots = tree.folder(os.path.join(base, "Screenshots"))
    tree.files(shots, share // 10, lambda i: "Screenshot from 2024-%02d-%02d %02d-%02d-%02d.png" % (
        1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60), size=rng.randint(50_000, 900_000))
    month = 0
    while tree.made < target and tree.left() > 0:
        folder = tree.folder(os.path.join(base, "Camera", "20%02d" % (16 + month // 12), "%02d" % (1 + month % 12)))
        tree.files(folder, rng.randint(20, 120), lambda i: "IMG_%05d.%s" % (i, rng.choice(["jpg", "JPG", "heic"])),
                   size=rng.randint(800_000, 5_000_000))
        month += 1


def caches(tree, home, share):
    rng = tree.rng
    target = tree.made + share
    base = tree.folder(os.path.join(home, ".cache"))
    app = 0
    while tree.made < target and tree.left() > 0:
        folder = tree.folder(os.path.join(base, rng.choice(["browser", "thumbnails", "pip", "fontconfig", "mesa_shader_cache", "editor"]) + str(app)))
        for bucket in range(rng.randint(4, 16)):
            sub = tree.folder(os.path.join(folder, "%02x" % bucket))
            tree.files(sub, rng.randint(5, 40), lambda i: "%016x" % rng.getrandbits(64), size=rng.randint(100, 60_000),
                       age_days=rng.choice([0.5, 2, 5, 5, 20]))
        logs = tree.folder(os.path.join(folder, "logs"))
        tree.files(logs, rng.randint(2, 10), lambda i: "session-%d.log" % i, size=rng.randint(1000, 200_000))
        app += 1


def downloads(tree, home, share):
    rng = tree.rng
    target = tree.made + share
    base = tree.folder(os.path.join(home, "Downloads"))
    tree.files(base, min(share // 4, 400), lambda i: "setup-%d.%s" % (i, rng.choice(["deb", "rpm", "dmg", "zip", "tar.gz", "AppImage"])),
               size=rng.randint(1_000_000, 90_000_000))
    tree.files(base, 6, lambda i: "disk-image-%d.iso" % i, size=rng.randint(150_000_000, 900_000_000))
    unpacked = 0
    while tree.made < target and tree.left() > 0:
        folder = tree.folder(os.path.join(base, "archive-%d" % unpacked))
        tree.files(folder, rng.randint(5, 60), lambda i: "entry%d.%s" % (i, rng.choice(["txt", "html", "png", "bin"])),
                   age_days=rng.choice([3, 30, 200]))
        unpacked += 1


def hidden_state(tree, home, share):
    rng = tree.rng
    target = tree.made + share
    for name in [".config", ".local/share", ".local/state"]:
        base = tree.folder(os.path.join(home, name))
        app = 0
        while tree.made < target and tree.left() > 0 and app < 40:
            folder = tree.folder(os.path.join(base, "app%d" % app))
            tree.files(folder, rng.randint(2, 20), lambda i: "state%d.%s" % (i, rng.choice(["json", "ini", "db"])))
            app += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("entries", type=int)
    parser.add_argument("dest")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.dest, exist_ok=False)
    tree = Tree(args.dest, args.entries, rng)
    total = args.entries
    hidden_state(tree, args.dest, total * 3 // 100)
    caches(tree, args.dest, total * 8 // 100)
    downloads(tree, args.dest, total * 5 // 100)
    photos(tree, args.dest, total * 12 // 100)
    documents(tree, args.dest, total * 20 // 100)
    projects = tree.folder(os.path.join(args.dest, "Projects"))
    index = 0
    while tree.left() > 0:
        source_project(tree, projects, "project%d" % index, min(tree.left(), max(total // 40, 500)))
        index += 1
    tree.file(os.path.join(args.dest, "movie.mkv"), size=2_500_000_000, age_days=10)
    print("%s: %d entries" % (args.dest, tree.made))


if __name__ == "__main__":
    main()
