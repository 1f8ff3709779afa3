# cmake -DTOOL=<qrv_tl_info> -DPRODUCER=<producer.cti> -DPOINTER_SIZE=<4 or 8> [-DEMULATOR=<emulator and its
# options>] -P ...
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
# Each case: the variables, the exit status, and what the tool prints on standard output and on standard error.
set(found_variables ${own}=/nonexistent:${producer_dir} ${other}=/nonexistent)
set(found_status 0)
set(found_printed "\nPath     ${PRODUCER}\n")
set(found_failures "^$")
set(not_found_variables --unset=${own} ${other}=${producer_dir})
set(not_found_status 1)
set(not_found_printed "^$")
set(not_found_failures "^qrv_tl_info: no producer given, and none found through ${own} nor in [^\n]*\n$")
foreach(run found not_found)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${${run}_variables} ${EMULATOR} ${TOOL}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE failures)
  if(NOT status EQUAL ${run}_status OR NOT printed MATCHES "${${run}_printed}" OR
     NOT failures MATCHES "${${run}_failures}")
    message(FATAL_ERROR "${run} through ${own}: exit status ${status}\n--- printed:\n${printed}--- on stderr:\n"
                        "${failures}")
  endif()
endforeach()
