#include <QCoreApplication>

#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication Application(argc, argv);
    const int Result = RUN_ALL_TESTS();
    curl_global_cleanup();
    return Result;
}
