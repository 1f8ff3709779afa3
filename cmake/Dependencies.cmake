# OpenCV ships no CMake package on Debian without the full -dev meta package: find the two modules we use.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGCODECS_LIB opencv_imgcodecs REQUIRED)
add_library(qrv_opencv INTERFACE)
target_include_directories(qrv_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(qrv_opencv INTERFACE ${OPENCV_IMGCODECS_LIB} ${OPENCV_CORE_LIB})

# Header-only spdlog and fmt, compiled with hidden visibility, so the producer's logger registry is its own.
add_library(qrv_logging INTERFACE)
target_link_libraries(qrv_logging INTERFACE spdlog::spdlog_header_only fmt::fmt-header-only Threads::Threads)
target_compile_definitions(qrv_logging INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY=1)

# qrv_add_library(<name> <source dir> [PUBLIC_INCLUDES ...] [LIBS ...])
# A static library made of every .cpp below the source dir; an INTERFACE library while it has none yet.
function(qrv_add_library name dir)
  cmake_parse_arguments(ARG "" "" "PUBLIC_INCLUDES;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
