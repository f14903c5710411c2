// The contract suite of the platform in the browser's C library, run by node
// (web/web.cmake): the process set up as the page sets itself up
// (StartBrowser) before any test runs.
#include <sys/stat.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The page's C library starts with a mask that takes every permission
    // from a new file; the page makes its files as a user's are.
    umask(022);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
