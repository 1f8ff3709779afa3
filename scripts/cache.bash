# Sourced by the scripts of this folder that keep a cache between runs, not run.

# replace_dir <new> <dir>: the complete tree <new>, made beside <dir>, takes the place of <dir>, which is there.
# The old tree moves aside as <dir>.replaced.<pid> first and goes last, so that <dir> is the old tree whole or the
# new one whole; a run stopped between the two moves leaves no <dir>, and the script's next run makes it again.
replace_dir() {
  local replaced=$2.replaced.$$
  mv "$2" "$replaced"
  mv "$1" "$2"
  rm -rf "$replaced"
}
