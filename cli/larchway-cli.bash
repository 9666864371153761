# bash completion for larchway-cli                                    -*- shell-script -*-
# Installed as bash-completion's completions/larchway-cli, loaded on first use.

_larchway_cli()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--flag=value": bash splits at the "=", so the flag is one word further back.
    if [[ $cur == "=" ]]; then
        cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    case $prev in
        --log | --summary-json | --source-defaults-file | --target-defaults-file | \
            --source-ssl-ca | --target-ssl-ca | --source-socket | --target-socket | \
            --redirects-file | --source-dump | --target-dump | -S | --socket)
            compopt -o filenames 2>/dev/null
            # One name per line: a name with a space or a glob character stays one word.
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --site-root)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        --connect-timeout)
            return
            ;;
        --redirects)
            COMPREPLY=($(compgen -W "nginx apache" -- "$cur"))
            return
            ;;
        --source-charset | --target-charset)
            COMPREPLY=($(compgen -W "UTF8 utf8mb4 utf8mb3 latin1 gbk big5" -- "$cur"))
            return
            ;;
        --source-host | --source-port | --source-user | --source-database | --source-prefix | \
            --target-host | --target-port | --target-user | --target-database | --target-prefix | \
            --rewrite-url | --redirects-base | -h | --host | -P | --port | -u | --user)
            # A value of the operator's own: nothing to offer.
            return
            ;;
    esac

    local flags="-h --host -P --port -u --user -S --socket
        --source-host --source-port --source-user --source-socket --source-database
        --source-prefix --source-charset --source-defaults-file --source-ask-password
        --source-ssl --source-ssl-ca --source-dump
        --target-host --target-port --target-user --target-socket --target-database
        --target-prefix --target-charset --target-defaults-file --target-ask-password
        --target-ssl --target-ssl-ca --target-dump
        --log --summary-json --dry-run --connect-timeout --no-backup --undo --row-by-row --batch --rewrite-url --redirects --redirects-file
        --redirects-only --redirects-base --verify --site-root
        --target-url-rewrite --yes --quiet -v --verbose -? --help --version"
    # Read as lines, never expanded: "-?" is a pattern to the shell.
    mapfile -t COMPREPLY < <(compgen -W "$flags" -- "$cur")
}
complete -F _larchway_cli larchway-cli
