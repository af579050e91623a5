// Test entry point for tests of the class library and the program: the class library's
// application, with its Application and Screen objects.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::InitApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
