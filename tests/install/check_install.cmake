# Installs the build into a staging folder and checks the layout a Linux
# desktop needs. Run with -DBUILD_DIR=... -DSTAGING=... (a path with a space
# checks that the desktop entry quotes its Exec path).
cmake_minimum_required(VERSION 3.25)
set(app_id org.vantrel.Vantrel)
set(prefix "${STAGING}/usr")
file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE programs "${prefix}/lib*/vantrel/vantrel")
list(LENGTH programs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one installed program, found: ${programs}")
endif()
get_filename_component(program_dir "${programs}" DIRECTORY)
foreach(required
        "${program_dir}/sound/c-class-flare-detected.wav"
        "${program_dir}/sound/x50-class-flare-detected.wav"
        "${program_dir}/images/solar_flare_icon.png"
        "${program_dir}/images/animated_globe_pulse_muted.gif"
        "${prefix}/share/applications/${app_id}.desktop"
        "${prefix}/share/metainfo/${app_id}.metainfo.xml"
        "${prefix}/share/man/man1/vantrel.1.gz"
        "${prefix}/share/doc/vantrel/copyright")
    if(NOT EXISTS "${required}")
        message(FATAL_ERROR "missing after install: ${required}")
    endif()
endforeach()

# Each icon in the hicolor theme has the size its folder names (PNG header:
# width and height at bytes 16 and 20).
foreach(size 48 128 256)
    set(icon "${prefix}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png")
    if(NOT EXISTS "${icon}")
        message(FATAL_ERROR "missing after install: ${icon}")
    endif()
    file(READ "${icon}" width HEX OFFSET 16 LIMIT 4)
    file(READ "${icon}" height HEX OFFSET 20 LIMIT 4)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${icon} is ${width}x${height}")
    endif()
endforeach()

# The links in bin/ and next to the program are installed files, listed in
# the install manifest, and lead where they should.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
foreach(link "${prefix}/bin/vantrel" "${program_dir}/sound" "${program_dir}/images")
    if(NOT IS_SYMLINK "${link}")
        message(FATAL_ERROR "not a link: ${link}")
    endif()
    if(NOT "${link}" IN_LIST manifest)
        message(FATAL_ERROR "not in the install manifest: ${link}")
    endif()
endforeach()
file(REAL_PATH "${prefix}/bin/vantrel" target)
file(REAL_PATH "${programs}" expected)
if(NOT target STREQUAL expected)
    message(FATAL_ERROR "bin/vantrel leads to '${target}', not '${expected}'")
endif()

# The desktop entry starts the installed program by its absolute path, quoted
# because of the space, and works without PATH.
set(entry "${prefix}/share/applications/${app_id}.desktop")
file(STRINGS "${entry}" lines)
foreach(key "Exec=\"${prefix}/bin/vantrel\"" "Icon=${app_id}" "Type=Application")
    if(NOT "${key}" IN_LIST lines)
        message(FATAL_ERROR "desktop entry lacks ${key}: ${lines}")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PATH "${prefix}/bin/vantrel" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^Vantrel [0-9]")
    message(FATAL_ERROR "the entry's program does not start without PATH: ${result} ${version}")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${entry}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${out}")
    endif()
endif()
message(STATUS "installed layout OK under ${STAGING}")
