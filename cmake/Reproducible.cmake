# The build's own folders do not reach what it makes: file names from __FILE__ and std::source_location (the call
# traces) and in debug information are relative to the source or the build folder, so that one commit built in
# two places gives the same bytes. GCC takes the last matching map first: the build folder, often inside the
# source folder, comes second.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
