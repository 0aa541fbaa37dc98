# Installs the build into a fresh prefix, checks the installed files and the
# library's versioned SONAME, then configures, builds and runs a small
# program against the installed package with find_package(kestra).
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
set(CMAKE_INSTALL_LIBDIR ${LIBDIR})
set(lib ${prefix}/${CMAKE_INSTALL_LIBDIR})
foreach(f bin/kestra ${CMAKE_INSTALL_LIBDIR}/libkestra.so.${VERSION} ${CMAKE_INSTALL_LIBDIR}/libkestra.so.${SOVERSION}
          ${CMAKE_INSTALL_LIBDIR}/libkestra.so include/kestra.h share/kestra/results.schema.json
          ${CMAKE_INSTALL_LIBDIR}/cmake/kestra/kestraConfig.cmake
          ${CMAKE_INSTALL_LIBDIR}/cmake/kestra/kestraConfigVersion.cmake
          ${CMAKE_INSTALL_LIBDIR}/cmake/kestra/kestraTargets.cmake)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# The links point at the versioned file, and the library names itself by
# its major version.
file(READ_SYMLINK ${lib}/libkestra.so.${SOVERSION} target)
if(NOT target STREQUAL "libkestra.so.${VERSION}")
  message(FATAL_ERROR "libkestra.so.${SOVERSION} -> ${target}, expected libkestra.so.${VERSION}")
endif()
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${lib}/libkestra.so.${VERSION} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dyn MATCHES "\\(SONAME\\)[^\n]*\\[libkestra\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "no SONAME libkestra.so.${SOVERSION}:\n${dyn}")
endif()
# The installed program finds its library through its own run path.
execute_process(COMMAND ${prefix}/bin/kestra --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "kestra")
  message(FATAL_ERROR "installed kestra --version failed (${rc}): ${out}${err}")
endif()
# A consumer through the package.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC}/tests/cli/install_consumer -B ${WORK}/consumer
                -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
                -DCMAKE_BUILD_RPATH=${lib} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer configure failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer build failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WORK}/consumer/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer failed (${rc}): ${out}${err}")
endif()
