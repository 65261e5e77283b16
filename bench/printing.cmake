# Rendering needs fonts and the print engine a full application object: this benchmark brings its own main.
add_executable(printing_bench printing_bench.cpp)
target_link_libraries(printing_bench PRIVATE vantro_ui benchmark::benchmark)
