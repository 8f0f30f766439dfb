# cmake -DOBJDUMP=... -DLIBRARY=... -P CheckPluginBinary.cmake
# Fails unless the DLL exports exactly one name, TULEPluginMain, and imports only Windows system
# DLLs (everything else must be linked statically).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(system_dlls kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
    msvcrt.dll imm32.dll shlwapi.dll comctl32.dll uxtheme.dll version.dll ws2_32.dll uuid.dll)
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${LIBRARY} imports ${dll}, which is not a Windows system DLL")
  endif()
endforeach()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([^\n]+\n)*)" table "${dump}")
string(REGEX MATCHALL "\\] [A-Za-z_@?0-9]+" names "${CMAKE_MATCH_1}")
if(NOT names STREQUAL "] TULEPluginMain")
  message(FATAL_ERROR "${LIBRARY} exports ${names}; expected exactly TULEPluginMain")
endif()
message(STATUS "${LIBRARY}: imports ${imports}; exports TULEPluginMain only")
