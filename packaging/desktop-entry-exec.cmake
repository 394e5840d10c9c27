# Run by `cmake --install` (and by CPack) after the desktop entry is installed:
# replaces its Exec line with the absolute path of the installed program, so
# the entry works from any prefix without the prefix's bin/ on PATH. Expects
# VANTREL_DESKTOP_ENTRY and VANTREL_INSTALLED_PROGRAM, both under the prefix.

# The path as one argument of a desktop entry's Exec key: quoted when it holds
# a character the key reserves, then with the value escapes of the format.
function(exec_argument path out)
    string(REPLACE "%" "%%" value "${path}") # a lone % starts a field code
    if(value MATCHES "[^-A-Za-z0-9/._+,:@=%]")
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(REPLACE "`" "\\`" value "${value}")
        string(REPLACE "$" "\\$" value "${value}")
        set(value "\"${value}\"")
        string(REPLACE "\\" "\\\\" value "${value}") # the value level doubles each backslash
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VANTREL_DESKTOP_ENTRY}")
exec_argument("${CMAKE_INSTALL_PREFIX}/${VANTREL_INSTALLED_PROGRAM}" exec)
file(READ "${entry}" text)
string(REGEX MATCH "\nExec=[^\n]*" line "${text}")
string(REPLACE "${line}" "\nExec=${exec}" text "${text}") # no regex: backslashes stay as they are
file(WRITE "${entry}" "${text}")
