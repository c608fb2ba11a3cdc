#!/usr/bin/env bash
# Refreshes the translation files (resources/translations/*.ts) from the sources: new texts
# are added unfinished, texts gone from the sources are marked obsolete. Translate them with
# Qt Linguist (linguist6) or any text editor; the build makes the .qm files.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=lupdate
"$lupdate" -locations none -no-ui-lines -source-language zh_CN -target-language en \
    src app tools -ts resources/translations/juanxia_en.ts
