vantro_add_bench(catalog_bench catalog_bench.cpp catalog_generator.cpp sync_answer.cpp)
