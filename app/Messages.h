// The message-number table lives below every layer that sends or answers a message:
// platform/Messages.h.
#pragma once
#include "platform/Messages.h"
