# cmake -DTOOL=<qrv_tl_info> -DPRODUCER=<producer.cti> -DPOINTER_SIZE=<4 or 8> -DSYSTEM=<the target system, as
# CMAKE_SYSTEM_NAME> [-DEMULATOR=<emulator and its options>] -P ...
# Runs the tool without a producer path, as a consumer of its pointer size finds one: through the GenTL path
# variable of that size, which lists a folder that does not exist and the producer's. The variable of the other
# size lists the producer's folder alone: a tool that read it would find the producer without its own variable.
cmake_path(GET PRODUCER PARENT_PATH producer_dir)
if(POINTER_SIZE EQUAL 4)
  set(own GENICAM_GENTL32_PATH)
  set(other GENICAM_GENTL64_PATH)
else()
  set(own GENICAM_GENTL64_PATH)
  set(other GENICAM_GENTL32_PATH)
endif()
# Windows separates the folders of a list with ';', and Wine shows the root of this machine's files as the drive Z:.
if(SYSTEM STREQUAL "Windows")
  set(separator ";")
  string(REPLACE "/" "\\" shown_producer "Z:${PRODUCER}")
else()
  set(separator ":")
  set(shown_producer "${PRODUCER}")
endif()
string(REPLACE "\\" "\\\\" producer_pattern "${shown_producer}")
# Each case: the variables (none is unset), the exit status, and what the tool prints on standard output and on
# standard error. The variables are this script's environment, which the tool inherits (under Wine too): a list
# holding ';' would not pass through a command line of CMake's whole.
set(found_own "/nonexistent${separator}${producer_dir}")
set(found_other /nonexistent)
set(found_status 0)
set(found_printed "\nPath     ${producer_pattern}\n")
set(found_failures "^$")
set(not_found_own "")
set(not_found_other "${producer_dir}")
set(not_found_status 1)
set(not_found_printed "^$")
set(not_found_failures "^qrv_tl_info: no producer given, and none found through ${own} nor in [^\n]*\n$")
foreach(run found not_found)
  if(${run}_own STREQUAL "")
    unset(ENV{${own}})
  else()
    set(ENV{${own}} "${${run}_own}")
  endif()
  set(ENV{${other}} "${${run}_other}")
  execute_process(COMMAND ${EMULATOR} ${TOOL} RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE failures)
  if(NOT status EQUAL ${run}_status OR NOT printed MATCHES "${${run}_printed}" OR
     NOT failures MATCHES "${${run}_failures}")
    message(FATAL_ERROR "${run} through ${own}: exit status ${status}\n--- printed:\n${printed}--- on stderr:\n"
                        "${failures}")
  endif()
endforeach()
