# The menu panel over the 20,000-product catalog in an offscreen window: typing, scrolling and the longest
# time the interface thread went without painting. An instrumented run with its own application object.
add_executable(menu_panel_bench menu_panel_bench.cpp catalog_generator.cpp)
target_link_libraries(menu_panel_bench PRIVATE vantro_ui)
