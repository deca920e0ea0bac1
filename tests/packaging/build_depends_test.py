"""debian/control's Build-Depends and the package tiers of
scripts/install-deps name the same packages: the run tier holds what the
package's build needs (the compilers of build-essential and the run-time
fonts aside), and the test tier, which make package installs, adds the
Build-Depends of the tests and the tools that build the package.

    python3 build_depends_test.py <source folder> [-v]
"""

import os
import re
import subprocess
import sys
import unittest

SOURCE = None


def control_paragraphs():
    """debian/control as a list of {field: value}, continuation lines
    joined with spaces."""
    with open(os.path.join(SOURCE, "debian/control"), encoding="utf-8") as f:
        text = f.read()
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")):
                fields[name] += " " + line.strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def relations(value):
    """A relation field as {package: set of build profiles}; a package with
    no profile has an empty set. Alternatives are not used here."""
    found = {}
    for item in filter(None, (part.strip() for part in value.split(","))):
        if item.startswith("${"):
            continue
        assert "|" not in item, f"an alternative, {item!r}: the tiers cannot hold it"
        match = re.fullmatch(r"([a-z0-9][a-z0-9+.-]+)\s*(\([^)]*\))?\s*((?:<[^>]*>\s*)*)", item)
        assert match, f"cannot read the relation {item!r}"
        found[match.group(1)] = set(re.findall(r"<([^>]*)>", match.group(3)))
    return found


def tier(name):
    listed = subprocess.run([os.path.join(SOURCE, "scripts/install-deps"), "--list", name],
                            capture_output=True, text=True, check=True).stdout
    return set(listed.split())


def build_essential():
    """What build-essential depends on: the packages a Build-Depends leaves out."""
    depends = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", "build-essential"],
                             capture_output=True, text=True, check=True).stdout
    names = set()
    for item in depends.split(","):
        names |= {alternative.split()[0] for alternative in item.split("|")}
    return names


class BuildDependsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        source, *binaries = control_paragraphs()
        cls.build_depends = relations(source["Build-Depends"])
        cls.depends = set()
        for binary in binaries:
            cls.depends |= set(relations(binary.get("Depends", "")))
        cls.run_tier, cls.test_tier = tier("run"), tier("test")

    def test_profiles_are_nocheck_only(self):
        for package, profiles in self.build_depends.items():
            with self.subTest(package):
                self.assertLessEqual(profiles, {"!nocheck"})

    def test_each_build_dependency_is_in_its_tier(self):
        for package, profiles in self.build_depends.items():
            with self.subTest(package):
                if package == "debhelper-compat":
                    # debhelper builds the package, as make package does.
                    self.assertIn("debhelper", self.test_tier)
                else:
                    # A package the game's build needs is in the run tier,
                    # one only the tests need is in the test tier.
                    self.assertIn(package, self.test_tier if profiles else self.run_tier)

    def test_the_run_tier_holds_nothing_the_build_depends_lack(self):
        unlisted = (self.run_tier - set(self.build_depends) - build_essential()
                    - self.depends)
        self.assertEqual(unlisted, set(), "in the run tier but not in debian/control")

    def test_build_depends_name_none_of_build_essential(self):
        self.assertEqual(set(self.build_depends) & build_essential(), set())

    def test_the_test_tier_builds_the_package(self):
        self.assertLessEqual({"build-essential", "dpkg-dev", "debhelper", "lintian"},
                             self.test_tier)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
