# Embeds the reference GenApi documents into genicam_gen as constant byte arrays.
# Included from lib/genicam_gen/CMakeLists.txt, it adds a build step that runs this same file in script mode
# (cmake -P) to write reference_documents_data.cpp whenever one of the documents changes.

# Table order: camera, buffer, data stream, device, interface, system. "-" marks a document that is not shipped.
set(QRV_REFERENCE_DOCUMENTS camera - data_stream device interface system)

function(qrv_write_reference_documents source_dir output)
  set(arrays "")
  set(entries "")
  foreach(doc ${QRV_REFERENCE_DOCUMENTS})
    if(doc STREQUAL "-")
      string(APPEND entries "    {\"\", 0},\n")
      continue()
    endif()
    file(READ ${source_dir}/${doc}.xml hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    # Sixteen bytes per line keep the generated source readable.
    string(REPEAT "'\\\\x[0-9a-f][0-9a-f]'," 16 line_re)
    string(REGEX REPLACE "(${line_re})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "const char ${doc}_xml[] = {\n    ${bytes}'\\0'};\n\n")
    string(APPEND entries "    {${doc}_xml, sizeof(${doc}_xml) - 1},\n")
  endforeach()
  file(WRITE ${output}.tmp
    "// Generated from lib/genicam_gen/reference/*.xml by embed.cmake; do not edit.\n"
    "#include <genicam_gen/reference_documents.h>\n\n"
    "namespace genicam_gen {\nnamespace {\n\n${arrays}}  // namespace\n\n"
    "const std::array<reference_xml_text, reference_document_count> reference_xml_documents{{\n"
    "${entries}}};\n\n}  // namespace genicam_gen\n")
  file(COPY_FILE ${output}.tmp ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.tmp)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  qrv_write_reference_documents(${QRV_REFERENCE_SOURCE_DIR} ${QRV_REFERENCE_OUTPUT})
  return()
endif()

get_target_property(qrv_genicam_gen_type genicam_gen TYPE)
if(qrv_genicam_gen_type STREQUAL "INTERFACE_LIBRARY")
  message(WARNING "genicam_gen has no sources yet; the reference documents are not embedded")
  return()
endif()

set(qrv_reference_inputs "")
foreach(doc ${QRV_REFERENCE_DOCUMENTS})
  if(NOT doc STREQUAL "-")
    list(APPEND qrv_reference_inputs ${CMAKE_CURRENT_LIST_DIR}/${doc}.xml)
  endif()
endforeach()
set(qrv_reference_output ${CMAKE_CURRENT_BINARY_DIR}/reference_documents_data.cpp)
add_custom_command(
  OUTPUT ${qrv_reference_output}
  COMMAND ${CMAKE_COMMAND} -DQRV_REFERENCE_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}
          -DQRV_REFERENCE_OUTPUT=${qrv_reference_output} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${qrv_reference_inputs} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the reference GenApi documents"
  VERBATIM)
target_sources(genicam_gen PRIVATE ${qrv_reference_output})
