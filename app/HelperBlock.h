// The shared block's layout lives below the subsystems that read it: platform/HelperBlock.h.
// Here, above both, the checks that the search's own view of the "Search" bytes matches it.
#pragma once
#include <stddef.h>

#include "platform/HelperBlock.h"
#include "search/SearchShared.h"

// The search reaches these bytes as one SEARCH_OPTIONS_BLOCK.
static_assert(offsetof(TarnwickSharedMem, searchOptions) == SEARCH_OPTIONS_BLOCK_OFFSET, "\"Search\" block");
static_assert(offsetof(TarnwickSharedMem, searchText) - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  offsetof(SEARCH_OPTIONS_BLOCK, searchText), "\"Search\" string");
static_assert(offsetof(TarnwickSharedMem, replaceText) - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  offsetof(SEARCH_OPTIONS_BLOCK, replaceText), "\"Search\" replace string");
static_assert(offsetof(TarnwickSharedMem, searchLinkNext) + 1 - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  sizeof(SEARCH_OPTIONS_BLOCK), "\"Search\" ends with the link byte");
