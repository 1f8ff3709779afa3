# The project's version as the code reports it: <qrv_version.h> defines QRV_VERSION, generated from project().
configure_file(${CMAKE_CURRENT_LIST_DIR}/qrv_version.h.in ${PROJECT_BINARY_DIR}/generated/qrv_version.h @ONLY)
add_library(qrv_version INTERFACE)
target_include_directories(qrv_version INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>)
