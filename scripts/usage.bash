# Sourced by the scripts of this folder, not run. A script's usage is its leading comment block (the lines
# after the #! line, up to the first line that is not a comment); it is printed for --help or -h before the
# script installs or builds anything.

# The calling script's usage, without the comment marks.
print_usage() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

# wants_help "$@": whether an argument is --help or -h.
wants_help() {
  local argument
  for argument in "$@"; do
    if [ "$argument" = --help ] || [ "$argument" = -h ]; then
      return 0
    fi
  done
  return 1
}

# answer_help "$@": prints the usage and exits with status 0 when an argument is --help or -h.
answer_help() {
  if wants_help "$@"; then
    print_usage
    exit 0
  fi
}

# usage_error <message>: the message and where to read the usage, on stderr; status 2.
usage_error() {
  echo "$(basename "$0"): $1 (see $(basename "$0") --help)" >&2
  exit 2
}

# check_seconds <value>: refuses anything but a whole number of seconds, at least 1.
check_seconds() {
  if ! [[ $1 =~ ^[0-9]+$ ]] || ((10#$1 == 0)); then
    usage_error "the seconds must be a whole number of at least 1, not '$1'"
  fi
}

# check_no_options <argument>...: refuses an argument that looks like an option where only values are taken.
check_no_options() {
  local argument
  for argument in "$@"; do
    if [[ $argument == -* ]]; then
      usage_error "unknown option $argument"
    fi
  done
}
