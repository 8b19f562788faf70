# libjpeg for the Windows build: Debian ships no MinGW libjpeg, so libjpeg-turbo is built for
# the target from Debian's own source package (scripts/install-deps fetches it into .deps/),
# statically, as part of this build. Only the static library is built: the tools and the
# TurboJPEG API are not needed. Without nasm there is no SIMD; the skin's pictures are small.
include(ExternalProject)

file(GLOB QV217R_JPEG_TARBALLS ${PROJECT_SOURCE_DIR}/.deps/libjpeg-turbo_*.orig.tar.gz)
list(SORT QV217R_JPEG_TARBALLS)
list(POP_BACK QV217R_JPEG_TARBALLS QV217R_JPEG_TARBALL_FOUND)
set(QV217R_JPEG_TARBALL "${QV217R_JPEG_TARBALL_FOUND}" CACHE FILEPATH
  "libjpeg-turbo source tarball for the Windows build")
if(NOT EXISTS "${QV217R_JPEG_TARBALL}")
  message(FATAL_ERROR "libjpeg-turbo's source is missing: scripts/install-deps fetches it into "
    "${PROJECT_SOURCE_DIR}/.deps/, or set QV217R_JPEG_TARBALL")
endif()

# The same compilers as ours: the toolchain file, named as cmake found it.
set(jpeg_toolchain ${CMAKE_TOOLCHAIN_FILE})
if(NOT IS_ABSOLUTE ${jpeg_toolchain})
  if(EXISTS ${CMAKE_BINARY_DIR}/${jpeg_toolchain})
    set(jpeg_toolchain ${CMAKE_BINARY_DIR}/${jpeg_toolchain})
  else()
    set(jpeg_toolchain ${CMAKE_SOURCE_DIR}/${jpeg_toolchain})
  endif()
endif()

set(jpeg_prefix ${CMAKE_BINARY_DIR}/libjpeg-turbo)
set(jpeg_build ${jpeg_prefix}/build)
set(jpeg_source ${jpeg_prefix}/source)
ExternalProject_Add(libjpeg_turbo_build
  URL ${QV217R_JPEG_TARBALL}
  PREFIX ${jpeg_prefix}
  SOURCE_DIR ${jpeg_source}
  BINARY_DIR ${jpeg_build}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${jpeg_toolchain}
    -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
    -DCMAKE_BUILD_TYPE=Release
    # Its configure insists on an absolute prefix of the build machine, though nothing is
    # installed.
    -DCMAKE_INSTALL_PREFIX=${jpeg_prefix}/unused
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    -DCMAKE_POLICY_DEFAULT_CMP0057=NEW
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${jpeg_build} --target jpeg-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${jpeg_build}/libjpeg.a
  DOWNLOAD_EXTRACT_TIMESTAMP ON
)

# The source and build folders hold the headers (jconfig.h is generated); they exist only
# after the external build, so they are created now for the imported target's sake.
file(MAKE_DIRECTORY ${jpeg_source} ${jpeg_build})
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION ${jpeg_build}/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES "${jpeg_source};${jpeg_build}")
add_dependencies(JPEG::JPEG libjpeg_turbo_build)
