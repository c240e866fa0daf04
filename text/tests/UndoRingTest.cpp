#include <gtest/gtest.h>

#include "text/tests/EditTestSupport.h"
