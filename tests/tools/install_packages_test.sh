#!/usr/bin/env bash
# tools/install-packages against a machine of stand-ins: dpkg-query says
# which packages are installed, apt-get and sudo only record that they ran.
#   install_packages_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
cat >"$stand_ins/dpkg-query" <<'STAND_IN'
#!/usr/bin/env bash
pkg=${!#}
if grep -qx "$pkg" "$INSTALLED"; then printf 'install ok installed'; else exit 1; fi
STAND_IN
cat >"$stand_ins/apt-get" <<'STAND_IN'
#!/usr/bin/env bash
echo "apt-get $*" >>"$RAN"
STAND_IN
cp "$stand_ins/apt-get" "$stand_ins/sudo"
chmod +x "$stand_ins"/*
export INSTALLED="$stand_ins/installed" RAN="$stand_ins/ran"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every package of the build there: it says so and runs nothing.
sed -n 's/^build: *//p' "$source_folder/tools/packages.txt" | tr ' ' '\n' | sed '/^$/d' >"$INSTALLED"
: >"$RAN"
said=$(PATH="$stand_ins:$PATH" bash "$source_folder/tools/install-packages" build 2>&1)
count=$(wc -l <"$INSTALLED")
[ "$said" = "install-packages: nothing to install: the $count packages for build are all there" ] ||
  fail "all there: '$said'"
[ ! -s "$RAN" ] || fail "all there, yet it ran: $(cat "$RAN")"

# One missing: it names it and installs only that one.
missing=$(head -n1 "$INSTALLED")
sed -i 1d "$INSTALLED"
said=$(PATH="$stand_ins:$PATH" bash "$source_folder/tools/install-packages" build 2>&1)
[ "$said" = "install-packages: installing $missing" ] || fail "one missing: '$said'"
grep -q "install -y -qq $missing\$" "$RAN" || fail "one missing: apt-get ran as $(cat "$RAN")"
echo "install-packages: both cases as expected"
