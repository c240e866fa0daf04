// The layout of the block "TarnwickShareMem2ex" lives below the subsystems that read it:
// platform/SharedMem.h. Here, above both, the checks that the search's own view of the
// "SearchEx" bytes and its strings matches it.
#pragma once
#include <stddef.h>

#include "platform/SharedMem.h"
#include "search/SearchShared.h"

// The search reaches these bytes as one SEARCH_EX_BLOCK and two strings of its units.
static_assert(offsetof(TarnwickShareMem2ex, searchEx) == SEARCH_EX_BLOCK_OFFSET, "\"SearchEx\" block");
static_assert(sizeof(((TarnwickShareMem2ex*)nullptr)->searchEx) == sizeof(SEARCH_EX_BLOCK), "\"SearchEx\" size");
static_assert(SM_SEARCHEX_LOOP - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, loop), "loop byte");
static_assert(SM_SEARCHEX_GREP_OUTPUT - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, grepOutput), "grep output");
static_assert(SM_GREP_UNMATCH - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, grepUnmatch), "unmatch byte");
static_assert(sizeof(((TarnwickShareMem2ex*)nullptr)->searchW) == 2 * SEARCH_SHARED_UNITS, "search string units");
