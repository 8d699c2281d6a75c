#include <gtest/gtest.h>
#include "icq/icq_records.h"
