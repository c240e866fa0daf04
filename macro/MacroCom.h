// COM automation for macros: objects made or found by name, reached through IDispatch,
// seen by the macro as handles (table index + 1) of a process-wide table that outlives
// runs. Failures never show a box: the value is 0 or empty and getresultex 11 tells the
// failing HRESULT.
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

// The value functions 225-234: createobject, getobject, callmethod_returnstr/num/obj,
// getpropstr/num/obj, member, getcollection.
int ComValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token);
// The statements releaseobject (169), setpropstr (170), setpropnum (171), callmethod
// (173), member (174), keepobject (181), setpropobj (184) and allowobjparam (190).
const uint8_t* ComStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
// The end of a run: every object released without force (kept ones stay alive).
void ReleaseRunObjects(MACRO_RUN_STATE* rs);
