# cmake -DCONSUMER=<sample consumer> -DPRODUCER=<producer.cti> -DPOINTER_SIZE=<4 or 8> -DSYSTEM=<the target system,
# as CMAKE_SYSTEM_NAME> [-DEMULATOR=<emulator and its options>] -P ...
# Runs the sample consumer on the producer, named on its command line and found through the GenTL path variable
# of its pointer size, and checks all it prints: the register it wrote Width to, and ten frames with IDs 0 to 9
# of 640 x 1080 BGR8 pixels each, the default device's height and format. The variable of the other size names
# a folder that does not exist, so a consumer that read it would find no producer.
cmake_path(GET PRODUCER PARENT_PATH producer_dir)
# Windows separates the folders of a list with ';'.
if(SYSTEM STREQUAL "Windows")
  set(separator ";")
else()
  set(separator ":")
endif()
if(POINTER_SIZE EQUAL 4)
  set(own_variable GENICAM_GENTL32_PATH)
  set(other_variable GENICAM_GENTL64_PATH)
else()
  set(own_variable GENICAM_GENTL64_PATH)
  set(other_variable GENICAM_GENTL32_PATH)
endif()
set(expected "Width = 640, written to the 4-byte register at 0x[0-9A-F]+\n")
foreach(frame RANGE 9)
  string(APPEND expected "frame ${frame}: 2073600 bytes\n")
endforeach()
# The variables are this script's environment, which the programs it starts inherit (under Wine too): a list
# holding ';' would not pass through a command line of CMake's whole.
foreach(run "named" "found")
  if(run STREQUAL "named")
    unset(ENV{${own_variable}})
    set(command ${EMULATOR} ${CONSUMER} ${PRODUCER})
  else()
    set(ENV{${own_variable}} "/nonexistent${separator}${producer_dir}")
    set(command ${EMULATOR} ${CONSUMER})
  endif()
  set(ENV{${other_variable}} /nonexistent)
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE failures)
  if(NOT status EQUAL 0 OR NOT failures STREQUAL "" OR NOT printed MATCHES "^${expected}$")
    message(FATAL_ERROR "producer ${run}: exit status ${status}\n--- printed:\n${printed}--- on stderr:\n${failures}")
  endif()
endforeach()
