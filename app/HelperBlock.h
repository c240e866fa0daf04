// The shared block's layout lives below the subsystems that read it: platform/HelperBlock.h.
#pragma once
#include "platform/HelperBlock.h"
