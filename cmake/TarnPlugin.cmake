# tarn_plugin(<target> SOURCES...): a plug-in DLL of the IDE. Its export table holds exactly one
# undecorated cdecl name, TULEPluginMain, and it imports nothing but Windows system DLLs.
set(TARN_PLUGIN_DEF "${CMAKE_CURRENT_LIST_DIR}/plugin.def")

function(tarn_plugin target)
  add_library(${target} SHARED ${ARGN} "${TARN_PLUGIN_DEF}")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols -Wl,--enable-stdcall-fixup)
endfunction()
