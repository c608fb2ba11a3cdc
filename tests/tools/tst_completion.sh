#!/usr/bin/env bash
# The bash completion of juanxia-cli ($1, the file the package installs): commands, each
# command's options, and the paths in the library $3 (read with juanxia-cli from the folder
# $2), which holds 合同/2024/报告 and nothing else. Run by tst_CliCommands; exits 77 where
# bash-completion is not installed.
set -uo pipefail
completion=$1
PATH=$2:$PATH
lib=$3
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion 2>/dev/null || exit 77
# shellcheck disable=SC1090
source "$completion"

failed=0
# expect "WORDS..." "COMPLETIONS": completes the last word of WORDS.
expect() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _juanxia_cli juanxia-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [[ "$got" != "$2 " ]]; then
        echo "completing '$1': got '$got', expected '$2 '"
        failed=1
    fi
}

expect "juanxia-cli re" "rename resave restore"
expect "juanxia-cli backup lib.xxk --" "--app-path --json --keep --password --password-stdin --to"
expect "juanxia-cli l" "libraries ls"
expect "juanxia-cli restore lib.xxk --" "--app-path --as --from --json --password --password-stdin"
expect "juanxia-cli import lib.xxk a.doc --a" "--allow-duplicates --app-path"
expect "juanxia-cli rm lib.xxk x --" "--app-path --json --no-trash --password --password-stdin --recursive"

# Paths in a library: its folders after --into, its folders and documents after the library.
expect "juanxia-cli import $lib a.doc --into 合" "合同 合同/2024"
expect "juanxia-cli rm $lib 合同/" "合同/2024 合同/2024/报告"
expect "juanxia-cli rm $lib 合同 合同/" "合同/2024 合同/2024/报告"
expect "juanxia-cli c" "check cp"
expect "juanxia-cli cp $lib 合同/2024/报告 合" "合同 合同/2024 合同/2024/报告"
exit $failed
