target_sources(vantro_ui PRIVATE
  presentation/home/feature_page.cpp
  presentation/home/home_screen.cpp
  presentation/home/order_sidebar.cpp
)
