# Installs the build into a staging folder and checks the layout a Linux
# desktop needs. Run with -DBUILD_DIR=... -DSTAGING=...
file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGING}/usr"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE programs "${STAGING}/usr/lib*/vantrel/vantrel")
list(LENGTH programs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one installed program, found: ${programs}")
endif()
get_filename_component(program_dir "${programs}" DIRECTORY)
foreach(required
        "${program_dir}/sound/c-class-flare-detected.wav"
        "${program_dir}/sound/x50-class-flare-detected.wav"
        "${program_dir}/images/solar_flare_icon.png"
        "${STAGING}/usr/share/applications/vantrel.desktop"
        "${STAGING}/usr/share/pixmaps/vantrel.png")
    if(NOT EXISTS "${required}")
        message(FATAL_ERROR "missing after install: ${required}")
    endif()
endforeach()
# The link in bin/ must lead to the installed program.
file(REAL_PATH "${STAGING}/usr/bin/vantrel" target)
file(REAL_PATH "${programs}" expected)
if(NOT target STREQUAL expected)
    message(FATAL_ERROR "bin/vantrel leads to '${target}', not '${expected}'")
endif()
file(READ "${STAGING}/usr/share/applications/vantrel.desktop" entry)
foreach(key "Exec=vantrel" "Icon=vantrel" "Type=Application")
    string(FIND "${entry}" "${key}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks ${key}")
    endif()
endforeach()
message(STATUS "installed layout OK under ${STAGING}")
