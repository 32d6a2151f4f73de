# cmake -DBINARY=addon.node -DOUT=stub.c -P MakeNapiStub.cmake: one empty function for every
# napi_* symbol the addon needs from its host.
execute_process(COMMAND nm -D --undefined-only ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()
string(REGEX MATCHALL "napi_[A-Za-z0-9_]+" names "${symbols}")
list(REMOVE_DUPLICATES names)
set(text "/* Generated: the addon's napi_* imports, never called by the client. */\n")
foreach(name ${names})
  string(APPEND text "int ${name}(void) { return 1; }\n")
endforeach()
file(WRITE ${OUT} "${text}")
