#!/usr/bin/env bash
# Writes the examples of README.md and doc/*.md from the program: the output after each line
# "$ cometpos ..." of its blocks, each block a session run in a fresh folder
# with the tests' files, --update served by a local server and 2024-10-14 for
# "today" (tests/readme_examples_test.cpp, which the suite runs to check
# that README shows what the program writes).
#   doc/readme_examples.sh [BUILD_FOLDER]   (from the repository's top; default
#                                            build, configured with -DCOMETPOS_TESTS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target cometpos readme_examples_test
COMETPOS_README_WRITE=1 "$build/tests/readme_examples_test" --gtest_brief=1
git diff --stat -- README.md doc 2>/dev/null || true
