#include "catalog_generator.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Benchmarks that await coroutines or use Qt objects need an application object.
int main(int argc, char **argv)
{
    takeProductCountArgument(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
