# SPDX-License-Identifier: MIT
# publisher_checks.sh: sourced by the install tests, never run: the publisher's details a build
# was configured with (cmake/publisher.cmake), and the checks that what it installs and packs
# names them. The caller defines fail MESSAGE.
#   publisher_read CACHE       sets pub_name, pub_contact, pub_homepage and pub_screenshots (no
#                              closing slash) from a build's CMakeCache.txt; pub_who is
#                              "name <contact>"
#   publisher_check_tree ROOT  the copyright file, the changelog and the AppStream entry under
#                              ROOT (an install tree, or an unpacked package) name the publisher,
#                              the entry is valid, and nothing names the hosts the project never had
#   publisher_check_deb DEB    the package's Maintainer and Homepage fields

publisher_read() {
    local cache=$1
    pub_name=$(sed -n 's/^SNAKE_PUBLISHER_NAME:STRING=//p' "$cache")
    pub_contact=$(sed -n 's/^SNAKE_PUBLISHER_CONTACT:STRING=//p' "$cache")
    pub_homepage=$(sed -n 's/^SNAKE_PUBLISHER_HOMEPAGE:STRING=//p' "$cache")
    pub_screenshots=$(sed -n 's/^SNAKE_PUBLISHER_SCREENSHOTS:STRING=//p' "$cache" | sed 's#/*$##')
    pub_who="$pub_name <$pub_contact>"
    [ -n "$pub_name" ] && [ -n "$pub_contact" ] || fail "no publisher's details in $cache"
}

# The AppStream entry's developer, home pages and screenshot pictures, a line each (the lists
# space-separated), as an XML reader reads them.
publisher_metainfo_fields() {
    python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
print(root.findtext('developer_name', ''))
print(' '.join(url.text for url in root.findall('url') if url.get('type') == 'homepage'))
print(' '.join(image.text for image in root.findall('screenshots/screenshot/image')))
PY
}

publisher_check_tree() {
    local root=$1
    local doc=$root/usr/share/doc/sphere-snake
    local metainfo=$root/usr/share/metainfo/io.github.spheresnake.SphereSnake.metainfo.xml
    grep -qxF "Upstream-Contact: $pub_who" "$doc/copyright" \
        || fail "copyright file: $(grep '^Upstream-Contact:' "$doc/copyright"), expected $pub_who"
    local source
    source=$(sed -n 's/^Source: //p' "$doc/copyright")
    [ "$source" = "$pub_homepage" ] || fail "copyright file: Source '$source', expected '$pub_homepage'"
    zcat "$doc/changelog.gz" | grep -qF " -- $pub_who  " \
        || fail "changelog not signed by $pub_who: $(zcat "$doc/changelog.gz" | grep '^ -- ' | head -n 1)"

    local fields want_shots=""
    fields=$(publisher_metainfo_fields "$metainfo") || fail "cannot read $metainfo"
    [ -z "$pub_screenshots" ] || want_shots="$pub_screenshots/playing.png $pub_screenshots/skill-menu.png"
    [ "$(sed -n 1p <<<"$fields")" = "$pub_name" ] || fail "AppStream developer '$(sed -n 1p <<<"$fields")'"
    [ "$(sed -n 2p <<<"$fields")" = "$pub_homepage" ] || fail "AppStream home page '$(sed -n 2p <<<"$fields")'"
    [ "$(sed -n 3p <<<"$fields")" = "$want_shots" ] || fail "AppStream screenshots '$(sed -n 3p <<<"$fields")'"
    appstreamcli validate --no-net "$metainfo" >"$root.validate.log" 2>&1 \
        || { cat "$root.validate.log"; fail "appstreamcli validate"; }

    # The hosts the packages once named by hand and the project never had.
    local invented
    invented=$(grep -rlE 'spheresnake\.github\.io|githubusercontent\.com/spheresnake' "$root")
    [ -z "$invented" ] || fail "names an invented host: $invented"
}

publisher_check_deb() {
    local deb=$1
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$pub_who" ] \
        || fail "Maintainer '$(dpkg-deb -f "$deb" Maintainer)', expected '$pub_who'"
    [ "$(dpkg-deb -f "$deb" Homepage)" = "$pub_homepage" ] \
        || fail "Homepage '$(dpkg-deb -f "$deb" Homepage)', expected '$pub_homepage'"
}
