#include "net/NetworkLayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const TNetworkLayer NetworkLayer;
    QCoreApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
