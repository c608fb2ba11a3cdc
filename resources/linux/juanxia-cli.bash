# bash completion for juanxia-cli: commands, their options, library files and, after a
# library, the folder paths in it (read with "juanxia-cli ls"); for the backup commands, the
# ledger's libraries and a library's backups (read with "juanxia-cli backups").
_juanxia_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="libraries ls import mkdir rm mv cp rename dump resave export check search index backup backups restore"
    local global="--app-path --json --password --password-stdin"
    local i command="" library="" app=() from=()
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --app-path) app=(--app-path "${words[i + 1]}"); ((i++)) ;;
        --from) from=(--from "${words[i + 1]}"); ((i++)) ;;
        --password | --into | --to | --keep | --as) ((i++)) ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then
                command=${words[i]}
            elif [[ -z $library ]]; then
                library=${words[i]}
            fi
            ;;
        esac
    done

    case $prev in
    --app-path)
        _filedir -d
        return
        ;;
    --password | --keep | --as)
        return
        ;;
    --to | --from)
        _filedir -d
        return
        ;;
    --into)
        if [[ -n $library ]]; then
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(juanxia-cli "${app[@]}" ls "$library" --recursive \
                2>/dev/null | awk '$NF == "folder" { sub(/ +folder$/, ""); print }')" \
                -- "$cur"))
        fi
        return
        ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands $global" -- "$cur"))
        return
    fi

    local options=""
    case $command in
    ls) options="--recursive" ;;
    import) options="--into --allow-duplicates" ;;
    rm) options="--recursive --no-trash" ;;
    export) options="--keep-folders --overwrite" ;;
    backup) options="--to --keep" ;;
    backups) options="--verify --from" ;;
    restore) options="--as --from" ;;
    search | index) options="--no-ocr" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options $global" -- "$cur"))
        return
    fi
    case $command in
    libraries) ;;
    backup | backups | restore)
        local IFS=$'\n'
        if [[ -z $library ]]; then
            # The ledger's libraries, and library files.
            COMPREPLY=($(compgen -W "$(juanxia-cli "${app[@]}" libraries 2>/dev/null |
                awk 'NR > 1 { print $1 }')" -- "$cur"))
            _filedir xxk
        elif [[ $command == restore ]]; then
            # The library's complete backups, in the folder --from names.
            COMPREPLY=($(compgen -W "$(juanxia-cli "${app[@]}" backups "$library" "${from[@]}" 2>/dev/null |
                awk 'NR > 1 && / complete / { print $1 }')" -- "$cur"))
        fi
        ;;
    import | export | dump | resave)
        if [[ -z $library ]]; then
            _filedir 'xxk|orr'
        else
            _filedir
        fi
        ;;
    *)
        if [[ -z $library ]]; then
            _filedir xxk
        else
            # Paths in the library: its folders and documents.
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(juanxia-cli "${app[@]}" ls "$library" --recursive \
                2>/dev/null | awk '{ sub(/ +(folder|Dt[A-Za-z]+ .*)$/, ""); print }')" \
                -- "$cur"))
        fi
        ;;
    esac
} &&
    complete -F _juanxia_cli juanxia-cli
