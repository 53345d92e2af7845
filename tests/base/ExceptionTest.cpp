/*
 * Checks that an errno-based error keeps its code and joins action, path and system text.
 */
#include "Exception.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(EInOutError, CarriesTheSystemTextAndCode)
{
    const EInOutError error = EInOutError::FromErrno("Cannot open", "/nowhere/x", ENOENT);
    EXPECT_EQ(error.ErrorCode(), ENOENT);
    EXPECT_EQ(error.Message(), "Cannot open /nowhere/x: No such file or directory");
}
