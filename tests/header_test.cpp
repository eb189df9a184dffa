// SPDX-License-Identifier: Apache-2.0
// The header as C++17 callers compile it: the same check as the C unit.
#include "header_test.c"
