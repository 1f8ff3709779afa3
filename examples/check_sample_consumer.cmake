# cmake -DCONSUMER=<sample consumer> -DPRODUCER=<producer.cti> [-DEMULATOR=<emulator and its options>] -P ...
# Runs the sample consumer on the producer and checks all it prints: the register it wrote Width to, and ten
# frames with IDs 0 to 9 of 640 x 1080 BGR8 pixels each, the default device's height and format.
execute_process(COMMAND ${EMULATOR} ${CONSUMER} ${PRODUCER}
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE failures)
set(expected "Width = 640, written to the 4-byte register at 0x[0-9A-F]+\n")
foreach(frame RANGE 9)
  string(APPEND expected "frame ${frame}: 2073600 bytes\n")
endforeach()
if(NOT status EQUAL 0 OR NOT failures STREQUAL "" OR NOT printed MATCHES "^${expected}$")
  message(FATAL_ERROR "exit status ${status}\n--- printed:\n${printed}--- on stderr:\n${failures}")
endif()
