# tarn_plugin(<target> SOURCES...): a plug-in DLL of the IDE. Its export table holds exactly one
# undecorated cdecl name, TULEPluginMain, and it imports nothing but Windows system DLLs.
#
# The DLL carries no debug information: it goes into <target>.dll.debug beside it, which the DLL
# names through a debug link, so debuggers still find it. A DLL with its DWARF sections is five
# times the size, and the IDE (and the inspector, once per package) loads it again and again.
set(TARN_PLUGIN_DEF "${CMAKE_CURRENT_LIST_DIR}/plugin.def")

function(tarn_plugin target)
  add_library(${target} SHARED ${ARGN} "${TARN_PLUGIN_DEF}")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols -Wl,--enable-stdcall-fixup)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug"
            "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
